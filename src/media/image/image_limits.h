#pragma once

#include <cstdint>

/// The most pixels that a file may make us allocate: with more, their bytes could not be counted in an int.
constexpr int64_t kMaxImagePixels = INT32_MAX / 4;

constexpr bool IsLoadableSize(int64_t width, int64_t height) {
    return width > 0 && height > 0 && width <= kMaxImagePixels / height;
}
