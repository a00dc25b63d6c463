#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "gfx/image/pixel32.h"

/// Turns rows of cyan, magenta, yellow and black into sRGB: through the file's ICC profile when it gives a CMYK one,
/// else as other readers do, each ink taking its share of what black leaves.
class InkConversion {
public:
    /// `inverted`: 255 stands for no ink and 0 for all of it, as Adobe stores them.
    InkConversion(const std::vector<uint8_t>& profile, bool inverted);
    ~InkConversion();
    InkConversion(const InkConversion&) = delete;
    InkConversion& operator=(const InkConversion&) = delete;

    bool UsesProfile() const { return fTransform != nullptr; }
    /// `inks` holds four bytes for each pixel of `row`.
    void Convert(const uint8_t* inks, std::span<Pixel32> row);

private:
    void* fTransform = nullptr;  ///< lcms2's.
    bool fInverted;
    std::vector<uint8_t> fRgb;
};
