#include "media/image/library/ov_free_image_format.h"

#include <string>

#include "media/image/image_limits.h"
#include "media/image/library/ov_free_image.h"

namespace {

constexpr double kToneMapGamma = 2.2;
constexpr double kToneMapExposure = 0;

bool HasLoadableSize(const FreeImageBitmap& bitmap) {
    return bitmap && IsLoadableSize(FreeImage_GetWidth(bitmap.get()), FreeImage_GetHeight(bitmap.get()));
}

FreeImageBitmap LoadBitmap(FREE_IMAGE_FORMAT format, const char* path) {
    try {
        if (FreeImage_FIFSupportsNoPixels(format) &&
            !HasLoadableSize(FreeImageBitmap(FreeImage_Load(format, path, FIF_LOAD_NOPIXELS))))
            return nullptr;
        FreeImageBitmap bitmap(FreeImage_Load(format, path, format == FIF_JPEG ? JPEG_ACCURATE : 0));
        return HasLoadableSize(bitmap) ? std::move(bitmap) : nullptr;
    } catch (...) {
        return nullptr;
    }
}

/// Null for pixels that cannot be converted.
std::unique_ptr<OvImage> ToImage(FreeImageBitmap bitmap) {
    if (!bitmap)
        return nullptr;
    auto image = std::make_unique<OvIFreeImage>(std::move(bitmap));
    return image->ScanLine32(0) ? std::move(image) : nullptr;
}

/// Most 32-bit BMP files leave their fourth byte at 0, and do not mean to be invisible.
void MakeOpaqueIfAlphaIsUnused(FIBITMAP* bitmap) {
    if (FreeImage_GetBPP(bitmap) != 32)
        return;
    uint8_t* bytes = FreeImage_GetBits(bitmap);
    const size_t size = size_t{FreeImage_GetPitch(bitmap)} * FreeImage_GetHeight(bitmap);
    for (size_t i = FI_RGBA_ALPHA; i < size; i += 4) {
        if (bytes[i] != 0)
            return;
    }
    for (size_t i = FI_RGBA_ALPHA; i < size; i += 4)
        bytes[i] = 255;
}

class OvIFreeImageSource : public OvImageSource {
public:
    OvIFreeImageSource(const char* path, FREE_IMAGE_FORMAT format) : fPath(path), fFormat(format) {}

    std::unique_ptr<OvImage> Image(unsigned) override {
        FreeImageBitmap bitmap = LoadBitmap(fFormat, fPath.c_str());
        if (bitmap && fFormat == FIF_BMP)
            MakeOpaqueIfAlphaIsUnused(bitmap.get());
        return ToImage(std::move(bitmap));
    }

private:
    std::string fPath;
    FREE_IMAGE_FORMAT fFormat;
};

}  // namespace

OvIFreeImageFormat::OvIFreeImageFormat() {
    FreeImage_Initialise();
}

OvIFreeImageFormat::~OvIFreeImageFormat() {
    FreeImage_DeInitialise();
}

std::unique_ptr<OvImageSource> OvIFreeImageFormat::SourceFromFile(const char* path) const {
    const FREE_IMAGE_FORMAT format = FreeImage_GetFileType(path);
    if (format == FIF_UNKNOWN || format == FIF_EXR)
        return nullptr;
    return std::make_unique<OvIFreeImageSource>(path, format);
}

std::unique_ptr<OvImage> OvIFreeImageFormat::LoadToneMapped(const char* path) {
    const FREE_IMAGE_FORMAT format = FreeImage_GetFileType(path);
    FreeImageBitmap bitmap = format == FIF_UNKNOWN ? nullptr : LoadBitmap(format, path);
    if (bitmap && FreeImage_GetBPP(bitmap.get()) > 32)
        bitmap.reset(FreeImage_TmoDrago03(bitmap.get(), kToneMapGamma, kToneMapExposure));
    return ToImage(std::move(bitmap));
}
