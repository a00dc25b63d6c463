// The Unicode library's functions, opened when a text first needs them.
#pragma once

#include <unicode/ubidi.h>
#include <unicode/unorm2.h>
#include <unicode/ushape.h>
#include <unicode/ustring.h>

#include "base/util/opened_libraries.h"

// ICU's functions carry the library's version in their names, which its headers' macros add; naming each through
// them finds the versioned symbol.
// clang-format off
#define PANELVIA_UNICODE_FUNCTIONS(X)                                                                                  \
    X(u_strFindFirst) X(u_strFoldCase) X(u_strFromUTF8WithSub) X(unorm2_getNFDInstance) X(unorm2_normalize)            \
    X(u_shapeArabic) X(ubidi_openSized) X(ubidi_setPara) X(ubidi_writeReordered) X(ubidi_close)                        \
    X(ubidi_getBaseDirection)
// clang-format on

struct UnicodeFunctions {
    PANELVIA_UNICODE_FUNCTIONS(PANELVIA_LIBRARY_FUNCTION)
};

/// The library, loaded on first use so that a job whose texts need none of it does not map it and its data; null when
/// it cannot be loaded, which is said once on the standard error.
const UnicodeFunctions* UnicodeLibrary();
