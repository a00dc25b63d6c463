// Targa files. A 32-bit file keeps its alpha when its descriptor says each pixel has 8 bits of it, and a 16-bit one
// when it says 1; one that says none loads opaque whatever its alpha bits hold, as our own writer's files do.

#include <algorithm>
#include <vector>

#include "media/image/codecs/codecs.h"
#include "media/image/codecs/color_table.h"
#include "media/image/qk_image_io.h"

namespace {

// Reads Targa pictures in two steps and writes them as uncompressed 32-bit ones. `Start` takes the
// header, settles the pixel format and loads a colour map if there is one, which leaves the file
// at the first pixel. `Finish` fills the image from there, so it depends on the fields that
// `Start` set. Pixels come straight from the file or through run-length packets, whose state is
// kept in fields between calls. The writer stores the top row first and says so in the descriptor,
// which the reader obeys.
enum ImageType { kIndexed = 1, kTrueColor = 2, kGrey = 3 };
constexpr int kRunLengthTypeBit = 8;

constexpr int kRightToLeftBit = 0x10;
constexpr int kTopDownBit = 0x20;
constexpr int kInterlaceBits = 0xC0;
constexpr int kAttributeBits = 0x0F;  // Alpha bits a pixel.
constexpr int kAlphaByteBits = 8;
constexpr int kAlphaBitOfWords = 1;
constexpr unsigned kWordAlphaBit = 0x8000;
constexpr int kRepeatBit = 0x80;
constexpr int kLongestPacket = 128;
constexpr int kColorMapDepth = 24;

// Masks the value itself, so callers only shift the wanted five bits down. The 15 added before the
// division rounds to the nearest: 16 gives 4095 / 31 = 132, and 31 gives 255.
constexpr uint8_t ExpandFiveBits(unsigned value) {
    return static_cast<uint8_t>(((value & 31) * 255 + 15) / 31);
}

class TGARead : public ImgRead {
public:
    bool Start(const char* path, int) override {
        if (!fFile.Load(path))
            return false;
        const int idLength = fFile.U8();
        const int mapType = fFile.U8();
        const int type = fFile.U8();
        const int mapStart = fFile.U16();
        const int mapLength = fFile.U16();
        const int mapDepth = fFile.U8();
        fFile.Skip(4);  // The origin.
        fWidth = fFile.U16();
        fHeight = fFile.U16();
        const int depth = fFile.U8();
        const int descriptor = fFile.U8();
        fFile.Skip(idLength);

        fTopDown = descriptor & kTopDownBit;
        fRightToLeft = descriptor & kRightToLeftBit;
        const int alphaBits = descriptor & kAttributeBits;
        fKeepsAlpha = (depth == 32 && alphaBits == kAlphaByteBits) || (depth == 16 && alphaBits == kAlphaBitOfWords);
        if (mapType > 1 || (descriptor & kInterlaceBits) || !SetPixelFormat(type, depth))
            return false;
        // A map is read even when the pixels are not indexed, because its bytes lie ahead of
        // theirs. The test needs the `fType` that `SetPixelFormat` has just set.
        if (mapType == 1 || mapLength > 0 || fType == kIndexed) {
            if (mapLength == 0 || mapStart != 0 || mapDepth != kColorMapDepth || !fColors.ReadBgr(fFile, mapLength, 3))
                return false;
        }
        // The size check comes last, when the identifier and the map no longer count among the
        // remaining bytes.
        return !fFile.Failed() && CouldHoldAllPixels();
    }

    bool Finish(const QK_image& image) override {
        for (int stored = 0; stored < fHeight && !fFile.Failed(); ++stored) {
            // In a bottom-up file 480 rows high, the first stored row goes to row 479.
            Pixel32* row = image.Row32(fTopDown ? stored : fHeight - 1 - stored);
            for (int x = 0; x < fWidth; ++x)
                row[fRightToLeft ? fWidth - 1 - x : x] = fRunLengthCoded ? ReadPacketPixel() : ReadPixel();
        }
        return !fFile.Failed();
    }

private:
    bool SetPixelFormat(int type, int depth) {
        fRunLengthCoded = type & kRunLengthTypeBit;
        fType = type & ~kRunLengthTypeBit;
        // Adding 1 lets 15 bits take two bytes, as 16 do: 16 / 8 and 17 / 8 both give 2. Depths 8,
        // 24 and 32 still give 1, 3 and 4.
        fPixelBytes = (depth + 1) / 8;
        if (fType == kTrueColor)
            return depth == 15 || depth == 16 || depth == 24 || depth == 32;
        return (fType == kIndexed || fType == kGrey) && depth == 8;
    }

    // Turns down a size that the file is too short for. A packet covers at most 128 pixels and
    // holds at least one, so 640 x 480 run-length pixels of 3 bytes need 307200 / 128 * 3 = 7200
    // bytes or more. The division rounds down, which can only let a file through.
    bool CouldHoldAllPixels() const {
        const size_t pixels = static_cast<size_t>(fWidth) * fHeight;
        return pixels / (fRunLengthCoded ? kLongestPacket : 1) * fPixelBytes <= fFile.Remaining();
    }

    Pixel32 ReadPixel() {
        const uint8_t* bytes = fFile.Take(fPixelBytes);
        // Gives the row loop a pixel when the bytes run out; `Finish` looks for failure between
        // rows and at the end.
        if (!bytes)
            return kOpaqueBlackPixel;
        if (fPixelBytes == 1)
            return fType == kGrey ? OpaquePixel(*bytes, *bytes, *bytes) : fColors[*bytes];
        if (fPixelBytes == 2) {
            const unsigned word = bytes[0] | bytes[1] << 8;
            Pixel32 pixel = OpaquePixel(ExpandFiveBits(word >> 10), ExpandFiveBits(word >> 5), ExpandFiveBits(word));
            if (fKeepsAlpha && !(word & kWordAlphaBit))
                pixel.a = 0;
            return pixel;
        }
        Pixel32 pixel = PixelFromBgr(bytes);
        if (fKeepsAlpha)
            pixel.a = bytes[3];
        return pixel;
    }

    /// A packet may run on from one row into the next.
    Pixel32 ReadPacketPixel() {
        if (fLeftInPacket == 0) {
            const int header = fFile.U8();
            // Header 0x83 has the top bit set and 3 below it: one pixel follows and stands for 3 +
            // 1 = 4. Header 0x03 announces four separate pixels, the first read here and the
            // others in the branch below.
            fPacketRepeats = header & kRepeatBit;
            fLeftInPacket = (header & ~kRepeatBit) + 1;
            fPacketPixel = ReadPixel();
        } else if (!fPacketRepeats) {
            fPacketPixel = ReadPixel();
        }
        --fLeftInPacket;
        return fPacketPixel;
    }

    LittleEndianReader fFile;
    ColorTable fColors;
    int fType = 0;
    int fPixelBytes = 0;
    bool fTopDown = false;
    bool fRightToLeft = false;
    bool fKeepsAlpha = false;  ///< Whether a pixel's fourth byte, or the top bit of its word, is its alpha.
    bool fRunLengthCoded = false;
    int fLeftInPacket = 0;
    bool fPacketRepeats = false;
    Pixel32 fPacketPixel{};
};

}  // namespace

std::unique_ptr<ImgRead> NewTGARead() {
    return std::make_unique<TGARead>();
}

bool WriteTGA(std::FILE* file, const QK_image& image, int) {
    if (std::max(image.width, image.height) > QK_ImageIo::kTgaLongestSide)
        return false;
    // No identifier, no colour map, and the origin at 0.
    constexpr uint8_t kHeaderStart[12] = {0, 0, kTrueColor};
    std::fwrite(kHeaderStart, sizeof kHeaderStart, 1, file);
    // These four fields bring the 12 bytes above to the 18 of a whole header.
    WriteLittleEndian(file, image.width, 2);
    WriteLittleEndian(file, image.height, 2);
    WriteLittleEndian(file, 32, 1);
    WriteLittleEndian(file, kTopDownBit, 1);

    std::vector<std::array<uint8_t, 4>> stored(image.width);
    for (int y = 0; y < image.height; ++y) {
        const Pixel32* row = image.Row32(y);
        for (int x = 0; x < image.width; ++x)
            stored[x] = {row[x].b, row[x].g, row[x].r, row[x].a};
        if (std::fwrite(stored.data(), sizeof stored[0], stored.size(), file) != stored.size())
            return false;
    }
    return true;
}
