#include <algorithm>
#include <cmath>

#include "engine/layer/base/vexo_layer.h"

namespace {

/// How far, in document heights, one layer's own effects carry its pixels: its silhouettes are shifted, spread and
/// blurred, and then the whole is blurred again.
double OwnEffectsReach(const VexoLayer& layer) {
    const auto silhouette = [](float shift, float spread, float blur) {
        return std::abs(double{shift}) + std::abs(double{spread}) + 2 * std::abs(double{blur});
    };
    double reach = 2 * std::abs(double{layer.fBlur.value});
    if (layer.fLayerShadow.value)
        reach += silhouette(layer.fShadowOffset.value, layer.fShadowExpansion.value, layer.fShadowBlur.value);
    if (layer.fLayerShading.value)
        reach += silhouette(layer.fShadingOffset.value, layer.fShadingContraction.value, layer.fShadingBlur.value);
    if (layer.fLayerOutline.value)
        reach += std::abs(double{layer.fOutlineWidth.value});
    return reach;
}

}  // namespace

double VexoLayer::EffectsReach(double scale) const {
    const double own = OwnEffectsReach(*this) * (HasScaleCompensation() ? scale : 1);
    double nested = 0;
    for (const auto& child : Children()) {
        const QK_Vector3 size = child->fScale.value;
        const double childScale = scale * double(std::max(std::abs(size.x), std::abs(size.y)));
        if (child->IsVisible())
            nested = std::max(nested, child->EffectsReach(childScale));
    }
    // A group's effects work on what its children's effects made.
    return own + nested;
}
