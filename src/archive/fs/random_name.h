#pragma once

#include <cstddef>
#include <string>

namespace fs {

/// Fills `n` bytes from the system's secure random source; throws when it cannot.
void secure_random(void* bytes, size_t n);

/// A name of 16 lower-case hexadecimal digits from the secure random source.
std::string random_name();

}  // namespace fs
