#include "media/image/codecs/ink_conversion.h"

#include <lcms2.h>

#include "base/util/opened_libraries.h"
#include "media/image/codecs/opaque_pixel.h"

namespace {

// Little CMS is opened when a picture first carries a profile, so that a job that meets none does not load it.
// clang-format off
#define PANELVIA_COLOUR_FUNCTIONS(X)                                                                                   \
    X(cmsCloseProfile) X(cmsCreateTransform) X(cmsCreate_sRGBProfile) X(cmsDeleteTransform) X(cmsDoTransform)         \
    X(cmsGetColorSpace) X(cmsOpenProfileFromMem)
// clang-format on

struct ColourFunctions {
    PANELVIA_COLOUR_FUNCTIONS(PANELVIA_LIBRARY_FUNCTION)
};

PANELVIA_LIBRARY_TABLE(ColourTable, ColourFunctions, PANELVIA_COLOUR_FUNCTIONS, "The colour library", "liblcms2.so.2")

/// Null when the library cannot be loaded, which is said once on the standard error; the inks are then converted
/// without the profile.
const ColourFunctions* ColourLibrary() {
    return ColourTable().Load() ? &ColourTable().Get() : nullptr;
}

/// a × b / 255, rounded.
uint8_t Multiply(int a, int b) {
    const int product = a * b + 128;
    return static_cast<uint8_t>((product + (product >> 8)) >> 8);
}

cmsHTRANSFORM TransformFor(const std::vector<uint8_t>& profile, bool inverted) {
    const ColourFunctions* cms = profile.empty() ? nullptr : ColourLibrary();
    if (!cms)
        return nullptr;
    const cmsHPROFILE from = cms->cmsOpenProfileFromMem(profile.data(), static_cast<cmsUInt32Number>(profile.size()));
    if (!from)
        return nullptr;
    cmsHTRANSFORM transform = nullptr;
    if (cms->cmsGetColorSpace(from) == cmsSigCmykData) {
        const cmsHPROFILE to = cms->cmsCreate_sRGBProfile();
        transform = cms->cmsCreateTransform(from, inverted ? TYPE_CMYK_8_REV : TYPE_CMYK_8, to, TYPE_RGB_8,
                                            INTENT_PERCEPTUAL, 0);
        cms->cmsCloseProfile(to);
    }
    cms->cmsCloseProfile(from);
    return transform;
}

}  // namespace

InkConversion::InkConversion(const std::vector<uint8_t>& profile, bool inverted)
    : fTransform(TransformFor(profile, inverted)), fInverted(inverted) {}

InkConversion::~InkConversion() {
    if (fTransform)
        ColourLibrary()->cmsDeleteTransform(static_cast<cmsHTRANSFORM>(fTransform));
}

void InkConversion::Convert(const uint8_t* inks, std::span<Pixel32> row) {
    if (fTransform) {
        fRgb.resize(row.size() * 3);
        ColourLibrary()->cmsDoTransform(static_cast<cmsHTRANSFORM>(fTransform), inks, fRgb.data(),
                                        static_cast<cmsUInt32Number>(row.size()));
        for (size_t x = 0; x < row.size(); ++x)
            row[x] = OpaquePixel(fRgb[3 * x], fRgb[3 * x + 1], fRgb[3 * x + 2]);
        return;
    }
    // What is left of each channel: 255 less the ink.
    const int flip = fInverted ? 0 : 255;
    for (Pixel32& pixel : row) {
        const int black = flip ^ inks[3];
        pixel = OpaquePixel(Multiply(flip ^ inks[0], black), Multiply(flip ^ inks[1], black),
                            Multiply(flip ^ inks[2], black));
        inks += 4;
    }
}
