#pragma once

#include <initializer_list>
#include <vector>

#include "base/text/qk_string.h"

/// A list of texts of its own, searched by halves while it is known to be sorted. Indices out of range read as the
/// empty text and change nothing.
class QK_StringList {
public:
    QK_StringList() = default;
    QK_StringList(std::initializer_list<QK_String> items) : fItems(items), fSorted(items.size() < 2) {}

    int Count() const { return static_cast<int>(fItems.size()); }
    const char* operator[](int index) const { return HasIndex(index) ? fItems[index].Buffer() : ""; }
    auto begin() const { return fItems.begin(); }
    auto end() const { return fItems.end(); }

    int Add(const char* text);              ///< Returns the new count.
    void Add(const char* text, int index);  ///< Inserts before `index`; appends when that is out of range.
    void Add(const QK_StringList& other);
    bool AddIfUnique(const char* text);
    void ReplaceAt(int index, const char* text);
    void RemoveAt(int index) { RemoveRange(index, 1); }
    void RemoveRange(int first, int count);
    void Clear();

    void Sort();                          ///< By byte order.
    int IndexOf(const char* text) const;  ///< -1 when absent.
    bool Contains(const char* text) const { return IndexOf(text) >= 0; }
    int Find(const char* text, int low, int high) const;  ///< Binary search of low..high, which must be sorted.

private:
    bool HasIndex(int index) const { return index >= 0 && index < Count(); }

    std::vector<QK_String> fItems;
    bool fSorted = true;
};
