/*
 * Accepts a bone layer wherever it sits, no other group, and remaining layers only outside bone
 * ancestors.
 */
#include "engine/layer/base/vexo_render_style.h"

#include "engine/layer/base/vexo_layer.h"

bool VexoRenderStyle::ProcessThisLayer(const VexoLayer* layer) {
    if (layer->IsGroupType())
        return layer->LayerType() == LT_BONE;
    return !layer->AncestorOfType(LT_BONE);
}
