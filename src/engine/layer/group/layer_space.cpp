/*
 * Saves the transform of one or two contexts on construction, changes both alike in between, and
 * restores them on destruction.
 */
#include "engine/layer/group/layer_space.h"

#include "engine/draw/x_graphics.h"
#include "engine/layer/base/layer_rendering.h"
#include "engine/layer/base/vexo_layer.h"
#include "engine/layer/base/vexo_render_options.h"

LayerSpace::LayerSpace(QK_Graphics* g, QK_Graphics* auxiliary) : fGraphics(g), fAuxiliary(auxiliary) {
    fGraphics->Push();
    if (fAuxiliary)
        fAuxiliary->Push();
}

// The options must exist, but their auxiliary context may be null; the scope then works on the
// main one alone.
LayerSpace::LayerSpace(const RenderContext& context) : LayerSpace(context.fGraphics, context.fOptions->fAuxGraphics) {}

LayerSpace::~LayerSpace() {
    fGraphics->Pop();
    if (fAuxiliary)
        fAuxiliary->Pop();
}

QK_Matrix LayerSpace::Enter(VexoLayer& layer, VexoDoc* doc) {
    if (fAuxiliary)
        layer.ApplyLayerTransform(doc, fAuxiliary);
    // The result comes from the main context; the auxiliary one's matrix is dropped.
    return layer.ApplyLayerTransform(doc, fGraphics);
}

void LayerSpace::Apply(const QK_Matrix& matrix) {
    fGraphics->ApplyMatrix(matrix);
    if (fAuxiliary)
        fAuxiliary->ApplyMatrix(matrix);
}
