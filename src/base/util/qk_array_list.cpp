/*
 * Keeps a vector of raw pointers and a flag, `fSorted`, that lets searches by comparator skip
 * sorting. Changes that may break the order clear the flag; `Sort` sets it again, and `Find` sorts
 * only when it is clear.
 */
#include "base/util/qk_array_list.h"

#include <cstdlib>

#include "base/util/list_algorithms.h"

int QK_ArrayList::Add(void* item) {
    fItems.push_back(item);
    // The new item is not compared with the others, so two or more count as unsorted even when
    // they happen to be in order.
    fSorted = Count() < 2;
    return Count();
}

int QK_ArrayList::Add(void* item, int index) {
    if (!HasIndex(index))
        return Add(item);
    fItems.insert(fItems.begin() + index, item);
    fSorted = false;
    return index;
}

void QK_ArrayList::Add(const QK_ArrayList& other, bool onlyUnique) {
    const std::vector<void*> items = other.fItems;  // `other` may be this list.
    for (void* item : items) {
        if (!onlyUnique || !ContainsItem(item))
            Add(item);
    }
}

int QK_ArrayList::AddIfUnique(void* item) {
    return ContainsItem(item) ? Count() : Add(item);
}

void QK_ArrayList::ReplaceAt(int index, void* item) {
    if (!HasIndex(index))
        return;
    fItems[index] = item;
    fSorted = false;
}

void* QK_ArrayList::RemoveAt(int index) {
    void* item = (*this)[index];
    RemoveRange(index, 1);
    return item;
}

void QK_ArrayList::RemoveRange(int first, int count) {
    EraseRange(fItems, first, count);
}

void QK_ArrayList::Clear() {
    fItems.clear();
    fSorted = true;
}

// `to` counts after the removal: moving 0 to 2 in a, b, c leaves b, c, where 2 is out of range, so
// `Add` appends and gives b, c, a.
void QK_ArrayList::Move(int from, int to) {
    if (HasIndex(from) && HasIndex(to))
        Add(RemoveAt(from), to);
}

void QK_ArrayList::Swap(int first, int second) {
    if (!HasIndex(first) || !HasIndex(second) || first == second)
        return;
    std::swap(fItems[first], fItems[second]);
    fSorted = false;
}

int QK_ArrayList::IndexOf(const void* item) const {
    const auto found = std::ranges::find(fItems, item);
    return found == end() ? -1 : static_cast<int>(found - begin());
}

void QK_ArrayList::Sort(Comparator compare) {
    if (!compare)
        return;
    if (!fItems.empty())
        std::qsort(fItems.data(), fItems.size(), sizeof(void*), compare);
    fSorted = true;
}

int QK_ArrayList::Add(void* item, Comparator compare) {
    Add(item);
    Sort(compare);
    return Count();
}

bool QK_ArrayList::AddIfUnique(void* item, Comparator compare, bool resort) {
    if (ContainsItem(item, compare))
        return false;
    // A null comparator makes `Sort` do nothing, so the item stays last.
    Add(item, resort ? compare : nullptr);
    return true;
}

int QK_ArrayList::Find(const void* item, int low, int high, Comparator compare) {
    if (!compare)
        return -1;
    // Sorting moves items, so `low`, `high` and the result are positions in the sorted list.
    if (!fSorted)
        Sort(compare);
    return BinarySearch(fItems, low, high, [&](void* const& slot) { return compare(&slot, &item); });
}
