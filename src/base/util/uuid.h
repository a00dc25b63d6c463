#pragma once

#include "base/text/qk_string.h"

/// A random RFC 4122 UUID as 36 upper-case characters.
QK_String generateUUID();

/// The time in seconds, "_" and a counter: unique within the process, and among runs begun in different seconds.
QK_String generateShortUUID();
