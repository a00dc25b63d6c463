#pragma once

#include "gfx/image/pixel32.h"

/// The mean red, green and blue of some pixels.
class ColorAverage {
public:
    void Add(Pixel32 pixel) {
        fRed += pixel.r;
        fGreen += pixel.g;
        fBlue += pixel.b;
        ++fCount;
    }
    bool IsEmpty() const { return fCount == 0; }
    /// Rounded; black when nothing was added.
    Pixel32 Result(uint8_t alpha) const { return {alpha, Mean(fRed), Mean(fGreen), Mean(fBlue)}; }

private:
    uint8_t Mean(uint64_t sum) const { return IsEmpty() ? 0 : static_cast<uint8_t>((sum + fCount / 2) / fCount); }

    uint64_t fRed = 0;
    uint64_t fGreen = 0;
    uint64_t fBlue = 0;
    uint64_t fCount = 0;
};
