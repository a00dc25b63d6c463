#pragma once

#include <iterator>
#include <source_location>

/// The ends of what a test looked for: the windows of a title, the views of a type, the requests a stand-in heard.
/// Where the search found nothing, the test fails at the caller's line and goes no further, where `front()`, `back()`
/// or `[0]` of the empty list would read past its end and could end the whole test program without a word.

/// Ends the test that took an end of an empty list: a failure at `where`, and an exception that the test framework
/// catches, so that nothing after it in the test runs.
[[noreturn]] void FoundNothing(const std::source_location& where);

/// The first of `list`, which lives as long as the list does.
template <class List>
decltype(auto) First(List&& list, const std::source_location where = std::source_location::current()) {
    if (std::empty(list))
        FoundNothing(where);
    return *std::begin(list);
}

/// The last of `list`, which lives as long as the list does.
template <class List>
decltype(auto) Last(List&& list, const std::source_location where = std::source_location::current()) {
    if (std::empty(list))
        FoundNothing(where);
    return *std::prev(std::end(list));
}
