#pragma once

#include <span>
#include <vector>

/// The indices of `depths`, farthest first. Those of all but equal depth keep their order.
std::vector<int> FarthestFirst(std::span<const float> depths);

/// Rearranges `items` by their depths, one for each.
template <class Item>
void SortFarthestFirst(std::vector<Item>& items, std::span<const float> depths) {
    std::vector<Item> sorted;
    sorted.reserve(items.size());
    for (const int index : FarthestFirst(depths))
        sorted.push_back(std::move(items[index]));
    // In place, since the caller's caller may be walking the list.
    std::move(sorted.begin(), sorted.end(), items.begin());
}
