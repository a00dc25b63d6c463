#pragma once

// Little CMS is opened when a picture first carries a profile, so that a job that meets none does not load it.

#include <lcms2.h>

#include <cstdint>
#include <span>

#include "base/util/opened_libraries.h"

// clang-format off
#define PANELVIA_COLOUR_FUNCTIONS(X)                                                                                   \
    X(cmsBuildGamma) X(cmsBuildParametricToneCurve) X(cmsCloseProfile) X(cmsCreateRGBProfile) X(cmsCreateTransform)   \
    X(cmsCreate_sRGBProfile) X(cmsDeleteTransform) X(cmsDoTransform) X(cmsFreeToneCurve) X(cmsGetColorSpace)          \
    X(cmsOpenProfileFromMem)
// clang-format on

PANELVIA_LIBRARY_FUNCTIONS(ColourFunctions, PANELVIA_COLOUR_FUNCTIONS, LoadColourLibrary, ColourFunctionTable)

/// Null when the library cannot be loaded, which is said once on the standard error; pictures are then read without
/// their profiles.
inline const ColourFunctions* ColourLibrary() {
    return LoadColourLibrary() ? &ColourFunctionTable() : nullptr;
}

/// A transform into sRGB from a picture's profile, when that is one of `space`, from pixels of `fromFormat` to pixels
/// of `toFormat`; null for a profile of another kind or one that cannot be read, or without the library.
cmsHTRANSFORM TransformToSrgb(std::span<const uint8_t> profile, cmsColorSpaceSignature space,
                              cmsUInt32Number fromFormat, cmsUInt32Number toFormat, cmsUInt32Number flags);

/// Likewise from red, green and blue of the chromaticities `xy` (x, y of white, red, green, blue) whose light is a
/// sample raised to `decodingGamma`, or follows sRGB's curve where that is 0; null where they make no profile.
cmsHTRANSFORM TransformToSrgb(double decodingGamma, std::span<const double, 8> xy, cmsUInt32Number fromFormat,
                              cmsUInt32Number toFormat, cmsUInt32Number flags);
