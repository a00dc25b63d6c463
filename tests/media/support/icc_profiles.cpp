/*
 * Makes three colour profiles with lcms2 and saves each to the path given. The CMYK profile is a
 * table: the library calls SampleInks for every grid point, and the transform from sRGB to Lab
 * reaches it through the untyped argument. The two RGB profiles need no table, only the library's
 * constructors and, for the linear one, a tone curve.
 */
#include "tests/media/support/icc_profiles.h"

#include <lcms2.h>

#include <cmath>

namespace {

// Counted along each ink, so the table for four inks has 9 * 9 * 9 * 9 = 6561 points.
constexpr int kGridPoints = 9;

/// Ink fractions to sRGB: each ink takes away less than its share, and black a little less again.
int SampleInks(const cmsUInt16Number in[], cmsUInt16Number out[], void* toLab) {
    double rgb[3];
    const double black = in[3] / 65535.0;
    // Cyan takes from red, magenta from green and yellow from blue. Without ink the result is 1,
    // 0.95, 0.95, a slightly warm paper; full cyan alone leaves red at 0.1 to the power of 0.8,
    // about 0.16.
    for (int i = 0; i < 3; ++i)
        rgb[i] = std::pow((1 - 0.9 * in[i] / 65535.0) * (1 - 0.85 * black), 0.8) * (i == 0 ? 1 : 0.95);
    cmsCIELab lab;
    cmsDoTransform(static_cast<cmsHTRANSFORM>(toLab), rgb, &lab, 1);
    cmsFloat2LabEncoded(out, &lab);
    // A zero here would stop the sampling.
    return 1;
}

}  // namespace

std::string WriteCmykProfile(const std::string& path) {
    const cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    const cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    // The formats are doubles to match SampleInks, which hands in RGB from 0 to 1 and receives a
    // cmsCIELab.
    const cmsHTRANSFORM toLab = cmsCreateTransform(srgb, TYPE_RGB_DBL, lab, TYPE_Lab_DBL, INTENT_PERCEPTUAL, 0);

    const cmsHPROFILE profile = cmsCreateProfilePlaceholder(nullptr);
    cmsSetProfileVersion(profile, 2.1);
    cmsSetDeviceClass(profile, cmsSigOutputClass);
    cmsSetColorSpace(profile, cmsSigCmykData);
    cmsSetPCS(profile, cmsSigLabData);
    cmsPipeline* lut = cmsPipelineAlloc(nullptr, 4, 3);
    cmsStage* grid = cmsStageAllocCLut16bit(nullptr, kGridPoints, 4, 3, nullptr);
    cmsStageSampleCLut16bit(grid, SampleInks, toLab, 0);
    // From here on the pipeline owns the stage, so freeing lut frees grid as well.
    cmsPipelineInsertStage(lut, cmsAT_BEGIN, grid);
    // The profile keeps a copy of what is written to a tag, so lut, and name below, still have to
    // be freed here.
    cmsWriteTag(profile, cmsSigAToB0Tag, lut);
    cmsMLU* name = cmsMLUalloc(nullptr, 1);
    cmsMLUsetASCII(name, "en", "US", "Test press");
    cmsWriteTag(profile, cmsSigProfileDescriptionTag, name);
    cmsWriteTag(profile, cmsSigMediaWhitePointTag, cmsD50_XYZ());
    cmsSaveProfileToFile(profile, path.c_str());

    cmsMLUfree(name);
    cmsPipelineFree(lut);
    cmsCloseProfile(profile);
    cmsDeleteTransform(toLab);
    cmsCloseProfile(lab);
    cmsCloseProfile(srgb);
    return path;
}

std::string WriteSrgbProfile(const std::string& path) {
    const cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsSaveProfileToFile(srgb, path.c_str());
    cmsCloseProfile(srgb);
    return path;
}

std::string WriteLinearRgbProfile(const std::string& path) {
    const cmsCIExyY white = {0.3127, 0.3290, 1.0};
    const cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1.0}, {0.30, 0.60, 1.0}, {0.15, 0.06, 1.0}};
    // A gamma of 1 is a straight line: half the value means half the light.
    cmsToneCurve* linear = cmsBuildGamma(nullptr, 1.0);
    // All three channels share one curve, which is why it is freed only once.
    cmsToneCurve* curves[] = {linear, linear, linear};
    const cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsSaveProfileToFile(profile, path.c_str());
    cmsCloseProfile(profile);
    cmsFreeToneCurve(linear);
    return path;
}
