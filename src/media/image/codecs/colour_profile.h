#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "gfx/image/pixel32.h"

/// What a picture may say of its colours in place of a profile: the power that its samples were raised to from
/// light, and perhaps the chromaticities (x, y) of its white and of its red, green and blue.
struct StatedColours {
    double encodingGamma = 0;  ///< Above 0.
    std::optional<std::array<double, 8>> chromaticities;
};

/// Whether an ICC profile says it is one of grey.
bool IsGreyProfile(std::span<const uint8_t> profile);

/// Brings the pixels of a picture that carries an ICC profile, or states its gamma, into sRGB, as browsers and the
/// other readers show it. A grey picture takes a grey profile, a picture of red, green and blue one of theirs; a
/// picture without one, with one of another kind, or stating what sRGB is, is taken to be sRGB already.
class ProfileConversion {
public:
    /// `grey`: the picture's pixels are grey, red, green and blue alike, and only a grey profile applies.
    ProfileConversion(std::span<const uint8_t> profile, bool grey);
    ProfileConversion(const StatedColours& stated, bool grey);
    ~ProfileConversion();
    ProfileConversion(const ProfileConversion&) = delete;
    ProfileConversion& operator=(const ProfileConversion&) = delete;

    /// In place, of straight colours; the alpha stays as it is.
    void Convert(std::span<Pixel32> row) const;

private:
    /// A grey picture's transform, from three alike samples or from one, becomes a table of its 256 greys.
    void MakeGreyTable(bool fromOneSample);

    void* fTransform = nullptr;  ///< lcms2's, for a picture of red, green and blue.
    std::optional<std::array<Pixel32, 256>> fGreys;
};
