// The first image of a GIF file.

#include <cstring>
#include <optional>

#include "media/image/codecs/codecs.h"
#include "media/image/codecs/color_table.h"
#include "media/image/codecs/gif_format.h"
#include "media/image/codecs/gif_lzw.h"

namespace {

constexpr uint8_t kGraphicControlLabel = 0xF9;

constexpr int kInterlacedBit = 0x40;
constexpr int kHasTransparencyBit = 0x01;

/// Transparent pixels have this colour, and no others.
constexpr Pixel32 kTransparencyKey{0, 0, 0, 1};

struct Pass {
    int firstRow;
    int step;
};
constexpr Pass kSinglePass[] = {{0, 1}};
// In a picture of 10 rows the passes fill rows 0 and 8, then 4, then 2 and 6, then 1, 3, 5, 7 and
// 9.
constexpr Pass kInterlacedPasses[] = {{0, 8}, {4, 8}, {2, 4}, {1, 2}};

// Start reads up to the image's code size and leaves the file at the first sub-block of LZW data;
// Finish decodes from there, so it must follow a successful Start and can run once.
class GIFRead : public ImgRead {
public:
    // The side limit is ignored: the picture is delivered at its full size.
    bool Start(const char* path, int) override {
        const uint8_t* signature = fFile.Load(path) ? fFile.Take(6) : nullptr;
        if (!signature || std::memcmp(signature, "GIF", 3) != 0)
            return false;
        fFile.Skip(4);  // The size of the screen.
        const int flags = fFile.U8();
        fFile.Skip(2);  // The background colour and the aspect ratio.
        ReadColorTable(flags);
        return FindImage() && ReadImageDescriptor();
    }

    // Data that stops early with an end code still succeeds, its missing pixels taking colour 0; a
    // failed file ends the loop after the current row and gives false.
    bool Finish(const QK_image& image) override {
        GifLzwDecoder decoder(fFile, fMinimumCodeSize);
        for (const Pass& pass : fPasses) {
            for (int y = pass.firstRow; y < fHeight && !fFile.Failed(); y += pass.step) {
                // Indexes can exceed 255 when the code size is above 8, and ColorTable then
                // answers black.
                for (Pixel32& pixel : std::span(image.Row32(y), fWidth))
                    pixel = fColors[decoder.NextIndex()];
            }
        }
        return !fFile.Failed();
    }

private:
    // Serves the screen's table and the image's own, whose flags share the same bits. Without a
    // table the colours already held stay in force.
    void ReadColorTable(int flags) {
        if (!(flags & kGifHasColorTableBit))
            return;
        // An image's table replaces the screen's entirely, so a shorter one must not leave old
        // colours behind its end.
        fColors = {};
        // Size bits of 0 give 2 colours and 7 give 256, the capacity of ColorTable.
        const int count = 2 << (flags & kGifColorTableSizeBits);
        const uint8_t* entry = fFile.Take(3 * count);
        for (int i = 0; entry && i < count; ++i, entry += 3) {
            // A stored colour of 0, 0, 1 would read as transparent, so it becomes opaque black.
            const bool looksLikeKey = Pixel32{0, entry[0], entry[1], entry[2]} == kTransparencyKey;
            fColors.Set(i, looksLikeKey ? kOpaqueBlackPixel : OpaquePixel(entry[0], entry[1], entry[2]));
        }
    }

    // Walks the blocks up to the first image, taking in extensions on the way. Other bytes are
    // passed over, and the trailer means that there is no image.
    bool FindImage() {
        while (!fFile.Failed()) {
            const uint8_t introducer = fFile.U8();
            if (introducer == kGifImageIntroducer || introducer == kGifTrailer)
                return introducer == kGifImageIntroducer;
            if (introducer == kGifExtensionIntroducer)
                ReadExtension();
        }
        return false;
    }

    void ReadExtension() {
        if (fFile.U8() != kGraphicControlLabel) {
            // Other extensions are chains of sub-blocks, each led by its length and closed by a
            // length of 0.
            while (const uint8_t blockSize = fFile.U8())
                fFile.Skip(blockSize);
            return;
        }
        fFile.Skip(1);  // The size of the block.
        const int flags = fFile.U8();
        fFile.Skip(2);  // The delay.
        const uint8_t index = fFile.U8();
        fFile.Skip(1);  // The terminator.
        if (flags & kHasTransparencyBit)
            fTransparentIndex = index;
    }

    bool ReadImageDescriptor() {
        fFile.Skip(4);  // Its place on the screen.
        fWidth = fFile.U16();
        fHeight = fFile.U16();
        const int flags = fFile.U8();
        if (flags & kInterlacedBit)
            fPasses = kInterlacedPasses;
        ReadColorTable(flags);
        // Must come after both tables are read, since either would overwrite the key.
        if (fTransparentIndex)
            fColors.Set(*fTransparentIndex, kTransparencyKey);
        fMinimumCodeSize = fFile.U8();
        // Checked before the caller makes an image of this size. With 100 bytes left and a code
        // size of 2, at most 266 codes fit, enough for 1,089,536 pixels.
        return fMinimumCodeSize >= GifLzwDecoder::kSmallestCodeSize &&
               fMinimumCodeSize <= GifLzwDecoder::kLargestCodeSize &&
               GifDataCouldHoldPixels(fFile.Remaining(), fMinimumCodeSize, int64_t{fWidth} * fHeight);
    }

    LittleEndianReader fFile;
    ColorTable fColors;
    std::optional<uint8_t> fTransparentIndex;
    std::span<const Pass> fPasses = kSinglePass;
    int fMinimumCodeSize = 0;
};

}  // namespace

std::unique_ptr<ImgRead> NewGIFRead() {
    return std::make_unique<GIFRead>();
}
