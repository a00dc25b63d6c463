#include "media/image/library/psd_composite_loading.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <string>
#include <string_view>
#include <vector>

#include "media/image/image_limits.h"
#include "media/image/psd/pack_bits.h"
#include "media/image/psd/psd_format.h"
#include "media/input_file.h"

namespace {

enum PsdMode { kGreyMode = 1, kIndexedMode = kPsdIndexedColor, kInkMode = 4 };
constexpr uint16_t kProfileResource = 1039;
constexpr uint16_t kTransparentIndexResource = 1047;
constexpr int kPaletteBytes = 3 * 256;  ///< All the reds, then the greens, then the blues.
constexpr int kMostChannels = 56;

/// Reads the big-endian numbers of a file; once a read falls short, every later one gives 0.
class BigEndianFile {
public:
    explicit BigEndianFile(InputFile file) : fFile(std::move(file)) {}

    bool Read(void* buffer, size_t size) {
        fFailed = fFailed || !fFile || std::fread(buffer, 1, size, fFile.get()) != size;
        return !fFailed;
    }
    uint32_t Number(int bytes) {
        uint8_t stored[4] = {};
        if (!Read(stored, size_t(bytes)))
            return 0;
        return std::accumulate(stored, stored + bytes, uint32_t{0},
                               [](uint32_t sum, uint8_t b) { return sum << 8 | b; });
    }
    bool Skip(uint64_t bytes) {
        fFailed =
            fFailed || !fFile || bytes > uint64_t(LONG_MAX) || std::fseek(fFile.get(), long(bytes), SEEK_CUR) != 0;
        return !fFailed;
    }
    long Position() { return fFile ? std::ftell(fFile.get()) : 0; }
    /// What is left to read.
    uint64_t Remaining() {
        const long here = Position();
        if (!fFile || here < 0 || std::fseek(fFile.get(), 0, SEEK_END) != 0)
            return 0;
        const long end = std::ftell(fFile.get());
        std::fseek(fFile.get(), here, SEEK_SET);
        return end > here ? uint64_t(end - here) : 0;
    }
    bool Failed() const { return fFailed; }

private:
    InputFile fFile;
    bool fFailed = false;
};

/// What the file says before its pixels.
struct CompositeLayout {
    uint32_t width = 0;
    uint32_t height = 0;
    int channels = 0;
    int depth = 0;
    int mode = 0;
    std::vector<uint8_t> palette;
    std::vector<uint8_t> profile;
    int transparentIndex = -1;
    /// Photoshop's sign that the first channel after the colours holds the merged picture's transparency.
    bool layersCountedNegative = false;

    int Colours() const { return mode == kInkMode ? 4 : 1; }
    bool HasAlpha() const { return mode != kIndexedMode && layersCountedNegative && channels > Colours(); }
    int Planes() const { return Colours() + HasAlpha(); }
};

/// Photoshop keeps grey, but not inks, in 32-bit floating point too.
constexpr int kFloatDepth = 32;

bool IsOurKind(int mode, int depth) {
    if (mode == kIndexedMode)
        return depth == 8;
    return (mode == kGreyMode || mode == kInkMode) &&
           (depth == 8 || depth == 16 || (mode == kGreyMode && depth == kFloatDepth));
}

/// A sample cut to 8 bits: of 16, its high byte, which comes first; of 32-bit floating point, from its place between 0
/// and 1, as the outside programs read it.
uint8_t EightBitSample(const uint8_t* sample, int depth) {
    if (depth != kFloatDepth)
        return sample[0];
    const uint32_t bits = uint32_t{sample[0]} << 24 | uint32_t{sample[1]} << 16 | uint32_t{sample[2]} << 8 | sample[3];
    float value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return uint8_t(std::lround(std::clamp(std::isnan(value) ? 0.0f : value, 0.0f, 1.0f) * 255));
}

void ReadResources(BigEndianFile& file, CompositeLayout& layout) {
    const uint32_t length = file.Number(4);
    const long end = file.Position() + long(length);
    while (!file.Failed() && file.Position() + 12 <= end) {
        char signature[4];
        file.Read(signature, 4);
        const auto id = uint16_t(file.Number(2));
        const uint32_t nameLength = file.Number(1);
        file.Skip(nameLength + (nameLength % 2 == 0));  // The name and its length fill an even count.
        const uint32_t size = file.Number(4);
        if (file.Failed() || std::memcmp(signature, kPsdBlockSignature.data(), 4) != 0 ||
            file.Position() + long(size) > end)
            break;
        // A profile that claims more than the file holds is passed over, and the file found short after it.
        if (id == kProfileResource && size > 0 && size <= file.Remaining()) {
            layout.profile.resize(size);
            file.Read(layout.profile.data(), size);
            file.Skip(size % 2);
        } else if (id == kTransparentIndexResource && size >= 2) {
            layout.transparentIndex = int(file.Number(2));
            file.Skip(size - 2 + size % 2);
        } else {
            file.Skip(size + size % 2);
        }
    }
    file.Skip(uint64_t(std::max(0L, end - file.Position())));
}

/// The sign of the count of layers. A file of 16 bits a sample, as Photoshop writes it, has an empty list of layers
/// where the count would be, and its layers in a block of the key "Lr16" after the global mask.
void ReadLayerCount(BigEndianFile& file, CompositeLayout& layout) {
    const uint32_t length = file.Number(4);
    const long end = file.Position() + long(length);
    constexpr long kBlockHeaderBytes = 12;  // Signature, key, length.
    uint32_t listLength = length >= 4 ? file.Number(4) : 0;
    if (listLength == 0 && file.Position() + 4 <= end) {
        const uint32_t maskLength = file.Number(4);
        char block[8] = {};
        if (file.Position() + long(maskLength) + kBlockHeaderBytes <= end && file.Skip(maskLength) &&
            file.Read(block, sizeof block) && std::string_view(block, 4) == kPsdBlockSignature &&
            std::string_view(block + 4, 4) == "Lr16")
            listLength = file.Number(4);
    }
    if (listLength >= 2 && file.Position() + 2 <= end)
        layout.layersCountedNegative = int16_t(file.Number(2)) < 0;
    file.Skip(uint64_t(std::max(0L, end - file.Position())));
}

/// Nothing for a file of another kind; a layout of no size for a damaged one.
std::optional<CompositeLayout> ReadLayout(BigEndianFile& file) {
    char signature[4];
    if (!file.Read(signature, 4) || std::memcmp(signature, kPsdFileSignature.data(), 4) != 0 ||
        file.Number(2) != uint32_t(kPsdVersion) || !file.Skip(kPsdReservedBytes))
        return std::nullopt;
    CompositeLayout layout;
    layout.channels = int(file.Number(2));
    layout.height = file.Number(4);
    layout.width = file.Number(4);
    layout.depth = int(file.Number(2));
    layout.mode = int(file.Number(2));
    if (file.Failed() || !IsOurKind(layout.mode, layout.depth))
        return std::nullopt;
    const uint32_t paletteLength = file.Number(4);
    if (layout.mode == kIndexedMode) {
        if (paletteLength < uint32_t(kPaletteBytes))
            return CompositeLayout();
        layout.palette.resize(kPaletteBytes);
        file.Read(layout.palette.data(), kPaletteBytes);
        file.Skip(paletteLength - kPaletteBytes);
    } else {
        file.Skip(paletteLength);
    }
    ReadResources(file, layout);
    ReadLayerCount(file, layout);
    const bool sound = layout.channels >= layout.Colours() && layout.channels <= kMostChannels &&
                       std::max(layout.width, layout.height) <= uint32_t(kPsdLongestSide) &&
                       IsLoadableSize(layout.width, layout.height);
    return file.Failed() || !sound ? CompositeLayout() : layout;
}

/// The planes of the colours, and of the alpha after them, at 8 bits a sample, one after another; empty where the
/// file ends first.
std::vector<uint8_t> ReadPlanes(BigEndianFile& file, const CompositeLayout& layout) {
    const size_t sampleBytes = size_t(layout.depth) / 8;
    const size_t rowBytes = layout.width * sampleBytes;
    const size_t pixels = size_t{layout.width} * layout.height;
    const size_t rows = size_t(layout.Planes()) * layout.height;
    const auto compression = file.Number(2);
    std::vector<uint32_t> packedLengths;
    if (compression == kPsdPackBits) {
        packedLengths.resize(size_t(layout.channels) * layout.height);
        for (uint32_t& length : packedLengths)
            length = file.Number(2);
    } else if (compression != kPsdRaw) {
        return {};
    }
    // Nothing is made for rows that a file too short could not hold.
    const uint64_t least = uint64_t{rows} * rowBytes / (packedLengths.empty() ? 1 : kPackBitsBestRatio);
    if (file.Failed() || file.Remaining() < least)
        return {};
    std::vector<uint8_t> planes(size_t(layout.Planes()) * pixels);
    std::vector<uint8_t> packed;
    std::vector<uint8_t> row(rowBytes);
    for (size_t r = 0; r < rows && !file.Failed(); ++r) {
        if (packedLengths.empty()) {
            file.Read(row.data(), rowBytes);
        } else {
            packed.resize(packedLengths[r]);
            if (file.Read(packed.data(), packed.size()) && !UnpackBits(packed, row))
                return {};
        }
        for (size_t x = 0; x < layout.width; ++x)
            planes[r * layout.width + x] = EightBitSample(row.data() + x * sampleBytes, layout.depth);
    }
    return file.Failed() ? std::vector<uint8_t>() : planes;
}

/// `inks`: null, or room for the row's inks.
void FillRow(const CompositeLayout& layout, const uint8_t* planes, uint32_t y, uint8_t* pixels, uint8_t* inks) {
    const size_t pixelCount = size_t{layout.width} * layout.height;
    const uint8_t* first = planes + size_t{y} * layout.width;
    for (uint32_t x = 0; x < layout.width; ++x, pixels += 4) {
        const uint8_t value = first[x];
        uint8_t alpha = layout.HasAlpha() ? first[size_t(layout.Colours()) * pixelCount + x] : 255;
        if (layout.mode == kIndexedMode) {
            pixels[FI_RGBA_RED] = layout.palette[value];
            pixels[FI_RGBA_GREEN] = layout.palette[256 + value];
            pixels[FI_RGBA_BLUE] = layout.palette[512 + value];
            alpha = value == layout.transparentIndex ? 0 : 255;
        } else if (layout.mode == kInkMode) {
            // Photoshop stores inks as what each leaves: 255 for none.
            constexpr int kColourAt[3] = {FI_RGBA_RED, FI_RGBA_GREEN, FI_RGBA_BLUE};
            const int black = first[3 * pixelCount + x];
            for (int i = 0; i < 3; ++i)
                pixels[kColourAt[i]] = uint8_t((first[size_t(i) * pixelCount + x] * black + 127) / 255);
            for (int i = 0; inks && i < 4; ++i)
                *inks++ = uint8_t(255 - first[size_t(i) * pixelCount + x]);
        } else {
            pixels[FI_RGBA_RED] = pixels[FI_RGBA_GREEN] = pixels[FI_RGBA_BLUE] = value;
        }
        pixels[FI_RGBA_ALPHA] = alpha;
    }
}

}  // namespace

std::optional<FreeImageBitmap> LoadPsdComposite(const char* path, InkPlane* inks) {
    BigEndianFile file(OpenInputFile(path));
    const std::optional<CompositeLayout> layout = ReadLayout(file);
    if (!layout)
        return std::nullopt;
    if (layout->width == 0)
        return FreeImageBitmap();
    const std::vector<uint8_t> planes = ReadPlanes(file, *layout);
    FreeImageBitmap bitmap(planes.empty() ? nullptr : FreeImage_Allocate(int(layout->width), int(layout->height), 32));
    if (!bitmap)
        return FreeImageBitmap();
    if (!layout->profile.empty())
        FreeImage_CreateICCProfile(bitmap.get(), const_cast<uint8_t*>(layout->profile.data()),
                                   long(layout->profile.size()));
    const bool keepInks = inks && layout->mode == kInkMode && IsInkProfile(layout->profile);
    if (keepInks)
        inks->resize(size_t{layout->width} * layout->height * 4);
    for (uint32_t y = 0; y < layout->height; ++y) {
        FillRow(*layout, planes.data(), y, FreeImage_GetScanLine(bitmap.get(), int(layout->height - 1 - y)),
                keepInks ? inks->data() + size_t{y} * layout->width * 4 : nullptr);
    }
    return bitmap;
}
