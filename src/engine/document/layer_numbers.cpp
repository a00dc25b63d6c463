#include "engine/document/layer_numbers.h"

#include "engine/document/layer_walk.h"
#include "engine/layer/group/group_layer.h"

int LayerNumbers::NumberOf(const VexoLayer* layer) {
    const std::scoped_lock lock(fLock);
    Renumber();
    const auto found = fNumbers.find(layer);
    return found == fNumbers.end() ? -1 : found->second;
}

VexoLayer* LayerNumbers::LayerNumbered(int number) {
    const std::scoped_lock lock(fLock);
    Renumber();
    return number >= 0 && size_t(number) < fByNumber.size() ? fByNumber[size_t(number)] : nullptr;
}

void LayerNumbers::Renumber() {
    // Read before the walk, so that an edit made while it walks leaves the numbers stale, not wrongly fresh.
    const std::uint64_t edits = GroupLayer::TreeEdits();
    if (fNumberedAt == edits)
        return;
    fByNumber.clear();
    fNumbers.clear();
    ForEachLayer(fRoot.Children(), [this](VexoLayer& layer) {
        fNumbers.emplace(&layer, int(fByNumber.size()));
        fByNumber.push_back(&layer);
    });
    fNumberedAt = edits;
}
