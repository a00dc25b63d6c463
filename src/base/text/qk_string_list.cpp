#include "base/text/qk_string_list.h"

#include "base/util/list_algorithms.h"

int QK_StringList::Add(const char* text) {
    Add(text, Count());
    return Count();
}

void QK_StringList::Add(const char* text, int index) {
    fItems.insert(HasIndex(index) ? fItems.begin() + index : fItems.end(), QK_String(text));
    fSorted = Count() < 2;
}

void QK_StringList::Add(const QK_StringList& other) {
    const int count = other.Count();  // `other` may be this list.
    for (int i = 0; i < count; ++i)
        Add(other[i]);
}

bool QK_StringList::AddIfUnique(const char* text) {
    if (Contains(text))
        return false;
    Add(text);
    return true;
}

void QK_StringList::ReplaceAt(int index, const char* text) {
    if (!HasIndex(index))
        return;
    fItems[index] = text;
    fSorted = Count() < 2;
}

void QK_StringList::RemoveRange(int first, int count) {
    EraseRange(fItems, first, count);
}

void QK_StringList::Clear() {
    fItems.clear();
    fSorted = true;
}

void QK_StringList::Sort() {
    if (!fSorted)
        std::sort(fItems.begin(), fItems.end());
    fSorted = true;
}

int QK_StringList::IndexOf(const char* text) const {
    if (fSorted)
        return Find(text, 0, Count() - 1);
    const auto found = std::find(begin(), end(), text);
    return found == end() ? -1 : static_cast<int>(found - begin());
}

int QK_StringList::Find(const char* text, int low, int high) const {
    return BinarySearch(fItems, low, high, [text](const QK_String& item) { return item.Compare(text); });
}
