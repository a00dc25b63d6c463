#include <algorithm>

#include "engine/draw/x_graphics.h"
#include "engine/layer/base/vexo_render_options.h"
#include "engine/layer/group/layer_draw_call.h"
#include "engine/layer/group/layer_space.h"
#include "engine/layer/mesh3d/mesh3d_layer.h"
#include "gfx/raster/qk_raster3d.h"

namespace {

constexpr float kAmbientLight = 0.1f;
constexpr int kLeastVisibleAlpha = 128;

QK_polyVertex Corner(const QK_Vector3& point, const QK_Matrix& toClipSpace) {
    float position[] = {point.x, point.y, point.z, 1};
    toClipSpace.TransformHomo(position);
    return {.x = position[0], .z = position[2], .y = position[1], .w = position[3]};
}

float Intensity(const QK_Vector3& normal) {
    const QK_Vector3 light = QK_Vector3(-1, 1, 2).Norm();
    return std::min(1.0f, kAmbientLight + std::max(0.0f, normal.Dot(light)));
}

}  // namespace

void Mesh3DLayer::DrawFaces(QK_Raster3D& raster, const QK_Matrix& toClipSpace) {
    if (f3DOptions.fResetZ)
        raster.ClearZ();
    raster.DisableBackfaceRemoval();
    const bool shaded = f3DOptions.fShadingMode == SHADING_TOON && fMesh.CountNormals() > 0;
    for (int i = 0; i < fMesh.CountFaces(); i++) {
        const M_Face3D& face = *fMesh.Face(i);
        const bool hasMaterial = face.matID >= 0 && face.matID < fMesh.CountMaterials();
        const rgb_color color = hasMaterial ? fMesh.Materials()[face.matID]->color : fMesh.DefaultColor();
        if (!fMesh.IsFaceValid(face) || color.a < kLeastVisibleAlpha)
            continue;
        QK_poly poly;
        poly.type = shaded ? kPolyFlatThreeTone : kPolyFlat;
        poly.count = face.numP;
        for (int corner = 0; corner < face.numP; corner++) {
            poly.vertices[corner] = Corner(fMesh.Point(face.Vertex(corner)), toClipSpace);
            if (face.Normal(corner) >= 0)
                poly.vertices[corner].intensity = Intensity(fMesh.Normal(face.Normal(corner)));
        }
        raster.SetColor(color.r, color.g, color.b);
        raster.DrawPoly(&poly);
    }
}

void Mesh3DLayer::DrawMe(VexoDoc* doc, XGraphics* g, const QK_image* target, VexoLayerDrawMode* mode,
                         VexoLayer* current, VexoDrawStatus* status, VexoRenderOptions* options) {
    const LayerDrawCall call{doc, g, target, mode, current, status, options};
    SetCurFrameFromDoc(doc);
    if (mode->IsOnionSkin())
        return;
    RunLayerScript();
    LayerSpace space(g);
    space.Enter(*this, doc);
    if (call.IsOverlay()) {
        if (current == this)
            call.DrawOrigin(*this);
    } else if (!g->OpenGLMode()) {
        DrawFaces(*g->Raster3D(), g->Current3DTransform(false));
    }
}

void Mesh3DLayer::RenderMe(VexoDoc* doc, XGraphics* g, const QK_image* target, const QK_image* /*scratch*/,
                           int /*pass*/, VexoRenderOptions* options) {
    SetCurFrameFromDoc(doc);
    LayerSpace space(g);
    space.Enter(*this, doc);
    QK_Matrix toClipSpace;
    if (options && g->Width() == target->width && g->Height() == target->height) {
        const float inner = float(g->Height() - 2 * options->fImageMargin) / float(g->Height());
        toClipSpace.Scale(inner, inner, 1);
    }
    toClipSpace.Multiply(g->Current3DTransform(true));
    QK_Raster3D raster;
    raster.SetDest(target);
    DrawFaces(raster, toClipSpace);
}
