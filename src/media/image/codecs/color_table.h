#pragma once

#include <array>

#include "media/image/codecs/little_endian.h"
#include "media/image/codecs/opaque_pixel.h"

/// The colours of an indexed picture. An index that the file gave no colour is black.
class ColorTable {
public:
    static constexpr unsigned kCapacity = 256;

    ColorTable() { fColors.fill(kOpaqueBlackPixel); }

    Pixel32 operator[](unsigned index) const { return index < kCapacity ? fColors[index] : kOpaqueBlackPixel; }
    void Set(uint8_t index, Pixel32 color) { fColors[index] = color; }

    /// Reads entries of `entrySize` bytes that begin with blue, green and red.
    bool ReadBgr(LittleEndianReader& file, unsigned count, size_t entrySize) {
        const uint8_t* entries = count <= kCapacity ? file.Take(count * entrySize) : nullptr;
        for (unsigned i = 0; entries && i < count; ++i)
            fColors[i] = PixelFromBgr(entries + i * entrySize);
        return entries != nullptr;
    }

private:
    std::array<Pixel32, kCapacity> fColors;
};
