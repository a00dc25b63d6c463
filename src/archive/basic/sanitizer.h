#pragma once

// Leaves a function's address arithmetic unchecked by the undefined-behaviour sanitizer: the overflow of a pointer
// plus an offset, and the use of a null pointer. Meant for hot code whose addresses are a known base plus an offset
// that cannot wrap, where the checks cost more than the work in the sanitizer builds, and where the check on a
// local array's address also keeps the array in memory instead of registers. The address sanitizer still checks
// every access.
#define ARCHIVE_UNCHECKED_ADDRESSING __attribute__((no_sanitize("pointer-overflow", "null")))
