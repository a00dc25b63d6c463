#include "base/util/scope_guard.h"
#include "engine/document/vexo_doc.h"
#include "engine/layer/mesh3d/mesh3d_layer.h"
#include "engine/layer/vector/mesh_layer.h"
#include "engine/layer/vector/solid/solid_builders.h"

namespace {

constexpr float kDefaultEdgePixels = 2;
constexpr int kHeightWithoutDocument = 486;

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
