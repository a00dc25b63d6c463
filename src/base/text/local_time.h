#pragma once

#include "base/text/qk_string.h"

/// The present local time in a strftime format, with English names whatever the locale.
QK_String LocalTimeText(const char* format);
