#include "base/util/scope_guard.h"
#include "engine/document/vexo_doc.h"
#include "engine/layer/vector/mesh_layer.h"
#include "engine/layer/vector/mesh_rendering.h"
#include "engine/layer/vector/rest_pose_preview.h"
#include "engine/layer/vector/shape_renderer.h"

int MeshLayer::CountRenderPasses() {
    // A model takes one pass, also when that pass has yet to build it.
    return Is3DType() || f3DLayer ? 1 : fMesh.GetNumShapes();
}

void MeshLayer::RenderMe(VexoDoc* doc, XGraphics* g, const QK_image* target, const QK_image* scratch, int pass,
                         VexoRenderOptions* options) {
    const ScopedValue inRender(fInRender, true);
    // Held here for the pass, since a layer script may reload the layer.
    std::unique_ptr<MeshRendering> rendering = std::move(fRendering);
    const bool continues = rendering && rendering->fNextPass == pass && rendering->fDocFrame == doc->CurFrame();
    if (!continues)
        rendering = std::make_unique<MeshRendering>(*this, *doc);

    const RestPosePreview preview(*this, *doc);
    if (!continues)
        Update3D(true, scratch);
    const std::lock_guard modelLock(f3DMutex);
    if (f3DLayer)
        f3DLayer->RenderMe(doc, g, target, scratch, pass, options);
    else if (pass >= 0 && pass < fMesh.GetNumShapes())
        ShapeRenderer(*this, *rendering, {doc, g, target, scratch, options}, pass).Render();

    rendering->fNextPass = pass + 1;
    if (rendering->fNextPass < CountRenderPasses())
        fRendering = std::move(rendering);
}
