#pragma once

#include <cstdint>
#include <span>

#include "gfx/image/pixel32.h"

/// Brings the pixels of a picture that carries an ICC profile of red, green and blue into sRGB, as browsers and the
/// other readers show it. A picture without one, or with one of another kind, is taken to be sRGB already.
class RgbProfileConversion {
public:
    explicit RgbProfileConversion(std::span<const uint8_t> profile);
    ~RgbProfileConversion();
    RgbProfileConversion(const RgbProfileConversion&) = delete;
    RgbProfileConversion& operator=(const RgbProfileConversion&) = delete;

    bool UsesProfile() const { return fTransform != nullptr; }
    /// In place, of straight colours; the alpha stays as it is.
    void Convert(std::span<Pixel32> row) const;

private:
    void* fTransform = nullptr;  ///< lcms2's.
};
