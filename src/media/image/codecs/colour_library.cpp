#include "media/image/codecs/colour_library.h"

PANELVIA_LIBRARY_LOADER(ColourFunctions, PANELVIA_COLOUR_FUNCTIONS, LoadColourLibrary, ColourFunctionTable,
                        "The colour library", "liblcms2.so.2")

cmsHTRANSFORM TransformToSrgb(std::span<const uint8_t> profile, cmsColorSpaceSignature space,
                              cmsUInt32Number fromFormat, cmsUInt32Number toFormat, cmsUInt32Number flags) {
    const ColourFunctions* cms = profile.empty() ? nullptr : ColourLibrary();
    if (!cms)
        return nullptr;
    const cmsHPROFILE from = cms->cmsOpenProfileFromMem(profile.data(), static_cast<cmsUInt32Number>(profile.size()));
    if (!from)
        return nullptr;
    cmsHTRANSFORM transform = nullptr;
    if (cms->cmsGetColorSpace(from) == space) {
        const cmsHPROFILE to = cms->cmsCreate_sRGBProfile();
        transform = cms->cmsCreateTransform(from, fromFormat, to, toFormat, INTENT_PERCEPTUAL, flags);
        cms->cmsCloseProfile(to);
    }
    cms->cmsCloseProfile(from);
    return transform;
}
