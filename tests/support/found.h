#pragma once

#include <iterator>

/// The ends of what a test looked for: the windows of a title, the views of a type, the requests a stand-in heard.
/// Where the search found nothing, the test fails at the caller's line and goes no further, where `front()`, `back()`
/// or `[0]` of the empty list would read past its end and could end the whole test program without a word.

/// Ends the test that took an end of an empty list: a failure at `file` and `line`, and an exception that the test
/// framework catches, so that nothing after it in the test runs. The caller's place is taken by the compiler's
/// builtins, which both compilers give as default arguments, since the standard library's `source_location` needs a
/// newer clang than the fuzz build's.
[[noreturn]] void FoundNothing(const char* file, int line);

/// The first of `list`, which lives as long as the list does.
template <class List>
decltype(auto) First(List&& list, const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
    if (std::empty(list))
        FoundNothing(file, line);
    return *std::begin(list);
}

/// The last of `list`, which lives as long as the list does.
template <class List>
decltype(auto) Last(List&& list, const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
    if (std::empty(list))
        FoundNothing(file, line);
    return *std::prev(std::end(list));
}
