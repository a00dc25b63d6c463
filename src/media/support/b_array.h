#pragma once

#include <utility>
#include <vector>

/// The list type of the plug-in interface.
template <class T>
class BArray {
public:
    long Count() const { return static_cast<long>(fItems.size()); }
    bool HasIndex(long index) const { return index >= 0 && index < Count(); }
    T& operator[](long index) { return fItems[index]; }
    const T& operator[](long index) const { return fItems[index]; }
    auto begin() const { return fItems.begin(); }
    auto end() const { return fItems.end(); }

    bool Append(T item) { return Insert(Count(), std::move(item)); }

    bool Insert(long index, T item) {
        if (index < 0 || index > Count())
            return false;
        fItems.insert(fItems.begin() + index, std::move(item));
        return true;
    }

    void Remove(long index) {
        if (HasIndex(index))
            fItems.erase(fItems.begin() + index);
    }

    /// Makes room for `capacity` items, dropping those beyond it, or all unless they are to be kept.
    bool Resize(long capacity, bool keep) {
        if (capacity < 0)
            return false;
        if (!keep || capacity < Count())
            fItems.erase(fItems.begin() + (keep ? capacity : 0), fItems.end());
        fItems.reserve(capacity);
        return true;
    }

    void Clear() { fItems.clear(); }

private:
    std::vector<T> fItems;
};
