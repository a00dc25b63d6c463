/*
 * Builds lcms2 transforms into sRGB, either from an embedded profile or from a stated gamma and
 * chromaticities. Both overloads open a source profile, hand it to TransformFrom and close it
 * again, so that the transform is all that outlives the call. The caller owns it and frees it with
 * cmsDeleteTransform.
 */
#include "media/image/codecs/colour_library.h"

PANELVIA_LIBRARY_LOADER(ColourFunctions, PANELVIA_COLOUR_FUNCTIONS, LoadColourLibrary, ColourFunctionTable,
                        "The colour library", "liblcms2.so.2")

namespace {

// Leaves `from` open for the caller to close. The result is null when lcms2 cannot link the two
// profiles in these formats.
cmsHTRANSFORM TransformFrom(const ColourFunctions& cms, cmsHPROFILE from, cmsUInt32Number fromFormat,
                            cmsUInt32Number toFormat, cmsUInt32Number flags) {
    const cmsHPROFILE to = cms.cmsCreate_sRGBProfile();
    const cmsHTRANSFORM transform = cms.cmsCreateTransform(from, fromFormat, to, toFormat, INTENT_PERCEPTUAL, flags);
    cms.cmsCloseProfile(to);
    return transform;
}

/// sRGB's curve, as lcms2's parametric curve of type 4.
constexpr cmsFloat64Number kSrgbCurve[] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
// For type 4 the values are g, a, b, c and d: (a·x + b)^g from d upwards, c·x below it.
constexpr cmsInt32Number kSrgbCurveType = 4;

}  // namespace

cmsHTRANSFORM TransformToSrgb(std::span<const uint8_t> profile, cmsColorSpaceSignature space,
                              cmsUInt32Number fromFormat, cmsUInt32Number toFormat, cmsUInt32Number flags) {
    // An empty profile is turned away first, so that it does not cause the library to be loaded.
    const ColourFunctions* cms = profile.empty() ? nullptr : ColourLibrary();
    if (!cms)
        return nullptr;
    const cmsHPROFILE from = cms->cmsOpenProfileFromMem(profile.data(), static_cast<cmsUInt32Number>(profile.size()));
    if (!from)
        return nullptr;
    cmsHTRANSFORM transform = nullptr;
    // The pixel format fixes the number of channels, so a profile of another space, such as CMYK
    // for RGB pixels, gets no transform.
    if (cms->cmsGetColorSpace(from) == space)
        transform = TransformFrom(*cms, from, fromFormat, toFormat, flags);
    cms->cmsCloseProfile(from);
    return transform;
}

cmsHTRANSFORM TransformToSrgb(double decodingGamma, std::span<const double, 8> xy, cmsUInt32Number fromFormat,
                              cmsUInt32Number toFormat, cmsUInt32Number flags) {
    const ColourFunctions* cms = ColourLibrary();
    if (!cms)
        return nullptr;
    cmsToneCurve* curve = decodingGamma > 0 ? cms->cmsBuildGamma(nullptr, decodingGamma)
                                            : cms->cmsBuildParametricToneCurve(nullptr, kSrgbCurveType, kSrgbCurve);
    if (!curve)
        return nullptr;
    const cmsCIExyY white = {xy[0], xy[1], 1};
    const cmsCIExyYTRIPLE primaries = {{xy[2], xy[3], 1}, {xy[4], xy[5], 1}, {xy[6], xy[7], 1}};
    cmsToneCurve* const curves[3] = {curve, curve, curve};
    const cmsHPROFILE from = cms->cmsCreateRGBProfile(&white, &primaries, curves);
    // The profile holds copies of the curve, so the one curve shared by the three channels is
    // freed once, whether or not a profile was made.
    cms->cmsFreeToneCurve(curve);
    if (!from)
        return nullptr;
    const cmsHTRANSFORM transform = TransformFrom(*cms, from, fromFormat, toFormat, flags);
    cms->cmsCloseProfile(from);
    return transform;
}
