#pragma once

/// Stops the process, naming the broken requirement and its place.
[[noreturn]] void pico_assert_failed(const char* function, const char* file, int line, const char* expression);

/// A requirement on the caller, checked in every build. Never used on input from outside the program.
#define PICO_ASSERT(expression) ((expression) ? void() : pico_assert_failed(__func__, __FILE__, __LINE__, #expression))
