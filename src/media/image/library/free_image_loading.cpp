#include "media/image/library/free_image_loading.h"

#include <dlfcn.h>

#include <climits>
#include <cstdint>
#include <memory>
#include <vector>

#include "media/image/image_limits.h"
#include "media/input_file.h"

namespace {

/// A file that counts how often it was asked for more than it had.
struct WatchedFile {
    InputFile file;
    int shortReads = 0;

    static WatchedFile& From(fi_handle handle) { return *static_cast<WatchedFile*>(handle); }

    static unsigned Read(void* buffer, unsigned size, unsigned count, fi_handle handle) {
        const auto got = static_cast<unsigned>(std::fread(buffer, size, count, From(handle).file.get()));
        From(handle).shortReads += size > 0 && got < count;
        return got;
    }
    static int Seek(fi_handle handle, long offset, int origin) {
        return std::fseek(From(handle).file.get(), offset, origin);
    }
    static long Tell(fi_handle handle) { return std::ftell(From(handle).file.get()); }
};

/// These decoders make up what a file lacks, and report success. The Targa one reads ahead once in a sound file.
/// The icon one does so however many pixels its header claims; those of binary PNM and Sun files do so too.
int ShortReadsInWholeFile(FREE_IMAGE_FORMAT format) {
    switch (format) {
        case FIF_BMP:
        case FIF_ICO:
        case FIF_PBM:
        case FIF_PBMRAW:
        case FIF_PGM:
        case FIF_PGMRAW:
        case FIF_PPM:
        case FIF_PPMRAW:
        case FIF_PSD:
        case FIF_RAS: return 0;
        case FIF_TARGA: return 1;
        default: return INT_MAX;
    }
}

FreeImageBitmap Load(FREE_IMAGE_FORMAT format, const char* path, int flags) {
    WatchedFile input{OpenInputFile(path)};
    if (!input.file)
        return nullptr;
    FreeImageIO io{WatchedFile::Read, nullptr, WatchedFile::Seek, WatchedFile::Tell};
    FreeImageBitmap bitmap(FreeImage_LoadFromHandle(format, &io, &input, flags));
    if (!bitmap || !IsLoadableSize(FreeImage_GetWidth(bitmap.get()), FreeImage_GetHeight(bitmap.get())) ||
        input.shortReads > ShortReadsInWholeFile(format))
        return nullptr;
    return bitmap;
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

/// The functions of the libtiff that FreeImage brings, for the pictures FreeImage refuses but libtiff reads, such as
/// 2-bit palette ones, or reads wrongly; none where FreeImage came without it.
struct Libtiff {
    using Open = void* (*)(const char* path, const char* mode);
    using Close = void (*)(void* tiff);
    using GetField = int (*)(void* tiff, uint32_t tag, ...);
    using ReadRgba = int (*)(void* tiff, uint32_t width, uint32_t height, uint32_t* raster, int orientation, int stop);
    using IsTiled = int (*)(void* tiff);

    Open open = Find<Open>("TIFFOpen");
    Close close = Find<Close>("TIFFClose");
    GetField getField = Find<GetField>("TIFFGetFieldDefaulted");
    ReadRgba readRgba = Find<ReadRgba>("TIFFReadRGBAImageOriented");
    IsTiled isTiled = Find<IsTiled>("TIFFIsTiled");

    template <typename Function>
    static Function Find(const char* name) {
        return reinterpret_cast<Function>(dlsym(RTLD_DEFAULT, name));
    }
    bool Found() const { return open && close && getField && readRgba && isTiled; }
};

const Libtiff& TheLibtiff() {
    static const Libtiff libtiff;
    return libtiff;
}

using TiffFile = std::unique_ptr<void, Libtiff::Close>;

/// The file open in libtiff; none where it cannot be, or where FreeImage came without libtiff.
TiffFile OpenWithLibtiff(const char* path) {
    const Libtiff& libtiff = TheLibtiff();
    return libtiff.Found() ? TiffFile(libtiff.open(path, "r"), libtiff.close) : TiffFile(nullptr, nullptr);
}

constexpr uint32_t kWidthTag = 256;
constexpr uint32_t kHeightTag = 257;
constexpr uint32_t kPhotometricTag = 262;
constexpr uint32_t kOrientationTag = 274;
constexpr uint16_t kSeparatedColours = 5;  // CMYK

/// FreeImage reads a CMYK picture stored in tiles without an error, but as clear; libtiff reads it right.
bool FreeImageMisreads(const char* path) {
    const Libtiff& libtiff = TheLibtiff();
    const TiffFile tiff = OpenWithLibtiff(path);
    uint16_t colours = 0;
    return tiff && libtiff.isTiled(tiff.get()) && libtiff.getField(tiff.get(), kPhotometricTag, &colours) &&
           colours == kSeparatedColours;
}

/// The pixels as stored, mirrored and turned by nothing: the program stands them upright as their tag says.
FreeImageBitmap LoadWithLibtiff(const char* path) {
    const Libtiff& libtiff = TheLibtiff();
    const TiffFile tiff = OpenWithLibtiff(path);
    uint32_t width = 0;
    uint32_t height = 0;
    uint16_t orientation = 1;
    if (!tiff || !libtiff.getField(tiff.get(), kWidthTag, &width) ||
        !libtiff.getField(tiff.get(), kHeightTag, &height) ||
        !libtiff.getField(tiff.get(), kOrientationTag, &orientation) || !IsLoadableSize(width, height))
        return nullptr;
    std::vector<uint32_t> raster(size_t{width} * height);
    // Asked for the file's own orientation, libtiff keeps the rows and columns where they are stored.
    if (!libtiff.readRgba(tiff.get(), width, height, raster.data(), orientation, 1))
        return nullptr;
    FreeImageBitmap bitmap(FreeImage_Allocate(int(width), int(height), 32));
    if (!bitmap)
        return nullptr;
    for (uint32_t y = 0; y < height; ++y) {
        auto* row = FreeImage_GetScanLine(bitmap.get(), int(height - 1 - y));
        for (uint32_t x = 0; x < width; ++x) {
            const uint32_t abgr = raster[size_t{y} * width + x];
            uint8_t* pixel = row + size_t{x} * 4;
            pixel[FI_RGBA_RED] = uint8_t(abgr);
            pixel[FI_RGBA_GREEN] = uint8_t(abgr >> 8);
            pixel[FI_RGBA_BLUE] = uint8_t(abgr >> 16);
            pixel[FI_RGBA_ALPHA] = uint8_t(abgr >> 24);
        }
    }
    return bitmap;
}

}  // namespace

FreeImageBitmap LoadFreeImageBitmap(FREE_IMAGE_FORMAT format, const char* path) {
    try {
        if (format == FIF_TIFF && FreeImageMisreads(path))
            return LoadWithLibtiff(path);
        const bool sized = !FreeImage_FIFSupportsNoPixels(format) || Load(format, path, FIF_LOAD_NOPIXELS);
        FreeImageBitmap bitmap = sized ? Load(format, path, format == FIF_JPEG ? JPEG_ACCURATE : 0) : nullptr;
        if (bitmap && format == FIF_BMP)
            MakeOpaqueIfAlphaIsUnused(bitmap.get());
        if (!bitmap && format == FIF_TIFF)
            bitmap = LoadWithLibtiff(path);
        return bitmap;
    } catch (...) {
        return nullptr;
    }
}
