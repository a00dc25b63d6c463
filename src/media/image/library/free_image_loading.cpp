#include "media/image/library/free_image_loading.h"

#include <dlfcn.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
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
    using ScanlineSize = int64_t (*)(void* tiff);
    using ReadScanline = int (*)(void* tiff, void* buffer, uint32_t row, uint16_t sample);

    Open open = Find<Open>("TIFFOpen");
    Close close = Find<Close>("TIFFClose");
    GetField getField = Find<GetField>("TIFFGetFieldDefaulted");
    GetField getStoredField = Find<GetField>("TIFFGetField");
    ReadRgba readRgba = Find<ReadRgba>("TIFFReadRGBAImageOriented");
    IsTiled isTiled = Find<IsTiled>("TIFFIsTiled");
    ScanlineSize scanlineSize = Find<ScanlineSize>("TIFFScanlineSize64");
    ReadScanline readScanline = Find<ReadScanline>("TIFFReadScanline");

    template <typename Function>
    static Function Find(const char* name) {
        return reinterpret_cast<Function>(dlsym(RTLD_DEFAULT, name));
    }
    bool Found() const { return open && close && getField && readRgba && isTiled; }
    bool FoundScanlines() const { return Found() && getStoredField && scanlineSize && readScanline; }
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

constexpr uint32_t kBitsPerSampleTag = 258;
constexpr uint32_t kSamplesPerPixelTag = 277;
constexpr uint32_t kPlanarConfigTag = 284;
constexpr uint32_t kExtraSamplesTag = 338;
constexpr uint32_t kSampleFormatTag = 339;
constexpr uint16_t kWhiteIsZero = 0;
constexpr uint16_t kBlackIsZero = 1;
constexpr uint16_t kContiguousSamples = 1;
constexpr uint16_t kUnsignedIntegers = 1;
constexpr uint16_t kAssociatedAlpha = 1;
constexpr uint16_t kUnassociatedAlpha = 2;

/// How a grey TIFF picture that FreeImage misreads stores its samples: one with a second sample, whose alpha it drops
/// at 8 bits and whose samples it mixes up into colours at 16, or one of 16 bits with white at 0, which it shows as
/// its negative.
struct GreyLayout {
    uint16_t bits = 0;
    uint16_t samples = 0;
    bool whiteIsZero = false;
    bool alpha = false;
    bool premultiplied = false;
};

std::optional<GreyLayout> MisreadGreyLayout(const Libtiff& libtiff, void* tiff) {
    uint16_t photometric = 0;
    uint16_t planar = 0;
    uint16_t format = 0;
    uint16_t extraCount = 0;
    uint16_t* extra = nullptr;
    GreyLayout layout;
    if (!libtiff.getStoredField(tiff, kPhotometricTag, &photometric) ||
        (photometric != kWhiteIsZero && photometric != kBlackIsZero) ||
        !libtiff.getField(tiff, kBitsPerSampleTag, &layout.bits) ||
        !libtiff.getField(tiff, kSamplesPerPixelTag, &layout.samples) ||
        !libtiff.getField(tiff, kPlanarConfigTag, &planar) || !libtiff.getField(tiff, kSampleFormatTag, &format))
        return std::nullopt;
    layout.whiteIsZero = photometric == kWhiteIsZero;
    const bool misread = layout.samples == 2 || (layout.samples == 1 && layout.bits == 16 && layout.whiteIsZero);
    const bool whole = layout.bits == 8 || layout.bits == 16;
    const bool packed = layout.bits == 1 || layout.bits == 2 || layout.bits == 4;
    if (!misread || !(whole || packed) || planar != kContiguousSamples || format != kUnsignedIntegers ||
        libtiff.isTiled(tiff))
        return std::nullopt;
    // A second sample of no stated meaning is no alpha.
    if (layout.samples == 2 && libtiff.getField(tiff, kExtraSamplesTag, &extraCount, &extra) && extraCount == 1) {
        layout.alpha = extra[0] == kAssociatedAlpha || extra[0] == kUnassociatedAlpha;
        layout.premultiplied = extra[0] == kAssociatedAlpha;
    }
    return layout;
}

/// One sample of a row, cut to 8 bits as FreeImage's deeper pictures are, or widened to 8 from fewer packed into bytes
/// from the highest bit down.
uint8_t GreySample(const uint8_t* row, size_t index, uint16_t bits) {
    if (bits == 8)
        return row[index];
    if (bits < 8) {
        const size_t bit = index * bits;
        const int highest = (1 << bits) - 1;
        const int sample = (row[bit / 8] >> (8 - bits - bit % 8)) & highest;
        return uint8_t(sample * 255 / highest);
    }
    uint16_t sample = 0;
    std::memcpy(&sample, row + 2 * index, sizeof sample);  // libtiff gives the samples in the machine's order
    return uint8_t(sample >> 8);
}

void ConvertGreyRow(const uint8_t* samples, const GreyLayout& layout, uint32_t width, uint8_t* pixels) {
    for (uint32_t x = 0; x < width; ++x, pixels += 4) {
        int grey = GreySample(samples, size_t{x} * layout.samples, layout.bits);
        const int alpha = layout.alpha ? GreySample(samples, size_t{x} * layout.samples + 1, layout.bits) : 255;
        if (layout.whiteIsZero)
            grey = 255 - grey;
        if (layout.premultiplied)
            grey = alpha == 0 ? 0 : std::min(255, (grey * 255 + alpha / 2) / alpha);
        pixels[FI_RGBA_RED] = pixels[FI_RGBA_GREEN] = pixels[FI_RGBA_BLUE] = uint8_t(grey);
        pixels[FI_RGBA_ALPHA] = uint8_t(alpha);
    }
}

/// Nothing when the file is no grey picture that FreeImage misreads; a null bitmap when it is one that does not read.
/// The rows are as stored: the program stands them upright as their tag says.
std::optional<FreeImageBitmap> LoadMisreadGreyWithLibtiff(const char* path) {
    const Libtiff& libtiff = TheLibtiff();
    if (!libtiff.FoundScanlines())
        return std::nullopt;
    const TiffFile tiff = OpenWithLibtiff(path);
    const std::optional<GreyLayout> layout = tiff ? MisreadGreyLayout(libtiff, tiff.get()) : std::nullopt;
    if (!layout)
        return std::nullopt;
    uint32_t width = 0;
    uint32_t height = 0;
    if (!libtiff.getField(tiff.get(), kWidthTag, &width) || !libtiff.getField(tiff.get(), kHeightTag, &height) ||
        !IsLoadableSize(width, height))
        return FreeImageBitmap();
    const int64_t rowBytes = libtiff.scanlineSize(tiff.get());
    if (rowBytes < (int64_t{width} * layout->samples * layout->bits + 7) / 8)
        return FreeImageBitmap();
    std::vector<uint8_t> samples(static_cast<size_t>(rowBytes));
    FreeImageBitmap bitmap(FreeImage_Allocate(int(width), int(height), 32));
    if (!bitmap)
        return FreeImageBitmap();
    for (uint32_t y = 0; y < height; ++y) {
        if (libtiff.readScanline(tiff.get(), samples.data(), y, 0) < 0)
            return FreeImageBitmap();
        ConvertGreyRow(samples.data(), *layout, width, FreeImage_GetScanLine(bitmap.get(), int(height - 1 - y)));
    }
    return bitmap;
}

}  // namespace

FreeImageBitmap LoadFreeImageBitmap(FREE_IMAGE_FORMAT format, const char* path) {
    try {
        if (format == FIF_TIFF) {
            if (FreeImageMisreads(path))
                return LoadWithLibtiff(path);
            if (std::optional<FreeImageBitmap> grey = LoadMisreadGreyWithLibtiff(path))
                return std::move(*grey);
        }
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
