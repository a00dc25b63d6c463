#pragma once

#include <algorithm>
#include <vector>

// What the string list and the pointer list have in common.

/// Binary search of the indices low..high, as far as they exist. `compare(item)` is negative for an item that comes
/// before the wanted one and 0 for a match. Returns -1 when there is no match.
template <class Item, class Compare>
int BinarySearch(const std::vector<Item>& items, int low, int high, Compare compare) {
    low = std::max(low, 0);
    high = std::min(high, static_cast<int>(items.size()) - 1);
    while (low <= high) {
        const int middle = low + (high - low) / 2;
        const int order = compare(items[middle]);
        if (order == 0)
            return middle;
        if (order < 0)
            low = middle + 1;
        else
            high = middle - 1;
    }
    return -1;
}

/// Removes `count` items from `first` on, as far as they exist.
template <class Item>
void EraseRange(std::vector<Item>& items, int first, int count) {
    const int size = static_cast<int>(items.size());
    if (first >= 0 && first < size)
        items.erase(items.begin() + first, items.begin() + first + std::clamp(count, 0, size - first));
}

/// Puts one item at another index; those between close up. Both indices must exist.
template <class Item>
void MoveItem(std::vector<Item>& items, int from, int to) {
    const auto first = items.begin();
    if (from < to)
        std::rotate(first + from, first + from + 1, first + to + 1);
    else
        std::rotate(first + to, first + from, first + from + 1);
}
