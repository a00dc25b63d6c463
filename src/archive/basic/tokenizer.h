/*
 * The constructor scans the text once to count separators and once to record where fields begin,
 * and a field is cut out only when asked for. Iterators hold an index and a pointer back to the
 * tokenizer, so the tokenizer must outlive them and stay where it is.
 */
#pragma once

#include <cassert>
#include <iterator>
#include <string>

#include "archive/basic/buffer.h"

namespace basic {

/// Splits a text at a separator: k separators give k + 1 fields, empty ones included; an empty text has none.
template <class Char>
class tokenizer {
public:
    class iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = std::basic_string<Char>;
        using difference_type = std::ptrdiff_t;
        using pointer = const value_type*;
        using reference = const value_type&;

        iterator() = default;
        iterator(const tokenizer* owner, long index) : fOwner(owner), fIndex(index) {}

        reference operator*() const {
            // The field is copied on the first dereference after a step and kept, so the returned
            // reference points into this iterator and its content changes with the iterator.
            if (!fEvaluated) {
                fField = fOwner->field(size_t(fIndex));
                fEvaluated = true;
            }
            return fField;
        }
        pointer operator->() const { return &**this; }
        iterator& operator++() {
            // Stepping off the last field gives -1, the index that end() carries: with three
            // fields, index 2 fails 3 < 3.
            fIndex = size_t(fIndex) + 1 < fOwner->count() ? fIndex + 1 : -1;
            fEvaluated = false;
            return *this;
        }
        iterator operator++(int) {
            iterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const iterator& other) const { return fIndex == other.fIndex; }

    private:
        const tokenizer* fOwner = nullptr;
        long fIndex = -1;  // -1 past the last field
        mutable value_type fField;
        mutable bool fEvaluated = false;
    };

    tokenizer(std::basic_string<Char> text, Char separator) : fText(std::move(text)), fSeparator(separator) {
        // No starts are recorded for an empty text, which makes count() 0 and begin() equal to
        // end().
        if (fText.empty())
            return;
        size_t separators = 0;
        for (Char c : fText)
            separators += c == fSeparator;
        fStarts.reset(separators + 2);
        size_t n = 0;
        fStarts[n++] = 0;
        for (size_t i = 0; i < fText.size(); ++i)
            if (fText[i] == fSeparator)
                fStarts[n++] = i + 1;
        // Acts as if a separator followed the text, so the last field needs no special case.
        // "a,,b" gives starts 0, 2, 3, 5: field 1 has length 3 - 2 - 1 = 0 and field 2 has 5 - 3 -
        // 1 = 1.
        fStarts[n++] = fText.size() + 1;
        assert(n == separators + 2);
    }

    /// The number of fields.
    size_t count() const { return fStarts.size() == 0 ? 0 : fStarts.size() - 1; }
    std::basic_string<Char> field(size_t i) const { return fText.substr(fStarts[i], fStarts[i + 1] - fStarts[i] - 1); }
    iterator begin() const { return iterator(this, count() == 0 ? -1 : 0); }
    iterator end() const { return iterator(this, -1); }

private:
    std::basic_string<Char> fText;
    Char fSeparator;
    buffer<unsigned long> fStarts;  // where each field begins, and one past the last field's end plus one
};

}  // namespace basic
