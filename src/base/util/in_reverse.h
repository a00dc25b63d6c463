#pragma once

#include <iterator>
#include <utility>

/// A range's items from the last to the first, for a range-based for: `for (auto& item : InReverse(items))`.
/// It stands in for std::views::reverse, which clang 14 cannot compile over a const container with our standard
/// library.
template <class Range>
class InReverse {
public:
    explicit InReverse(Range&& range) : fRange(std::forward<Range>(range)) {}
    auto begin() const { return std::rbegin(fRange); }
    auto end() const { return std::rend(fRange); }

private:
    Range fRange;  ///< A reference to a named container; a copy of a temporary one, such as a span.
};

template <class Range>
InReverse(Range&&) -> InReverse<Range>;
