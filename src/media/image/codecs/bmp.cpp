// Uncompressed BMP files of 1, 4, 8, 16, 24 and 32 bits, with any of the Windows and OS/2 headers. The image library
// reads the other kinds.

#include <algorithm>
#include <array>
#include <bit>
#include <vector>

#include "media/image/codecs/codecs.h"
#include "media/image/codecs/color_table.h"
#include "media/image/image_limits.h"

namespace {

constexpr uint16_t kSignature = 'B' | 'M' << 8;
constexpr uint32_t kFileHeaderSize = 14;
constexpr uint32_t kOs2V1HeaderSize = 12;
constexpr uint32_t kWindowsHeaderSize = 40;
/// Windows headers that also hold the masks: the red, green and blue ones, then also alpha.
constexpr uint32_t kMasksHeaderSize = 52;
constexpr uint32_t kAlphaMaskHeaderSize = 56;
constexpr uint32_t kOs2V2HeaderSize = 64;
/// The fourth and fifth Windows headers, which add a colour space, and then a rendering intent and an ICC profile.
constexpr uint32_t kV4HeaderSize = 108;
constexpr uint32_t kV5HeaderSize = 124;
constexpr int kTwoColorDepth = 1;
constexpr int kSixteenColorDepth = 4;
constexpr int kIndexedDepth = 8;
constexpr int kWordDepth = 16;
constexpr int kTrueColorDepth = 24;
constexpr int kLongDepth = 32;

enum Compression : uint32_t { kUncompressed = 0, kBitFields = 3, kAlphaBitFields = 6 };

size_t PaddedRowSize(int width, int depth) {
    return (static_cast<size_t>(width) * depth + 31) / 32 * 4;
}

bool IsKnownHeader(uint32_t size) {
    for (const uint32_t known : {kOs2V1HeaderSize, kWindowsHeaderSize, kMasksHeaderSize, kAlphaMaskHeaderSize,
                                 kOs2V2HeaderSize, kV4HeaderSize, kV5HeaderSize}) {
        if (size == known)
            return true;
    }
    return false;
}

/// One channel of a 16- or 32-bit pixel: which bits hold it, widened to 8 bits by repeating them, as other readers
/// do. A channel without bits reads as `absent`.
class ChannelMask {
public:
    ChannelMask() = default;
    explicit ChannelMask(uint32_t mask) : fMask(mask), fShift(mask ? std::countr_zero(mask) : 0) {
        fBits = std::popcount(mask);
    }

    /// Masks whose bits are not all side by side are beyond this reader.
    bool IsContiguous() const { return fMask == 0 || std::has_single_bit((fMask >> fShift) + 1); }
    bool IsPresent() const { return fMask != 0; }

    uint8_t Of(uint32_t pixel, uint8_t absent) const {
        if (fMask == 0)
            return absent;
        const uint32_t value = (pixel & fMask) >> fShift;
        if (fBits >= 8)
            return static_cast<uint8_t>(value >> (fBits - 8));
        uint32_t wide = 0;
        int filled = 0;
        for (; filled < 8; filled += fBits)
            wide = wide << fBits | value;
        return static_cast<uint8_t>(wide >> (filled - 8));
    }

private:
    uint32_t fMask = 0;
    int fShift = 0;
    int fBits = 0;
};

class BMPRead : public ImgRead {
public:
    bool Start(const char* path, int) override {
        if (!fFile.Load(path) || fFile.U16() != kSignature)
            return false;
        fFile.Skip(8);  // The file's size, and two reserved words.
        const uint32_t pixelOffset = fFile.U32();
        if (!ReadInfoAndColors() || !IsLoadableSize(fWidth, fHeight) || pixelOffset < fFile.Position())
            return false;
        fFile.Skip(pixelOffset - fFile.Position());
        fRows = fFile.Take(PaddedRowSize(fWidth, fDepth) * fHeight);
        return fRows != nullptr;
    }

    bool Finish(const QK_image& image) override {
        const size_t rowSize = PaddedRowSize(fWidth, fDepth);
        for (int stored = 0; stored < fHeight; ++stored) {
            const uint8_t* in = fRows + rowSize * stored;
            Pixel32* row = image.Row32(fTopDown ? stored : fHeight - 1 - stored);
            for (int x = 0; x < fWidth; ++x)
                row[x] = PixelAt(in, x);
        }
        return true;
    }

private:
    Pixel32 PixelAt(const uint8_t* row, int x) const {
        switch (fDepth) {
            case kTwoColorDepth: return fColors[row[x / 8] >> (7 - x % 8) & 1];
            case kSixteenColorDepth: return fColors[row[x / 2] >> (x % 2 ? 0 : 4) & 0xF];
            case kIndexedDepth: return fColors[row[x]];
            case kTrueColorDepth: return PixelFromBgr(row + 3 * x);
            case kWordDepth: return FromMasks(row[2 * x] | row[2 * x + 1] << 8);
            default:
                return FromMasks(row[4 * x] | row[4 * x + 1] << 8 | row[4 * x + 2] << 16 |
                                 static_cast<uint32_t>(row[4 * x + 3]) << 24);
        }
    }

    Pixel32 FromMasks(uint32_t pixel) const {
        return {fMasks[3].Of(pixel, 255), fMasks[0].Of(pixel, 0), fMasks[1].Of(pixel, 0), fMasks[2].Of(pixel, 0)};
    }

    bool ReadInfoAndColors() {
        const uint32_t headerSize = fFile.U32();
        const bool isShort = headerSize == kOs2V1HeaderSize;
        if (!IsKnownHeader(headerSize))
            return false;
        fWidth = static_cast<int>(isShort ? fFile.U16() : fFile.U32());
        const int32_t height = isShort ? int32_t{fFile.U16()} : static_cast<int32_t>(fFile.U32());
        // Rows are stored from the bottom up, or from the top down when the height is negative.
        fTopDown = height < 0;
        fHeight = height == INT32_MIN ? 0 : height < 0 ? -height : height;
        const int planes = fFile.U16();
        fDepth = fFile.U16();

        uint32_t compression = kUncompressed;
        uint32_t colorCount = 0;
        if (!isShort) {
            compression = fFile.U32();
            fFile.Skip(12);  // The size of the pixels, and the resolution.
            colorCount = fFile.U32();
            fFile.Skip(4);  // The number of important colours.
        }
        if (!ReadMasks(headerSize, compression))
            return false;
        fFile.Skip(kFileHeaderSize + headerSize - std::min<size_t>(fFile.Position(), kFileHeaderSize + headerSize));
        // The masks of a bare Windows header follow it.
        if (headerSize == kWindowsHeaderSize && compression != kUncompressed)
            ReadMaskWords(compression == kAlphaBitFields ? 4 : 3);
        if (planes != 1 || fFile.Failed())
            return false;
        if (fDepth == kTwoColorDepth || fDepth == kSixteenColorDepth || fDepth == kIndexedDepth)
            return compression == kUncompressed &&
                   fColors.ReadBgr(fFile, colorCount == 0 ? 1u << fDepth : colorCount, isShort ? 3 : 4);
        if (fDepth == kTrueColorDepth)
            return compression == kUncompressed;
        return (fDepth == kWordDepth || fDepth == kLongDepth) &&
               std::ranges::all_of(fMasks, &ChannelMask::IsContiguous);
    }

    /// Masks come with the compressions that say they are there; without them, 16-bit pixels are 5-5-5 and 32-bit
    /// ones 8-8-8 with an unused fourth byte. The colour space and the profile of the newer headers are taken to
    /// be sRGB, as other readers show them.
    bool ReadMasks(uint32_t headerSize, uint32_t compression) {
        // The second OS/2 header gives the same numbers to other compressions.
        if (compression != kUncompressed &&
            (headerSize == kOs2V2HeaderSize || (compression != kBitFields && compression != kAlphaBitFields)))
            return false;
        if (compression == kUncompressed) {
            const bool words = fDepth == kWordDepth;
            fMasks = {ChannelMask(words ? 0x7C00 : 0xFF0000), ChannelMask(words ? 0x3E0 : 0xFF00),
                      ChannelMask(words ? 0x1F : 0xFF), ChannelMask()};
            return true;
        }
        if (headerSize >= kMasksHeaderSize)
            ReadMaskWords(headerSize >= kAlphaMaskHeaderSize ? 4 : 3);
        return true;
    }

    void ReadMaskWords(int count) {
        fMasks = {};
        for (int channel = 0; channel < count; ++channel)
            fMasks[channel] = ChannelMask(fFile.U32());
    }

    LittleEndianReader fFile;
    ColorTable fColors;
    std::array<ChannelMask, 4> fMasks;  ///< Red, green, blue and alpha.
    int fDepth = 0;
    bool fTopDown = false;
    const uint8_t* fRows = nullptr;  ///< In the order of the file.
};

}  // namespace

std::unique_ptr<ImgRead> NewBMPRead() {
    return std::make_unique<BMPRead>();
}

bool WriteBMP(std::FILE* file, const QK_image& image, int) {
    constexpr uint32_t kPixelOffset = kFileHeaderSize + kWindowsHeaderSize;
    constexpr int kUnusedFields = 6;
    std::vector<uint8_t> stored(PaddedRowSize(image.width, kTrueColorDepth));
    const size_t fileSize = kPixelOffset + stored.size() * image.height;
    if (fileSize > UINT32_MAX)
        return false;

    WriteLittleEndian(file, kSignature, 2);
    WriteLittleEndian(file, static_cast<uint32_t>(fileSize), 4);
    WriteLittleEndian(file, 0, 4);  // Reserved.
    WriteLittleEndian(file, kPixelOffset, 4);
    WriteLittleEndian(file, kWindowsHeaderSize, 4);
    WriteLittleEndian(file, image.width, 4);
    WriteLittleEndian(file, image.height, 4);
    WriteLittleEndian(file, 1, 2);  // Planes.
    WriteLittleEndian(file, kTrueColorDepth, 2);
    for (int field = 0; field < kUnusedFields; ++field)
        WriteLittleEndian(file, 0, 4);

    for (int y = image.height - 1; y >= 0; --y) {
        uint8_t* out = stored.data();
        for (const Pixel32 pixel : std::span(image.Row32(y), image.width)) {
            *out++ = pixel.b;
            *out++ = pixel.g;
            *out++ = pixel.r;
        }
        if (std::fwrite(stored.data(), stored.size(), 1, file) != 1)
            return false;
    }
    return true;
}
