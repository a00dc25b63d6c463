// Uncompressed BMP files of 8 and 24 bits. The image library reads the other kinds.

#include <vector>

#include "media/image/codecs/codecs.h"
#include "media/image/codecs/color_table.h"

namespace {

constexpr uint16_t kSignature = 'B' | 'M' << 8;
constexpr uint32_t kFileHeaderSize = 14;
constexpr uint32_t kOs2V1HeaderSize = 12;
constexpr uint32_t kWindowsHeaderSize = 40;
constexpr uint32_t kOs2V2HeaderSize = 64;
constexpr int kIndexedDepth = 8;
constexpr int kTrueColorDepth = 24;

size_t PaddedRowSize(int width, int depth) {
    return (static_cast<size_t>(width) * depth + 31) / 32 * 4;
}

class BMPRead : public ImgRead {
public:
    bool Start(const char* path, int) override {
        if (!fFile.Load(path) || fFile.U16() != kSignature)
            return false;
        fFile.Skip(8);  // The file's size, and two reserved words.
        const uint32_t pixelOffset = fFile.U32();
        if (!ReadInfoAndColors() || fWidth < 1 || fHeight < 1 || pixelOffset < fFile.Position())
            return false;
        fFile.Skip(pixelOffset - fFile.Position());
        fRows = fFile.Take(PaddedRowSize(fWidth, fDepth) * fHeight);
        return fRows != nullptr;
    }

    bool Finish(const QK_image& image) override {
        const uint8_t* stored = fRows;
        for (int y = fHeight - 1; y >= 0; --y, stored += PaddedRowSize(fWidth, fDepth)) {
            Pixel32* row = image.Row32(y);
            for (int x = 0; x < fWidth; ++x)
                row[x] = fDepth == kIndexedDepth ? fColors[stored[x]] : PixelFromBgr(stored + 3 * x);
        }
        return true;
    }

private:
    bool ReadInfoAndColors() {
        const uint32_t headerSize = fFile.U32();
        const bool isShort = headerSize == kOs2V1HeaderSize;
        if (!isShort && headerSize != kWindowsHeaderSize && headerSize != kOs2V2HeaderSize)
            return false;
        fWidth = static_cast<int>(isShort ? fFile.U16() : fFile.U32());
        fHeight = static_cast<int>(isShort ? fFile.U16() : fFile.U32());
        const int planes = fFile.U16();
        fDepth = fFile.U16();

        uint32_t compression = 0;
        uint32_t colorCount = 0;
        if (!isShort) {
            compression = fFile.U32();
            fFile.Skip(12);  // The size of the pixels, and the resolution.
            colorCount = fFile.U32();
            fFile.Skip(kFileHeaderSize + headerSize - fFile.Position());
        }
        if (planes != 1 || compression != 0)
            return false;
        if (fDepth == kIndexedDepth)
            return fColors.ReadBgr(fFile, colorCount == 0 ? ColorTable::kCapacity : colorCount, isShort ? 3 : 4);
        return fDepth == kTrueColorDepth;
    }

    LittleEndianReader fFile;
    ColorTable fColors;
    int fDepth = 0;
    const uint8_t* fRows = nullptr;  ///< Bottom row first.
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
