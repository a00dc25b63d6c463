#pragma once

#include <vector>

/// A list of untyped pointers that it does not own. Indices out of range read as null and change nothing.
/// Where the type of the items is known, prefer std::vector.
class QK_ArrayList {
public:
    /// As for qsort: each argument points at an item pointer.
    using Comparator = int (*)(const void*, const void*);

    int Count() const { return static_cast<int>(fItems.size()); }
    void* operator[](int index) const { return HasIndex(index) ? fItems[index] : nullptr; }
    auto begin() const { return fItems.begin(); }
    auto end() const { return fItems.end(); }

    int Add(void* item);             ///< Returns the new count.
    int Add(void* item, int index);  ///< Inserts before `index` and returns it; out of range, it is the plain `Add`.
    void Add(const QK_ArrayList& other, bool onlyUnique);
    int AddIfUnique(void* item);  ///< Returns the count.
    void ReplaceAt(int index, void* item);
    void Remove(const void* item) { RemoveAt(IndexOf(item)); }
    void* RemoveAt(int index);
    void RemoveRange(int first, int count);
    void* Pop() { return RemoveAt(Count() - 1); }
    void Clear();
    void Move(int from, int to);
    void Swap(int first, int second);

    int IndexOf(const void* item) const;  ///< -1 when absent.
    bool ContainsItem(const void* item) const { return IndexOf(item) >= 0; }

    // A search by comparator first sorts the list, unless it is known to be sorted (by whichever comparator).
    void Sort(Comparator compare);
    int Add(void* item, Comparator compare);
    bool AddIfUnique(void* item, Comparator compare, bool resort);
    int Find(const void* item, int low, int high, Comparator compare);
    int IndexOf(const void* item, Comparator compare) { return Find(item, 0, Count() - 1, compare); }
    bool ContainsItem(const void* item, Comparator compare) { return IndexOf(item, compare) >= 0; }

private:
    bool HasIndex(int index) const { return index >= 0 && index < Count(); }

    std::vector<void*> fItems;
    bool fSorted = true;
};
