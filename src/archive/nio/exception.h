#pragma once

#include "archive/basic/exception.h"

namespace nio {

/// A failure of a channel: a seek, read or write that the channel cannot do.
BASIC_EXCEPTION_KIND(exception, basic::exception);

}  // namespace nio
