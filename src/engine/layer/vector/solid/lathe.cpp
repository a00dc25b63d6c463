/*
 * Turns the curves of vector art into surfaces of revolution around the y axis. Each curve is
 * sampled into a profile, each profile point becomes a ring of vertices and normals, and
 * neighbouring rings are joined by four-cornered faces. Face indices are reckoned from the model's
 * counts before the curve's first ring, so one curve must be finished before the next begins.
 */
#include <algorithm>

#include "base/math/numeric.h"
#include "engine/layer/vector/solid/curve_sampling.h"
#include "engine/layer/vector/solid/quad_face.h"
#include "engine/layer/vector/solid/shape_surface.h"
#include "engine/layer/vector/solid/solid_builders.h"
#include "engine/mesh/m_mesh.h"
#include "engine/mesh3d/m_mesh3d.h"

namespace {

struct LatheQuality {
    CurveSampling fSampling;
    int fDivisions;  ///< Around the axis.
};

constexpr LatheQuality kCoarse = {kCoarseSampling, 16};
constexpr LatheQuality kFine = {FineSampling(0.01f), 64};

/// Each once, the last met first.
std::vector<M_Curve*> CurvesOf(const M_Shape& shape) {
    std::vector<M_Curve*> curves;
    for (const ShapeEdge& edge : shape.Edges()) {
        M_Curve* curve = shape.CurveOf(edge);
        // Edges of curves A, A, B, A leave A, B here, which the reversal turns into B, A. A curve
        // of almost no length is dropped, as it has no profile to spin.
        if (curve && curve->CurveLength() >= kEpsilon && std::ranges::find(curves, curve) == curves.end())
            curves.push_back(curve);
    }
    std::ranges::reverse(curves);
    return curves;
}

void AddRing(M_Mesh3D& model, const CurveSample& sample, int divisions) {
    QK_Vector3 point(sample.fPosition);
    // The sign is chosen before the loop turns the point, so that the whole ring agrees.
    QK_Vector3 normal = point.x < 0 ? -sample.fNormal : sample.fNormal;
    for (int i = 0; i < divisions; ++i) {
        model.AddPoint(point);
        model.AddNormal(normal);
        point.Rotate(Y_AXIS, kTwoPiF / float(divisions));
        normal.Rotate(Y_AXIS, kTwoPiF / float(divisions));
    }
}

void Spin(M_Mesh3D& model, const M_Shape& shape, M_Curve& curve, int material, const LatheQuality& quality) {
    std::vector<CurveSample> samples;
    for (int segment = 0; segment < curve.GetNumSegments(); ++segment)
        quality.fSampling.Sample(curve, segment, false, segment == curve.GetNumSegments() - 1, samples);

    // The surface closes on vertices that it has already, where the texture needs one more row and column.
    const int divisions = quality.fDivisions;
    // With 5 samples and 16 divisions there are 4 bands. An open curve gets 5 rings, or 80
    // vertices, and a closed one 4 rings, or 64; both get 5 * 17 = 85 texture points.
    const int bands = int(samples.size()) - 1;
    const int rings = curve.fClosed ? bands : bands + 1;
    const int firstVertex = model.CountPoints();
    const int firstTexel = model.CountTexturePoints();
    for (int ring = 0; ring < rings; ++ring)
        AddRing(model, samples[ring], divisions);
    for (const CurveSample& sample : samples) {
        for (int turn = 0; turn <= divisions; ++turn)
            model.AddTexturePoint(PlaceTexturePoint(shape, {float(turn) / float(divisions), sample.fFraction}));
    }

    const auto vertex = [&](int ring, int turn) { return firstVertex + ring % rings * divisions + turn % divisions; };
    const auto texel = [&](int ring, int turn) { return firstTexel + ring * (divisions + 1) + turn; };
    for (int band = 0; band < bands; ++band) {
        for (int turn = 0; turn < divisions; ++turn) {
            const auto corners = [&](const auto& at) {
                return QuadIndices{at(band, turn), at(band, turn + 1), at(band + 1, turn + 1), at(band + 1, turn)};
            };
            // The vertex indices serve for the normals too, which holds only while the model has
            // as many normals as points; AddRing adds them in pairs.
            model.AddFace(QuadFace(corners(vertex), corners(vertex), corners(texel), material));
        }
    }
}

}  // namespace

void Update3DLathe(M_Mesh& art, M_Mesh3D& model, bool render) {
    for (int index = art.GetNumShapes() - 1; index >= 0; --index) {
        const M_Shape& shape = *art.GetShape(index);
        for (M_Curve* curve : CurvesOf(shape))
            Spin(model, shape, *curve, MaterialFromShape(model, shape, index, false), render ? kFine : kCoarse);
    }
}
