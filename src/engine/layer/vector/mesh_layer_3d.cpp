#include <algorithm>

#include "base/util/scope_guard.h"
#include "engine/document/vexo_doc.h"
#include "engine/draw/profile_path.h"
#include "engine/layer/mesh3d/mesh3d_layer.h"
#include "engine/layer/vector/mesh_layer.h"
#include "engine/layer/vector/solid/solid_builders.h"

namespace {

constexpr float kDefaultEdgePixels = 2;
constexpr int kHeightWithoutDocument = 486;

/// The box of a model as a picture of it shows it: seen from the front, at the usual distance from the eye, its near
/// side looks larger. A side nearer than a quarter of that distance is taken as there, since one that reaches the eye
/// would look endless.
QK_BBox SeenFromTheFront(const QK_BBox& model) {
    constexpr float kEye = VexoDoc::kDefaultCameraZ;
    constexpr float kNearest = kEye / 4;
    const QK_Vector2 middle = model.Center2D();
    const float scale = std::max(1.0f, kEye / std::max(kEye - model.fMax.z, kNearest));
    QK_BBox seen;
    for (const QK_Vector3& corner : {model.fMin, model.fMax})
        seen.AccumulatePoint(middle + (corner.XY() - middle) * scale);
    return seen;
}

/// How far beyond its points a line that follows a profile reaches, at most, in the layer's units.
float ProfileReach(M_Mesh& mesh, const LayerDirectory* layers) {
    float reach = 0;
    for (const auto& curve : mesh.Curves()) {
        if (M_Curve* profile = curve->GetProfileCurve(layers))
            reach = std::max(reach, ProfilePath(curve.get(), profile, curve->fProfileRepeat).Reach());
    }
    return reach;
}

}  // namespace

void MeshLayer::Purge3DLayer() {
    const std::lock_guard lock(f3DMutex);
    f3DLayer.reset();
}

bool MeshLayer::IsModelCurrent(bool render) {
    if (!f3DLayer || f3DBuiltForRender != render)
        return false;
    // If a picture could stand in for the flat art, the art does not change, and so neither does its model.
    std::unique_ptr<VexoLayer> model = std::move(f3DLayer);
    const ScopedValue flat(f3DMode, int{VECTOR3D_NONE});
    const bool still = OptimizedForGPU();
    f3DLayer = std::move(model);
    return still;
}

QK_BBox MeshLayer::DrawnBounds(int docFrame) {
    QK_BBox bounds = Bounds(docFrame);
    // A line that follows a profile waves out beyond the points it passes through.
    if (const float reach = ProfileReach(fMesh, fDoc); reach > 0 && !bounds.IsEmpty()) {
        bounds.fMin -= QK_Vector3(reach, reach, 0);
        bounds.fMax += QK_Vector3(reach, reach, 0);
    }
    if (f3DMode == VECTOR3D_NONE)
        return bounds;
    Update3D(true, nullptr);
    const std::lock_guard lock(f3DMutex);
    if (f3DLayer) {
        if (const QK_BBox model = f3DLayer->Bounds(docFrame); !model.IsEmpty())
            bounds.AccumulateBBox(SeenFromTheFront(model));
    }
    return bounds;
}

void MeshLayer::Update3D(bool render, const QK_image* scratch) {
    if (f3DMode == VECTOR3D_NONE || (!render && fInRender))
        return;
    std::unique_lock lock(f3DMutex, std::try_to_lock);
    if (!lock) {
        // Another thread is drawing the model, which then serves for this frame too.
        lock.lock();
        return;
    }
    if (IsModelCurrent(render))
        return;

    if (!f3DLayer)
        f3DLayer = std::make_unique<Mesh3DLayer>();
    auto& solid = static_cast<Mesh3DLayer&>(*f3DLayer);
    solid.fSourceVectorLayer = this;
    solid.f3DOptions = f3DOptions;
    M_Mesh3D& model = *solid.Mesh();
    model.Empty(f3DMode == f3DBuiltMode && fMesh.GetNumShapes() == f3DShapeCount);
    model.SetDefaultEdgeWidth(kDefaultEdgePixels / float(fDoc ? fDoc->Height() : kHeightWithoutDocument));

    fMesh.PurgeCurveLengths();
    if (f3DMode == VECTOR3D_EXTRUDE) {
        Update3DExtrude(fMesh, model, render);
    } else if (f3DMode == VECTOR3D_LATHE) {
        Update3DLathe(fMesh, model, render);
    } else if (f3DMode == VECTOR3D_INFLATE) {
        solid.f3DOptions.fCreaseEdges = false;
        Update3DInflate(fMesh, model, render, scratch);
    }
    model.RebuildEdgeList();
    model.RebuildNormals(false);

    f3DBuiltMode = f3DMode;
    f3DShapeCount = fMesh.GetNumShapes();
    f3DBuiltForRender = render;
}
