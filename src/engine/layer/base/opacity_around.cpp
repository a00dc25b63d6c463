#include "engine/layer/base/opacity_around.h"

#include "engine/layer/base/layer_placement.h"
#include "engine/layer/base/vexo_layer.h"

float OpacityAround(const VexoLayer& layer, const VexoDoc* doc) {
    float opacity = 1;
    for (const VexoLayer* group = layer.Parent(); group && !LayerPlacement::IsPanelInPanelView(*group, doc);
         group = group->Parent())
        opacity *= group->fAlpha.value;
    return opacity;
}
