/*
 * Reports the broken requirement on stderr and aborts, so no destructors or exit handlers run.
 */
#include "portable/pico/pico_assert.h"

#include <cstdio>
#include <cstdlib>

void pico_assert_failed(const char* function, const char* file, int line, const char* expression) {
    std::fprintf(stderr, "Assertion failed: (%s), function %s, file %s, line %d.\n", expression, function, file, line);
    std::abort();
}
