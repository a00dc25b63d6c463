#include "engine/story/layer_view.h"

#include "engine/layer/base/vexo_layer.h"

LayerView::LayerView(VexoLayer& layer, int docFrame) {
    layer.GetFullTransform(docFrame, &fToView, layer.Doc());
    // Depth is taken out first. Under perspective, the inverse would else lead to a point off the layer's plane.
    fToLayer = fToView;
    for (int axis = 0; axis < 4; ++axis) {
        fToLayer.m[2][axis] = axis == 2;
        fToLayer.m[axis][2] = axis == 2;
    }
    fToLayer.Invert();
}
