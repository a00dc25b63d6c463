#pragma once

#include <cstddef>
#include <string>

namespace nano {

/// Returns the length. A result that does not fit comes back empty.
int sprintf_safe(char* buffer, std::size_t size, const char* pattern, ...);

std::string to_s(int value);

/// The integer at the start of the text, after any blanks; 0 when there is none.
int to_i(const std::string& text);

}  // namespace nano
