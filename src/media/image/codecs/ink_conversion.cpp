/*
 * Turns rows of CMYK bytes into opaque pixels, through the picture's profile where a transform
 * could be made and by plain multiplication otherwise. The constructor settles which, and Convert
 * then serves any number of rows.
 */
#include "media/image/codecs/ink_conversion.h"

#include "media/image/codecs/colour_library.h"
#include "media/image/codecs/opaque_pixel.h"

namespace {

/// a × b / 255, rounded.
uint8_t Multiply(int a, int b) {
    // Avoids a division: for 200 and 100, 20128 + 78 is 20206, which shifted by 8 gives 78.
    const int product = a * b + 128;
    return static_cast<uint8_t>((product + (product >> 8)) >> 8);
}

}  // namespace

InkConversion::InkConversion(const std::vector<uint8_t>& profile, bool inverted)
    : fTransform(TransformToSrgb(profile, cmsSigCmykData, inverted ? TYPE_CMYK_8_REV : TYPE_CMYK_8, TYPE_RGB_8, 0)),
      fInverted(inverted) {}

InkConversion::~InkConversion() {
    if (fTransform)
        ColourLibrary()->cmsDeleteTransform(static_cast<cmsHTRANSFORM>(fTransform));
}

void InkConversion::Convert(const uint8_t* inks, std::span<Pixel32> row) {
    if (fTransform) {
        // The buffer is kept between rows, so that rows of equal width allocate once.
        fRgb.resize(row.size() * 3);
        ColourLibrary()->cmsDoTransform(static_cast<cmsHTRANSFORM>(fTransform), inks, fRgb.data(),
                                        static_cast<cmsUInt32Number>(row.size()));
        for (size_t x = 0; x < row.size(); ++x)
            row[x] = OpaquePixel(fRgb[3 * x], fRgb[3 * x + 1], fRgb[3 * x + 2]);
        return;
    }
    // What is left of each channel: 255 less the ink.
    const int flip = fInverted ? 0 : 255;
    // For ordinary inks, 55 of cyan and 155 of black leave 200 and 100, so red is 78.
    for (Pixel32& pixel : row) {
        const int black = flip ^ inks[3];
        pixel = OpaquePixel(Multiply(flip ^ inks[0], black), Multiply(flip ^ inks[1], black),
                            Multiply(flip ^ inks[2], black));
        inks += 4;
    }
}
