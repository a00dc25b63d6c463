/*
 * Formats and reads numbers for the nano code, leaving printf patterns to pico_vsprintf.
 */
#include "portable/nano/strings.h"

#include <sstream>

#include "portable/pico/pico_string.h"

namespace nano {

int sprintf_safe(char* buffer, std::size_t size, const char* pattern, ...) {
    va_list arguments;
    va_start(arguments, pattern);
    const int length = pico_vsprintf(buffer, size, pattern, arguments);
    va_end(arguments);
    return length;
}

std::string to_s(int value) {
    return std::to_string(value);
}

// The classic locale keeps the digit grouping of a global locale out. "12 px" gives 12, and a
// number too large for int gives the nearest limit.
int to_i(const std::string& text) {
    std::istringstream stream(text);
    stream.imbue(std::locale::classic());
    int value = 0;
    stream >> value;
    return value;
}

}  // namespace nano
