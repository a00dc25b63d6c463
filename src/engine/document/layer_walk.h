#pragma once

#include "engine/layer/base/vexo_layer.h"

// Walks over layers and all that is nested in them: from the bottom up, each group before its children.

/// The first layer for which `test(VexoLayer&)` holds, or null.
template <class Test>
VexoLayer* FindLayer(LayerSpan layers, Test&& test) {
    for (const auto& layer : layers) {
        if (test(*layer))
            return layer.get();
        if (VexoLayer* nested = FindLayer(layer->Children(), test))
            return nested;
    }
    return nullptr;
}

template <class Visit>
void ForEachLayer(LayerSpan layers, Visit&& visit) {
    for (const auto& layer : layers) {
        visit(*layer);
        ForEachLayer(layer->Children(), visit);
    }
}
