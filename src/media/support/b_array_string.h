#pragma once

#include <vector>

#include "media/support/b_string.h"

/// A list of texts, which can keep itself in ascending byte order.
class BArrayString {
public:
    using Size = BString::Size;

    explicit BArrayString(bool sorted = false) : fSorted(sorted) {}

    Size Count() const { return fItems.size(); }
    const BString& operator[](Size index) const { return fItems[index]; }
    bool operator==(const BArrayString& other) const { return fItems == other.fItems; }

    /// Returns the index that the text got.
    Size Add(const BString& text);
    /// Adds all of the other's texts.
    void Copy(const BArrayString& other);
    void Insert(const BString& text, Size index);
    void RemoveAt(Size index);
    void Remove(Size index) { RemoveAt(index); }
    void Remove(const char* text) { RemoveAt(static_cast<Size>(Index(text))); }

    /// -1 when absent. A sorted list is always searched exactly.
    int Index(const char* text, bool exactCase = true, bool fromEnd = false) const;
    /// The first item that contains the text.
    int SubStrIndex(const char* text) const;

    void Sort(bool descending = false);
    void Sort(int (*compare)(const BString&, const BString&));
    /// In the direction last asked for.
    void DoSort() { Sort(fDescending); }

    void Empty() { fItems.clear(); }
    void Clear() { std::vector<BString>().swap(fItems); }
    /// Empties the list and makes room.
    void Alloc(Size capacity);
    void Shrink() { fItems.shrink_to_fit(); }

private:
    std::vector<BString> fItems;
    bool fSorted;
    bool fDescending = false;
};
