#include "media/image/codecs/colour_profile.h"

#include <algorithm>
#include <cmath>

#include "media/image/codecs/colour_library.h"

namespace {

// A pixel is its alpha, red, green and blue bytes, in that order.
constexpr cmsUInt32Number kPixelFormat = TYPE_ARGB_8;

/// sRGB's white and primaries: x, y of white, red, green, blue.
constexpr std::array<double, 8> kSrgbChromaticities = {0.3127, 0.329, 0.64, 0.33, 0.3, 0.6, 0.15, 0.06};

/// Writers of sRGB pictures state its gamma as 1/2.2, and those of frames of video 1/1.96, what the transfer of
/// BT.709 comes to: both are shown as they are stored, video players showing such frames so. A gamma from 1/2.5 to
/// 1/1.95 is taken for sRGB's curve.
bool HasNearSrgbGamma(const StatedColours& stated) {
    const double decodingGamma = 1 / stated.encodingGamma;
    return decodingGamma >= 1.95 && decodingGamma <= 2.5;
}

/// A gamma near sRGB's with its primaries, which BT.709 shares, or none: the picture is drawn as it is.
bool IsNearSrgb(const StatedColours& stated) {
    const bool gamma = HasNearSrgbGamma(stated);
    bool primaries = true;
    if (stated.chromaticities) {
        for (size_t i = 0; i < kSrgbChromaticities.size(); ++i)
            primaries = primaries && std::abs((*stated.chromaticities)[i] - kSrgbChromaticities[i]) < 0.01;
    }
    return gamma && primaries;
}

/// Where a profile's header gives its colour space, by four letters.
constexpr size_t kColourSpaceOffset = 16;

}  // namespace

bool IsGreyProfile(std::span<const uint8_t> profile) {
    constexpr uint8_t kGrey[] = {'G', 'R', 'A', 'Y'};
    return profile.size() >= kColourSpaceOffset + sizeof kGrey &&
           std::equal(kGrey, kGrey + sizeof kGrey, profile.begin() + kColourSpaceOffset);
}

ProfileConversion::ProfileConversion(std::span<const uint8_t> profile, bool grey) {
    if (!grey) {
        fTransform = TransformToSrgb(profile, cmsSigRgbData, kPixelFormat, kPixelFormat, cmsFLAGS_COPY_ALPHA);
        return;
    }
    fTransform = TransformToSrgb(profile, cmsSigGrayData, TYPE_GRAY_8, TYPE_RGB_8, 0);
    MakeGreyTable(true);
}

ProfileConversion::ProfileConversion(const StatedColours& stated, bool grey) {
    if (!(stated.encodingGamma > 0) || IsNearSrgb(stated))
        return;
    // Beside other primaries too.
    const bool srgbCurve = HasNearSrgbGamma(stated);
    const std::array<double, 8>& xy = stated.chromaticities.value_or(kSrgbChromaticities);
    const cmsUInt32Number format = grey ? TYPE_RGB_8 : kPixelFormat;
    fTransform =
        TransformToSrgb(srgbCurve ? 0 : 1 / stated.encodingGamma, xy, format, format, grey ? 0 : cmsFLAGS_COPY_ALPHA);
    if (grey)
        MakeGreyTable(false);
}

ProfileConversion::~ProfileConversion() {
    if (fTransform)
        ColourLibrary()->cmsDeleteTransform(static_cast<cmsHTRANSFORM>(fTransform));
}

void ProfileConversion::MakeGreyTable(bool fromOneSample) {
    if (!fTransform)
        return;
    const int perGrey = fromOneSample ? 1 : 3;
    uint8_t samples[256 * 3];
    for (int grey = 0; grey < 256; ++grey) {
        for (int i = 0; i < perGrey; ++i)
            samples[grey * perGrey + i] = uint8_t(grey);
    }
    uint8_t rgb[256 * 3];
    ColourLibrary()->cmsDoTransform(static_cast<cmsHTRANSFORM>(fTransform), samples, rgb, 256);
    fGreys.emplace();
    for (int grey = 0; grey < 256; ++grey)
        (*fGreys)[grey] = Pixel32{255, rgb[grey * 3], rgb[grey * 3 + 1], rgb[grey * 3 + 2]};
    ColourLibrary()->cmsDeleteTransform(static_cast<cmsHTRANSFORM>(fTransform));
    fTransform = nullptr;
}

void ProfileConversion::Convert(std::span<Pixel32> row) const {
    if (fGreys) {
        for (Pixel32& pixel : row) {
            const uint8_t alpha = pixel.a;
            pixel = (*fGreys)[pixel.r];
            pixel.a = alpha;
        }
    } else if (fTransform) {
        ColourLibrary()->cmsDoTransform(static_cast<cmsHTRANSFORM>(fTransform), row.data(), row.data(),
                                        static_cast<cmsUInt32Number>(row.size()));
    }
}
