#pragma once

#include <cstddef>

#include "base/text/qk_string.h"

/// A name for a label: one longer than `limit` bytes is cut to at most that many, never inside a character, and
/// "..." follows.
QK_String ShortenedName(const char* name, std::size_t limit);

/// The name on one line: carriage returns and line feeds are taken out.
QK_String OneLine(const char* name);
