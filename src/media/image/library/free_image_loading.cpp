#include "media/image/library/free_image_loading.h"

#include <dlfcn.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "media/image/image_limits.h"
#include "media/image/library/gif_extent.h"
#include "media/image/library/jpeg_extent.h"
#include "media/image/library/psd_composite_loading.h"
#include "media/image/library/targa_extent.h"
#include "media/image/library/tiff_extent.h"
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

/// Whether libjpeg found the picture's data ending at a marker before the picture did, in the load under way: it makes
/// up the rest of the rows, however many the file claims, and FreeImage reports success, telling only of libjpeg's
/// first warning.
bool gJpegDataEndedAtMarker = false;

void NoteLibraryMessage(FREE_IMAGE_FORMAT format, const char* message) {
    constexpr std::string_view kEndedAtMarker = "premature end of data segment";  // libjpeg's words
    if (format == FIF_JPEG && message && std::string_view(message).find(kEndedAtMarker) != std::string_view::npos)
        gJpegDataEndedAtMarker = true;
}

/// The JPEG decoder makes up the rest of a picture whose data ends early, and reports success. It reads in blocks, so a
/// sound file ends in a short read too, and one that lacks only its end marker in a read of nothing: whether the data
/// ended before the rows was checked before, and is told by its warning here.
bool EndsBeforeItsPicture(FREE_IMAGE_FORMAT format) {
    return format == FIF_JPEG && gJpegDataEndedAtMarker;
}

FreeImageBitmap Load(FREE_IMAGE_FORMAT format, const char* path, int flags) {
    WatchedFile input{OpenInputFile(path)};
    if (!input.file)
        return nullptr;
    FreeImageIO io{WatchedFile::Read, nullptr, WatchedFile::Seek, WatchedFile::Tell};
    gJpegDataEndedAtMarker = false;
    FreeImage_SetOutputMessage(NoteLibraryMessage);
    FreeImageBitmap bitmap(FreeImage_LoadFromHandle(format, &io, &input, flags));
    if (!bitmap || !IsLoadableSize(FreeImage_GetWidth(bitmap.get()), FreeImage_GetHeight(bitmap.get())) ||
        input.shortReads > ShortReadsInWholeFile(format) || EndsBeforeItsPicture(format))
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
    using TileSize = int64_t (*)(void* tiff);
    using ReadTile = int64_t (*)(void* tiff, void* buffer, uint32_t x, uint32_t y, uint32_t z, uint16_t sample);
    using NumberOfTiles = uint32_t (*)(void* tiff);
    using ReadEncodedTile = int64_t (*)(void* tiff, uint32_t tile, void* buffer, int64_t bytes);
    using NumberOfStrips = uint32_t (*)(void* tiff);
    using StripSize = int64_t (*)(void* tiff);

    Open open = Find<Open>("TIFFOpen");
    Close close = Find<Close>("TIFFClose");
    GetField getField = Find<GetField>("TIFFGetFieldDefaulted");
    GetField getStoredField = Find<GetField>("TIFFGetField");
    ReadRgba readRgba = Find<ReadRgba>("TIFFReadRGBAImageOriented");
    IsTiled isTiled = Find<IsTiled>("TIFFIsTiled");
    ScanlineSize scanlineSize = Find<ScanlineSize>("TIFFScanlineSize64");
    ReadScanline readScanline = Find<ReadScanline>("TIFFReadScanline");
    TileSize tileSize = Find<TileSize>("TIFFTileSize64");
    ReadTile readTile = Find<ReadTile>("TIFFReadTile");
    NumberOfTiles numberOfTiles = Find<NumberOfTiles>("TIFFNumberOfTiles");
    ReadEncodedTile readEncodedTile = Find<ReadEncodedTile>("TIFFReadEncodedTile");
    NumberOfStrips numberOfStrips = Find<NumberOfStrips>("TIFFNumberOfStrips");
    StripSize stripSize = Find<StripSize>("TIFFStripSize64");
    ReadEncodedTile readEncodedStrip = Find<ReadEncodedTile>("TIFFReadEncodedStrip");

    template <typename Function>
    static Function Find(const char* name) {
        return reinterpret_cast<Function>(dlsym(RTLD_DEFAULT, name));
    }
    bool Found() const { return open && close && getField && readRgba && isTiled; }
    bool FoundSamples() const {
        return Found() && getStoredField && scanlineSize && readScanline && tileSize && readTile;
    }
    bool FoundParts() const {
        return FoundSamples() && numberOfTiles && readEncodedTile && numberOfStrips && stripSize && readEncodedStrip;
    }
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

constexpr uint32_t kIccProfileTag = 34675;

/// Whether the file carries an ICC profile of inks.
bool HasInkProfile(const Libtiff& libtiff, void* tiff) {
    uint32_t size = 0;
    void* data = nullptr;
    return libtiff.getStoredField(tiff, kIccProfileTag, &size, &data) && data &&
           IsInkProfile(std::span(static_cast<const uint8_t*>(data), size));
}

/// Gives the bitmap that libtiff read the file's ICC profile, as FreeImage gives those it reads.
void KeepProfile(const Libtiff& libtiff, void* tiff, FIBITMAP* bitmap) {
    uint32_t size = 0;
    void* data = nullptr;
    if (libtiff.getStoredField(tiff, kIccProfileTag, &size, &data) && data && size > 0)
        FreeImage_CreateICCProfile(bitmap, data, long{size});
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
    if (libtiff.getStoredField)
        KeepProfile(libtiff, tiff.get(), bitmap.get());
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
constexpr uint32_t kTileWidthTag = 322;
constexpr uint32_t kTileLengthTag = 323;
constexpr uint32_t kInkSetTag = 332;
constexpr uint32_t kExtraSamplesTag = 338;
constexpr uint32_t kSampleFormatTag = 339;
constexpr uint16_t kWhiteIsZero = 0;
constexpr uint16_t kBlackIsZero = 1;
constexpr uint16_t kRedGreenBlue = 2;
constexpr uint16_t kCieLab = 8;
constexpr uint16_t kContiguousSamples = 1;
constexpr uint16_t kSeparateSamples = 2;
/// Each plane of strips is read through a file of its own.
constexpr uint16_t kMostPlanes = 16;
constexpr uint16_t kUnsignedIntegers = 1;
constexpr uint16_t kFloatingPoint = 3;
constexpr uint16_t kCmykInks = 1;
constexpr uint16_t kAssociatedAlpha = 1;
constexpr uint16_t kUnassociatedAlpha = 2;

/// What the colour samples of a pixel stand for.
enum class Colours { Grey, Inks, RedGreenBlue, Lab };

/// How a TIFF picture that FreeImage misreads stores its samples: grey with a second sample, whose alpha it drops at 8
/// bits and whose samples it mixes up into colours at 16, and in tiles mixes up at 8 too; grey with more extra samples,
/// whose alpha it drops, and red, green and blue with alpha and more, whose samples it mixes up; grey of 16 bits with
/// white at 0, which it shows as its negative; inks with alpha, whose alpha it drops at 8 bits (libtiff too, in tiles)
/// and which it does not read at 16, nor libtiff 16-bit inks in tiles; and red, green and blue multiplied by their
/// alpha, which it shows darkened by it; inks with a profile of inks, which it turns without; grey of floating point,
/// which it does not read, or at 64 bits with alpha reads wrongly; red, green and blue of 64-bit floating point, and of
/// 16-bit with alpha, which it does not read; and CIE L*a*b*, which it shows in other colours, and with alpha does not
/// read.
struct StoredLayout {
    Colours colours = Colours::Grey;
    uint16_t bits = 0;
    uint16_t samples = 0;
    bool whiteIsZero = false;
    bool alpha = false;
    bool premultiplied = false;
    bool floating = false;    ///< Samples of 16-, 32- or 64-bit floating point, from 0 to 1.
    bool inkProfile = false;  ///< Inks whose profile the program brings into sRGB.
    bool planes = false;      ///< Each sample in a plane of its own.

    int ColourSamples() const { return colours == Colours::Grey ? 1 : colours == Colours::Inks ? 4 : 3; }
};

/// Whether the first extra sample after the colours is alpha, and multiplied into them; a sample of no stated meaning
/// is no alpha. Those after it, such as the channels Photoshop saves, are not drawn.
void ReadAlpha(const Libtiff& libtiff, void* tiff, StoredLayout& layout) {
    uint16_t extraCount = 0;
    uint16_t* extra = nullptr;
    if (layout.samples > layout.ColourSamples() && libtiff.getField(tiff, kExtraSamplesTag, &extraCount, &extra) &&
        extraCount == layout.samples - layout.ColourSamples()) {
        layout.alpha = extra[0] == kAssociatedAlpha || extra[0] == kUnassociatedAlpha;
        layout.premultiplied = extra[0] == kAssociatedAlpha;
    }
}

bool MisreadByFreeImage(const StoredLayout& layout, bool tiled) {
    if (layout.planes && layout.alpha)
        return true;
    switch (layout.colours) {
        case Colours::Grey:
            return layout.samples >= 2 || (layout.samples == 1 && layout.bits == 16 && layout.whiteIsZero) ||
                   layout.floating;
        case Colours::Inks:
            return (layout.samples >= 5 && layout.alpha) || (layout.bits == 16 && tiled) || layout.inkProfile;
        case Colours::RedGreenBlue:
            return (layout.samples == 4 && layout.premultiplied) || (layout.samples > 4 && layout.alpha) ||
                   (layout.floating && (layout.bits == 64 || (layout.bits == 16 && layout.alpha)));
        case Colours::Lab: return true;
    }
    return false;
}

std::optional<StoredLayout> MisreadLayout(const Libtiff& libtiff, void* tiff) {
    uint16_t photometric = 0;
    uint16_t planar = 0;
    uint16_t format = 0;
    uint16_t inkSet = 0;
    StoredLayout layout;
    if (!libtiff.getStoredField(tiff, kPhotometricTag, &photometric) ||
        !libtiff.getField(tiff, kBitsPerSampleTag, &layout.bits) ||
        !libtiff.getField(tiff, kSamplesPerPixelTag, &layout.samples) ||
        !libtiff.getField(tiff, kPlanarConfigTag, &planar) || !libtiff.getField(tiff, kSampleFormatTag, &format))
        return std::nullopt;
    if (photometric == kWhiteIsZero || photometric == kBlackIsZero)
        layout.colours = Colours::Grey;
    else if (photometric == kSeparatedColours && libtiff.getField(tiff, kInkSetTag, &inkSet) && inkSet == kCmykInks)
        layout.colours = Colours::Inks;
    else if (photometric == kRedGreenBlue)
        layout.colours = Colours::RedGreenBlue;
    else if (photometric == kCieLab)
        layout.colours = Colours::Lab;
    else
        return std::nullopt;
    layout.whiteIsZero = photometric == kWhiteIsZero;
    layout.floating = format == kFloatingPoint && (layout.bits == 16 || layout.bits == 32 || layout.bits == 64) &&
                      (layout.colours == Colours::Grey || layout.colours == Colours::RedGreenBlue);
    layout.inkProfile = layout.colours == Colours::Inks && HasInkProfile(libtiff, tiff);
    ReadAlpha(libtiff, tiff, layout);
    layout.planes = planar == kSeparateSamples;
    const bool whole = layout.bits == 8 || layout.bits == 16 || layout.floating;
    const bool packed = layout.colours == Colours::Grey && (layout.bits == 1 || layout.bits == 2 || layout.bits == 4);
    // Fewer samples than the colours need leave the rows too short for them.
    if (layout.samples < layout.ColourSamples() || !MisreadByFreeImage(layout, libtiff.isTiled(tiff)) ||
        !(whole || packed) ||
        (planar != kContiguousSamples && !(layout.planes && layout.alpha && whole && layout.samples <= kMostPlanes)) ||
        (format != kUnsignedIntegers && !layout.floating))
        return std::nullopt;
    return layout;
}

/// A 16-bit floating-point number: a sign, five bits of exponent and ten of fraction.
float HalfToFloat(uint16_t half) {
    const int exponent = (half >> 10) & 0x1f;
    const int fraction = half & 0x3ff;
    const float magnitude = exponent == 0    ? std::ldexp(float(fraction), -24)
                            : exponent == 31 ? (fraction ? NAN : INFINITY)
                                             : std::ldexp(float(fraction | 0x400), exponent - 25);
    return half & 0x8000 ? -magnitude : magnitude;
}

/// One sample of a row, cut to 8 bits as FreeImage's deeper pictures are, or widened to 8 from fewer packed into bytes
/// from the highest bit down; one of floating point is rounded from its place between 0 and 1.
uint8_t StoredSample(const uint8_t* row, size_t index, uint16_t bits, bool floating) {
    if (floating) {
        float sample = 0;
        if (bits == 64) {
            double wide = 0;
            std::memcpy(&wide, row + 8 * index, sizeof wide);
            sample = float(std::clamp(wide, -1.0, 2.0));  // NaN stays NaN
        } else if (bits == 32) {
            std::memcpy(&sample, row + 4 * index, sizeof sample);
        } else {
            uint16_t half = 0;
            std::memcpy(&half, row + 2 * index, sizeof half);
            sample = HalfToFloat(half);
        }
        return uint8_t(std::lround(std::clamp(std::isnan(sample) ? 0.0f : sample, 0.0f, 1.0f) * 255));
    }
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

/// What is left of 255 after two inks, each taking its share of what the other leaves.
uint8_t InkLeft(int ink, int black) {
    return uint8_t(((255 - ink) * (255 - black) + 127) / 255);
}

/// The sRGB value, from 0 to 1, of light from 0 to 1.
double EncodeSrgb(double light) {
    light = std::clamp(light, 0.0, 1.0);
    return light <= 0.0031308 ? 12.92 * light : 1.055 * std::pow(light, 1 / 2.4) - 0.055;
}

/// A colour stored as CIE L*a*b*, lightness from 0 to the largest sample and a*, b* signed, in sRGB, taking D65 as the
/// white, as other readers do.
void LabToSrgb(const uint8_t* samples, size_t first, uint16_t bits, uint8_t* pixel) {
    double lightness = 0;
    double a = 0;
    double b = 0;
    if (bits == 8) {
        lightness = samples[first] * 100.0 / 255;
        a = int8_t(samples[first + 1]);
        b = int8_t(samples[first + 2]);
    } else {
        uint16_t stored[3];
        std::memcpy(stored, samples + 2 * first, sizeof stored);  // In the machine's order.
        lightness = stored[0] * 100.0 / 65535;
        a = int16_t(stored[1]) / 256.0;
        b = int16_t(stored[2]) / 256.0;
    }
    constexpr double kEpsilon = 216.0 / 24389;
    constexpr double kKappa = 24389.0 / 27;
    const auto fromF = [&](double f) { return f * f * f > kEpsilon ? f * f * f : (116 * f - 16) / kKappa; };
    const double fy = (lightness + 16) / 116;
    const double x = 0.950456 * fromF(fy + a / 500);
    const double y = lightness > kKappa * kEpsilon ? fy * fy * fy : lightness / kKappa;
    const double z = 1.088754 * fromF(fy - b / 200);
    const double rgb[3] = {3.2404542 * x - 1.5371385 * y - 0.4985314 * z,
                           -0.9692660 * x + 1.8760108 * y + 0.0415560 * z,
                           0.0556434 * x - 0.2040259 * y + 1.0572252 * z};
    const int at[3] = {FI_RGBA_RED, FI_RGBA_GREEN, FI_RGBA_BLUE};
    for (int i = 0; i < 3; ++i)
        pixel[at[i]] = uint8_t(std::lround(EncodeSrgb(rgb[i]) * 255));
}

/// `inks`: null, or room for the row's inks.
void ConvertStoredRow(const uint8_t* samples, const StoredLayout& layout, uint32_t width, uint8_t* pixels,
                      uint8_t* inks) {
    const int colours = layout.ColourSamples();
    for (uint32_t x = 0; x < width; ++x, pixels += 4) {
        const size_t first = size_t{x} * layout.samples;
        int value[4] = {};
        for (int i = 0; i < colours; ++i)
            value[i] = StoredSample(samples, first + i, layout.bits, layout.floating);
        const int alpha = layout.alpha ? StoredSample(samples, first + colours, layout.bits, layout.floating) : 255;
        if (layout.whiteIsZero)
            value[0] = 255 - value[0];
        if (layout.premultiplied && layout.colours != Colours::Lab) {
            for (int i = 0; i < colours; ++i)
                value[i] = alpha == 0 ? 0 : std::min(255, (value[i] * 255 + alpha / 2) / alpha);
        }
        if (layout.colours == Colours::Lab) {
            LabToSrgb(samples, first, layout.bits, pixels);
        } else if (layout.colours == Colours::Grey) {
            pixels[FI_RGBA_RED] = pixels[FI_RGBA_GREEN] = pixels[FI_RGBA_BLUE] = uint8_t(value[0]);
        } else if (layout.colours == Colours::Inks) {
            pixels[FI_RGBA_RED] = InkLeft(value[0], value[3]);
            pixels[FI_RGBA_GREEN] = InkLeft(value[1], value[3]);
            pixels[FI_RGBA_BLUE] = InkLeft(value[2], value[3]);
            for (int i = 0; inks && i < 4; ++i)
                *inks++ = uint8_t(value[i]);
        } else {
            pixels[FI_RGBA_RED] = uint8_t(value[0]);
            pixels[FI_RGBA_GREEN] = uint8_t(value[1]);
            pixels[FI_RGBA_BLUE] = uint8_t(value[2]);
        }
        pixels[FI_RGBA_ALPHA] = uint8_t(alpha);
    }
}

/// Hands out the rows of samples of a picture, top row first and each pixel's samples together, whether it is stored
/// in strips or in tiles, and with its samples together or each in a plane of its own.
class StoredRows {
public:
    StoredRows(const Libtiff& libtiff, const char* path, void* tiff, uint32_t width, uint32_t height,
               const StoredLayout& layout)
        : fLibtiff(libtiff), fTiff(tiff), fHeight(height) {
        fTiled = libtiff.isTiled(tiff);
        const bool planes = layout.planes;
        // In planes, a row of one plane; each of its samples is a whole number of bytes.
        const int64_t storedRowBytes = libtiff.scanlineSize(tiff);
        if (storedRowBytes <= 0 || (planes && (layout.bits % 8 != 0 || layout.samples < 2)))
            return;
        fPlanes = planes ? layout.samples : 1;
        fSampleBytes = planes ? layout.bits / 8 : 0;
        fStoredRowBytes = size_t(storedRowBytes);
        fRowBytes = fStoredRowBytes * fPlanes;
        if (planes && fStoredRowBytes != size_t{width} * fSampleBytes)
            return;
        if (!fTiled) {
            // Each plane's rows are strips of their own, which libtiff decodes again from their start when a row is
            // asked for out of turn: each plane is read in turn through a file of its own.
            for (uint16_t plane = 1; plane < fPlanes; ++plane) {
                fPlaneFiles.push_back(OpenWithLibtiff(path));
                if (!fPlaneFiles.back())
                    return;
            }
            fStored.resize(fStoredRowBytes);
            fRows.resize(fRowBytes);
            return;
        }
        const int64_t tileBytes = libtiff.tileSize(tiff);
        if (!libtiff.getStoredField(tiff, kTileWidthTag, &fTileWidth) ||
            !libtiff.getStoredField(tiff, kTileLengthTag, &fTileLength) || fTileWidth == 0 || fTileLength == 0 ||
            tileBytes <= 0 || fStoredRowBytes % width != 0)
            return;
        fPixelBytes = fStoredRowBytes / width;
        fTileBytes = size_t(tileBytes);
        if (fTileBytes < size_t{fTileWidth} * fTileLength * fPixelBytes)
            return;
        fStored.resize(fTileBytes);
        // A tile may be longer than the whole picture.
        fRows.resize(fRowBytes * std::min(fTileLength, height));
    }

    /// At least `RowBytes()` bytes; null when the row does not read.
    const uint8_t* Row(uint32_t y) {
        if (fRows.empty())
            return nullptr;
        if (!fTiled && fPlanes == 1)
            return fLibtiff.readScanline(fTiff, fRows.data(), y, 0) < 0 ? nullptr : fRows.data();
        if (!fTiled)
            return ReadPlaneRows(y) ? fRows.data() : nullptr;
        if (y % fTileLength == 0 && !ReadTileBand(y))
            return nullptr;
        return fRows.data() + size_t(y % fTileLength) * fRowBytes;
    }

    size_t RowBytes() const { return fRowBytes; }

private:
    /// Copies `count` pixels of one plane's samples, or of all of them where they are stored together, into rows of
    /// all samples from the pixel `x` on.
    void Place(const uint8_t* stored, uint16_t plane, size_t count, uint8_t* row, size_t x) const {
        if (fPlanes == 1) {
            std::memcpy(row + x * fPixelBytes, stored, count * fPixelBytes);
            return;
        }
        const size_t pixelBytes = size_t{fSampleBytes} * fPlanes;
        for (size_t i = 0; i < count; ++i)
            std::memcpy(row + (x + i) * pixelBytes + size_t{plane} * fSampleBytes, stored + i * fSampleBytes,
                        fSampleBytes);
    }

    /// The row `y` of every plane.
    bool ReadPlaneRows(uint32_t y) {
        const size_t width = fStoredRowBytes / fSampleBytes;
        for (uint16_t plane = 0; plane < fPlanes; ++plane) {
            void* file = plane == 0 ? fTiff : fPlaneFiles[plane - 1].get();
            if (fLibtiff.readScanline(file, fStored.data(), y, plane) < 0)
                return false;
            Place(fStored.data(), plane, width, fRows.data(), 0);
        }
        return true;
    }

    /// The rows from `top` on that one row of tiles holds, copied side by side.
    bool ReadTileBand(uint32_t top) {
        const uint32_t rows = std::min(fTileLength, fHeight - top);
        const size_t width = fStoredRowBytes / fPixelBytes;
        for (size_t left = 0; left < width; left += fTileWidth) {
            const size_t across = std::min(size_t{fTileWidth}, width - left);
            for (uint16_t plane = 0; plane < fPlanes; ++plane) {
                if (fLibtiff.readTile(fTiff, fStored.data(), uint32_t(left), top, 0, plane) < 0)
                    return false;
                for (uint32_t row = 0; row < rows; ++row)
                    Place(fStored.data() + size_t{row} * fTileWidth * fPixelBytes, plane, across,
                          fRows.data() + row * fRowBytes, left);
            }
        }
        return true;
    }

    const Libtiff& fLibtiff;
    void* fTiff;
    uint32_t fHeight;
    bool fTiled = false;
    uint16_t fPlanes = 1;
    uint16_t fSampleBytes = 0;   ///< Of one sample, in planes.
    size_t fStoredRowBytes = 0;  ///< Of a row as stored: of one plane, in planes.
    size_t fRowBytes = 0;        ///< Of a row of all samples.
    size_t fPixelBytes = 0;      ///< Of a pixel in a tile: of one sample, in planes.
    uint32_t fTileWidth = 0;
    uint32_t fTileLength = 0;
    size_t fTileBytes = 0;
    std::vector<TiffFile> fPlaneFiles;  ///< The file again for each plane after the first, of strips.
    std::vector<uint8_t> fStored;       ///< One tile, or one row of a plane.
    std::vector<uint8_t> fRows;         ///< One row of samples, or one row of tiles' worth.
};

constexpr uint32_t kCompressionTag = 259;
constexpr uint16_t kNoCompression = 1;

/// How the rows of a picture come out of libtiff's reader of whole pictures, through which FreeImage reads those of CIE
/// L*a*b*: mirrored and turned by the file's orientation as far as that takes no swap of width and height (5 to 8 as
/// 1 to 4), unless they are uncompressed in tiles. The program stands such a picture upright from there, so one read
/// here comes out the same.
struct LibraryFlips {
    bool columns = false;
    bool rows = false;
};

LibraryFlips FlipsOfLibrary(const Libtiff& libtiff, void* tiff, const StoredLayout& layout) {
    uint16_t orientation = 1;
    uint16_t compression = kNoCompression;
    if (layout.colours != Colours::Lab || !libtiff.getField(tiff, kOrientationTag, &orientation) ||
        !libtiff.getField(tiff, kCompressionTag, &compression) ||
        (libtiff.isTiled(tiff) && compression == kNoCompression) || orientation < 1 || orientation > 8)
        return {};
    constexpr int kAcross = 4;
    const int standing = orientation > kAcross ? orientation - kAcross : orientation;
    return {standing == 2 || standing == 3, standing == 3 || standing == 4};
}

/// Room for the pixels of a picture larger than this is made only once its rows are known to decode, where it is much
/// larger than its file: a file of a few hundred bytes may claim a picture of a gigabyte, that it cannot hold.
constexpr uint64_t kPixelBytesTrustedUnread = uint64_t{32} << 20;
/// How many times its file's size a picture's 32-bit pixels may be before its rows are first decoded as a check; well
/// above what photographs and scans come to, which are never decoded twice.
constexpr uint64_t kPlainGrowth = 16;
/// A tile or a row larger than this is none that a writer makes; it is left unchecked, as it cannot be checked in less.
constexpr int64_t kLargestCheckedPart = int64_t{64} << 20;

/// Whether every part of the picture, its tiles or its strips, decodes, one at a time, as the readers of whole pictures
/// read them.
bool EveryPartDecodes(void* tiff, int64_t partBytes, uint32_t parts, Libtiff::ReadEncodedTile readPart) {
    if (partBytes <= 0)
        return false;
    std::vector<uint8_t> part(size_t(partBytes), 0);
    for (uint32_t i = 0; i < parts; ++i) {
        if (readPart(tiff, i, part.data(), partBytes) < 0)
            return false;
    }
    return true;
}

/// Whether every row of every plane of a picture in strips decodes, one at a time and in order, as codecs read them.
bool EveryRowDecodes(const Libtiff& libtiff, void* tiff, uint32_t height) {
    uint16_t planar = kContiguousSamples;
    uint16_t samples = 1;
    const int64_t rowBytes = libtiff.scanlineSize(tiff);
    if (rowBytes <= 0 || !libtiff.getField(tiff, kPlanarConfigTag, &planar) ||
        !libtiff.getField(tiff, kSamplesPerPixelTag, &samples))
        return false;
    if (rowBytes > kLargestCheckedPart)
        return true;
    std::vector<uint8_t> row(size_t(rowBytes), 0);
    const uint16_t planes = planar == kContiguousSamples ? 1 : samples;
    for (uint16_t plane = 0; plane < planes; ++plane) {
        for (uint32_t y = 0; y < height; ++y) {
            if (libtiff.readScanline(tiff, row.data(), y, plane) < 0)
                return false;
        }
    }
    return true;
}

/// A strip too large to be read whole, such as the one strip of a whole picture, is read by its rows.
bool EveryStripDecodes(const Libtiff& libtiff, void* tiff, uint32_t height) {
    const int64_t stripBytes = libtiff.stripSize(tiff);
    if (stripBytes > kLargestCheckedPart)
        return EveryRowDecodes(libtiff, tiff, height);
    return EveryPartDecodes(tiff, stripBytes, libtiff.numberOfStrips(tiff), libtiff.readEncodedStrip);
}

bool EveryTileDecodes(const Libtiff& libtiff, void* tiff) {
    const int64_t tileBytes = libtiff.tileSize(tiff);
    if (tileBytes > kLargestCheckedPart)
        return true;
    return EveryPartDecodes(tiff, tileBytes, libtiff.numberOfTiles(tiff), libtiff.readEncodedTile);
}

/// The size of the file, in bytes; 0 when it cannot be found.
uint64_t FileBytes(const char* path) {
    const InputFile file = OpenInputFile(path);
    if (!file || std::fseek(file.get(), 0, SEEK_END) != 0)
        return 0;
    return uint64_t(std::max(0L, std::ftell(file.get())));
}

}  // namespace

bool TiffClaimsMoreThanItHolds(const char* path) {
    const Libtiff& libtiff = TheLibtiff();
    if (!libtiff.FoundParts())
        return false;
    const TiffFile tiff = OpenWithLibtiff(path);
    uint32_t width = 0;
    uint32_t height = 0;
    // A picture too large to load is refused by every reader without room made for it.
    if (!tiff || !libtiff.getField(tiff.get(), kWidthTag, &width) ||
        !libtiff.getField(tiff.get(), kHeightTag, &height) || !IsLoadableSize(width, height))
        return false;
    const uint64_t pixelBytes = uint64_t{width} * height * 4;
    if (pixelBytes <= kPixelBytesTrustedUnread || pixelBytes / kPlainGrowth <= FileBytes(path))
        return false;
    return libtiff.isTiled(tiff.get()) ? !EveryTileDecodes(libtiff, tiff.get())
                                       : !EveryStripDecodes(libtiff, tiff.get(), height);
}

std::optional<FreeImageBitmap> LoadTiffSamples(const char* path, InkPlane* inks) {
    const Libtiff& libtiff = TheLibtiff();
    if (!libtiff.FoundSamples())
        return std::nullopt;
    const TiffFile tiff = OpenWithLibtiff(path);
    const std::optional<StoredLayout> layout = tiff ? MisreadLayout(libtiff, tiff.get()) : std::nullopt;
    if (!layout)
        return std::nullopt;
    uint32_t width = 0;
    uint32_t height = 0;
    if (!libtiff.getField(tiff.get(), kWidthTag, &width) || !libtiff.getField(tiff.get(), kHeightTag, &height) ||
        !IsLoadableSize(width, height))
        return FreeImageBitmap();
    StoredRows rows(libtiff, path, tiff.get(), width, height, *layout);
    if (rows.RowBytes() < (size_t{width} * layout->samples * layout->bits + 7) / 8)
        return FreeImageBitmap();
    FreeImageBitmap bitmap(FreeImage_Allocate(int(width), int(height), 32));
    if (!bitmap)
        return FreeImageBitmap();
    KeepProfile(libtiff, tiff.get(), bitmap.get());
    const bool keepInks = inks && layout->inkProfile;
    if (keepInks)
        inks->resize(size_t{width} * height * 4);
    const LibraryFlips flips = FlipsOfLibrary(libtiff, tiff.get(), *layout);
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* samples = rows.Row(y);
        if (!samples)
            return FreeImageBitmap();
        // FreeImage keeps its rows from the bottom up.
        uint8_t* pixels = FreeImage_GetScanLine(bitmap.get(), int(flips.rows ? y : height - 1 - y));
        ConvertStoredRow(samples, *layout, width, pixels, keepInks ? inks->data() + size_t{y} * width * 4 : nullptr);
        if (flips.columns) {
            const auto row = reinterpret_cast<uint32_t*>(pixels);
            std::reverse(row, row + width);
        }
    }
    return bitmap;
}

void SilenceLibtiff() {
    using SetHandler = void* (*)(void* handler);
    for (const char* name : {"TIFFSetErrorHandler", "TIFFSetWarningHandler"}) {
        if (const auto setHandler = reinterpret_cast<SetHandler>(dlsym(RTLD_DEFAULT, name)))
            setHandler(nullptr);
    }
}

FreeImageBitmap LoadFreeImageBitmap(FREE_IMAGE_FORMAT format, const char* path, InkPlane* inks) {
    try {
        if (format == FIF_TIFF) {
            if (TiffEndsBeforeItsPicture(path) || TiffClaimsMoreThanItHolds(path))
                return nullptr;
            if (std::optional<FreeImageBitmap> stored = LoadTiffSamples(path, inks))
                return std::move(*stored);
            if (FreeImageMisreads(path))
                return LoadWithLibtiff(path);
        }
        if ((format == FIF_TARGA && TargaEndsBeforeItsPicture(path)) ||
            (format == FIF_GIF && GifClaimsMoreThanItHolds(path)) ||
            (format == FIF_JPEG && (JpegClaimsMoreThanItHolds(path) || JpegEndsBeforeItsRows(path))))
            return nullptr;
        if (format == FIF_PSD) {
            if (std::optional<FreeImageBitmap> composite = LoadPsdComposite(path, inks))
                return std::move(*composite);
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
