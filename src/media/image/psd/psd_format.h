#pragma once

// What the reader and the writer of Photoshop files agree on. All numbers in a file are big-endian.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "gfx/image/pixel32.h"

constexpr std::string_view kPsdFileSignature = "8BPS";
constexpr std::string_view kPsdBlockSignature = "8BIM";
constexpr int kPsdVersion = 1;
/// The longest side of a picture in a file of this version, which other programs refuse beyond.
constexpr int kPsdLongestSide = 30000;
constexpr int kPsdReservedBytes = 6;
constexpr int kPsdDepth = 8;
constexpr size_t kPsdKeyLength = 4;

enum PsdColorMode { kPsdIndexedColor = 2, kPsdRgbColor = 3 };
enum PsdCompression { kPsdRaw = 0, kPsdPackBits = 1 };

/// Where a channel of a layer lies in our pixels.
struct PsdChannel {
    int id;
    uint8_t Pixel32::*component;
};

constexpr PsdChannel kPsdChannels[] = {{-1, &Pixel32::a}, {0, &Pixel32::r}, {1, &Pixel32::g}, {2, &Pixel32::b}};

constexpr bool IsPsdMaskChannel(int id) {
    return id == -2 || id == -3;
}
