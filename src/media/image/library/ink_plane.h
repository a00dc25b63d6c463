#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

/// The cyan, magenta, yellow and black of each pixel of a picture of inks, 0 for none and 255 for all, top row first,
/// which the decoder sends beside the picture's rows where it carries a profile of inks, for the program to bring into
/// sRGB through that.
using InkPlane = std::vector<uint8_t>;

/// Whether an ICC profile says that it is one of cyan, magenta, yellow and black.
inline bool IsInkProfile(std::span<const uint8_t> profile) {
    constexpr size_t kColourSpaceAt = 16;
    return profile.size() >= kColourSpaceAt + 4 && std::memcmp(profile.data() + kColourSpaceAt, "CMYK", 4) == 0;
}
