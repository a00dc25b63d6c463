/*
 * Picks random points inside the filled shapes of a vector layer. Prepare paints the shapes white
 * into a square image and keeps the matrix that leads back from it; RandomLocationInSource then
 * tries random pixels until one is painted. Prepare has to come first, and again for another
 * frame, since the image and the matrix describe one frame only.
 */
#include "engine/layer/particle/particle_source.h"

#include "base/math/seeded_random.h"
#include "engine/layer/base/vexo_layer.h"
#include "engine/mesh/m_curve.h"
#include "engine/mesh/m_mesh.h"
#include "engine/mesh/m_shape.h"

namespace {

constexpr int kImageSide = 512;
constexpr int kMostAttempts = 1001;
constexpr float kNowhere = 100000;

QK_BBox ShapeBounds(const M_Mesh& mesh) {
    QK_BBox bounds;
    for (int id = 0; id < mesh.GetNumShapes(); ++id) {
        QK_Vector2 min;
        QK_Vector2 max;
        mesh.GetShape(id)->ShapeBounds(&min, &max);
        // A shape whose corners are the wrong way round has no extent, and would only stretch the
        // bounds.
        if (min.x > max.x)
            continue;
        bounds.AccumulatePoint(min);
        bounds.AccumulatePoint(max);
    }
    return bounds;
}

}  // namespace

void ParticleSource::Prepare(VexoLayer& base, int docFrame) {
    base.SetCurFrame(docFrame);
    // The image is made once and kept. After a failure the next call tries again.
    if (!fImage.IsValid() && fImage.Initialize(kImageSide, kImageSide, 32) == kResultOk)
        fGraphics.AttachToImage(fImage);
    if (!fImage.IsValid())
        return;

    const M_Mesh& mesh = *base.VectorMesh();
    const QK_BBox bounds = ShapeBounds(mesh);
    const QK_Vector2 center = bounds.Center2D();
    // The longer side fills the image. The lower limit keeps 1 / halfSide finite when the mesh has
    // no extent.
    const float halfSide = std::max(bounds.MaxDimension2D() / 2, kEpsilon);
    base.GetLayerTransform(docFrame, &fFromImage, nullptr);
    fFromImage.Translate(center.x, center.y, 0);
    fFromImage.Scale(halfSide, halfSide, 1);

    fGraphics.SetViewMode(VIEW_MODE_VECTOR);
    fGraphics.SetViewOffset(-center.x, -center.y);
    fGraphics.SetViewZoom(1 / halfSide);
    fGraphics.BeginDraw();
    fGraphics.ClearTouchedRect({});
    fGraphics.SetColor(255, 255, 255);
    for (int id = mesh.GetNumShapes() - 1; id >= 0; --id)
        Fill(*mesh.GetShape(id));
    fGraphics.EndDraw();
}

void ParticleSource::Fill(const M_Shape& shape) {
    fGraphics.BeginShape();
    for (const ShapeEdge& edge : shape.Edges()) {
        const M_Curve* curve = shape.CurveOf(edge);
        if (curve && !edge.IsDeadEnd() && edge.segment < curve->GetNumPoints() &&
            !curve->IsSegmentDeadEnd(edge.segment))
            fGraphics.AddBezier(curve->ControlPoints(edge.segment, true).data());
    }
    fGraphics.EndShape();
}

QK_Vector3 ParticleSource::RandomLocationInSource(float depth, SeededRandom& random) const {
    // What is drawn after the search must not depend on how long it took.
    const int nextSeed = random.Next();
    QK_Vector2 place(kNowhere, kNowhere);
    // With one pixel in a hundred painted, all 1001 attempts miss about once in 23000 searches.
    for (int attempt = 0; attempt < kMostAttempts; ++attempt) {
        const int x = random.Next() % kImageSide;
        const int y = random.Next() % kImageSide;
        if (fImage.Row32(y)[x].Word() != 0) {
            // Rows run downward, so y is flipped: pixel (256, 128) becomes (0, 0.5).
            place.Set(2 * float(x) / kImageSide - 1, 1 - 2 * float(y) / kImageSide);
            break;
        }
    }
    random.Seed(nextSeed);
    return fFromImage.Transformed(QK_Vector3(place, depth * 0.5f * random.NextSigned()));
}
