#pragma once

// What every fuzz target shares.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

/// The fuzzer's input as text.
inline std::string_view InputText(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

/// Writes the input as the file `name` of a folder that lives as long as the program, for readers that take a path.
/// Returns its path.
std::string InputFile(std::string_view name, const uint8_t* data, size_t size);

/// The path of `name` in that folder. Nothing is created.
std::string ScratchPath(std::string_view name);

/// Stops the run with a report when a promise of the code under test is broken, as a crash would.
#define FUZZ_CHECK(condition) ((condition) ? void() : FuzzCheckFailed(#condition, __FILE__, __LINE__))
[[noreturn]] void FuzzCheckFailed(const char* condition, const char* file, int line);
