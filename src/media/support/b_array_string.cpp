#include "media/support/b_array_string.h"

#include <algorithm>

BArrayString::Size BArrayString::Add(const BString& text) {
    const Size index = fSorted ? std::ranges::lower_bound(fItems, text) - fItems.begin() : Count();
    Insert(text, index);
    return index;
}

void BArrayString::Copy(const BArrayString& other) {
    for (const BString& text : std::vector(other.fItems))
        Add(text);
}

void BArrayString::Insert(const BString& text, Size index) {
    fItems.insert(fItems.begin() + std::min(index, Count()), text);
}

void BArrayString::RemoveAt(Size index) {
    if (index < Count())
        fItems.erase(fItems.begin() + index);
}

int BArrayString::Index(const char* text, bool exactCase, bool fromEnd) const {
    if (fSorted) {
        const auto [first, last] = std::equal_range(fItems.begin(), fItems.end(), BString(text));
        return first == last ? -1 : static_cast<int>(first - fItems.begin());
    }
    for (Size step = 0; step < Count(); ++step) {
        const Size index = fromEnd ? Count() - 1 - step : step;
        if (fItems[index].IsSameAs(text, exactCase))
            return static_cast<int>(index);
    }
    return -1;
}

int BArrayString::SubStrIndex(const char* text) const {
    const auto found = std::ranges::find_if(fItems, [=](const BString& item) { return item.Find(text) >= 0; });
    return found == fItems.end() ? -1 : static_cast<int>(found - fItems.begin());
}

void BArrayString::Sort(bool descending) {
    fDescending = descending;
    std::ranges::sort(fItems);
    if (descending)
        std::ranges::reverse(fItems);
}

void BArrayString::Sort(int (*compare)(const BString&, const BString&)) {
    std::ranges::sort(fItems, [=](const BString& a, const BString& b) { return compare(a, b) < 0; });
}

void BArrayString::Alloc(Size capacity) {
    Empty();
    fItems.reserve(capacity);
}
