#include "media/image/codecs/colour_profile.h"

#include "media/image/codecs/colour_library.h"

namespace {

// A pixel is its alpha, red, green and blue bytes, in that order.
constexpr cmsUInt32Number kPixelFormat = TYPE_ARGB_8;

}  // namespace

RgbProfileConversion::RgbProfileConversion(std::span<const uint8_t> profile)
    : fTransform(TransformToSrgb(profile, cmsSigRgbData, kPixelFormat, kPixelFormat, cmsFLAGS_COPY_ALPHA)) {}

RgbProfileConversion::~RgbProfileConversion() {
    if (fTransform)
        ColourLibrary()->cmsDeleteTransform(static_cast<cmsHTRANSFORM>(fTransform));
}

void RgbProfileConversion::Convert(std::span<Pixel32> row) const {
    if (fTransform)
        ColourLibrary()->cmsDoTransform(static_cast<cmsHTRANSFORM>(fTransform), row.data(), row.data(),
                                        static_cast<cmsUInt32Number>(row.size()));
}
