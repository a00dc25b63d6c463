/*
 * Sorts chosen children of a page by where they are seen at frame 0, and renumbers names that end
 * in a number. Both entry points work with the child indices that LayerID gives, so the pieces
 * must be children of the page, and both do nothing when the page is not a group. Numbering
 * follows child order, so pieces that should be numbered as they read have to be reordered first.
 */
#include "engine/story/reading_order.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "engine/layer/group/group_layer.h"
#include "engine/story/plix_utils.h"

namespace {

/// Where a child is seen on the page at frame 0, without the camera.
QK_BBox OnPage(const VexoLayer* layer) {
    return PlixUtils::LayerBoundsWithTransformNoCamera(const_cast<VexoLayer*>(layer), 0);
}

/// Rows first: a piece whose middle lies below the bottom of the row's first piece starts a new row.
std::vector<VexoLayer*> Sorted(std::vector<VexoLayer*> pieces) {
    // Y grows upwards, so the highest top edge comes first; equal tops keep the order they were
    // passed in.
    std::ranges::stable_sort(
        pieces, [](const VexoLayer* a, const VexoLayer* b) { return OnPage(a).fMax.y > OnPage(b).fMax.y; });
    std::vector<VexoLayer*> sorted;
    for (auto row = pieces.begin(); row != pieces.end();) {
        const float bottom = OnPage(*row).fMin.y;
        // If the first piece has its bottom at 0.2, a piece centred at 0.3 stays in the row and
        // one centred at 0.1 begins the next. Only the first piece sets this limit, however low
        // the others reach.
        const auto end = std::find_if(row, pieces.end(),
                                      [bottom](const VexoLayer* piece) { return OnPage(piece).Center().y < bottom; });
        std::vector<VexoLayer*> inRow(row, end);
        std::ranges::stable_sort(
            inRow, [](const VexoLayer* a, const VexoLayer* b) { return OnPage(a).fMin.x < OnPage(b).fMin.x; });
        sorted.insert(sorted.end(), inRow.begin(), inRow.end());
        row = end;
    }
    return sorted;
}

struct NumberedName {
    std::string base;
    int number = 0;
};

/// "Panel 12" is "Panel" numbered 12; a name without a trailing number has none.
std::optional<NumberedName> Numbered(std::string_view name) {
    const size_t space = name.rfind(' ');
    if (space == std::string_view::npos || space + 1 == name.size())
        return std::nullopt;
    NumberedName numbered{std::string(name.substr(0, space))};
    const char* end = name.data() + name.size();
    // The whole rest of the name must be a number that fits an int: "Panel 12a" gives nothing,
    // while "Panel 007" gives 7 and so loses its zeros when renamed.
    const auto [stop, error] = std::from_chars(name.data() + space + 1, end, numbered.number);
    if (error != std::errc() || stop != end)
        return std::nullopt;
    return numbered;
}

}  // namespace

void PutInReadingOrder(VexoLayer& page, std::vector<VexoLayer*> pieces) {
    GroupLayer* group = AsGroup(&page);
    if (!group || pieces.size() < 2)
        return;
    std::vector<int> places;
    for (const VexoLayer* piece : pieces)
        places.push_back(group->LayerID(piece));
    // With places 1, 3 and 4, the piece that reads first goes to 1. Each swap sends the displaced
    // child to where the piece came from, which is again one of these places, so the other
    // children stay put.
    std::ranges::sort(places);
    const std::vector<VexoLayer*> sorted = Sorted(std::move(pieces));
    // Each place, in child order, takes the piece that reads next; the places before it are settled.
    for (size_t i = 0; i < sorted.size(); ++i)
        group->SwapLayer(group->Layer(places[i]), sorted[i]);
}

void NumberApart(VexoLayer& page, const std::vector<VexoLayer*>& pieces) {
    GroupLayer* group = AsGroup(&page);
    if (!group)
        return;
    std::vector<VexoLayer*> ordered = pieces;
    std::ranges::sort(ordered, {}, [group](const VexoLayer* piece) { return group->LayerID(piece); });
    std::map<std::string, int> least;
    for (const VexoLayer* piece : ordered) {
        if (const auto name = Numbered(piece->Name())) {
            const auto [at, added] = least.emplace(name->base, name->number);
            at->second = std::min(at->second, name->number);
        }
    }
    std::map<std::string, std::set<int>> taken;
    for (int i = 0; i < group->CountLayers(); ++i) {
        const VexoLayer* child = group->Layer(i);
        if (std::ranges::find(ordered, child) == ordered.end()) {
            if (const auto name = Numbered(child->Name()))
                taken[name->base].insert(name->number);
        }
    }
    // Pieces "Panel 5", "Panel 3" and "Panel 4", in this child order, become 3, 5 and 6 if another
    // child is "Panel 4": counting starts at 3 and skips the 4 that is taken.
    for (VexoLayer* piece : ordered) {
        const auto name = Numbered(piece->Name());
        if (!name)
            continue;
        // A reference, so that the count carries on with the next piece of the same base name.
        int& next = least[name->base];
        while (taken[name->base].contains(next))
            ++next;
        piece->SetName((name->base + " " + std::to_string(next++)).c_str());
    }
}
