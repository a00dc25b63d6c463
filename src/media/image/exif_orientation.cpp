#include "media/image/exif_orientation.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "base/io/qk_file_stream.h"
#include "base/result_codes.h"
#include "gfx/image/qk_base_image.h"
#include "gfx/image/qk_image_ops.h"

namespace {

constexpr int kAsStored = 1;
constexpr int kLastOrientation = 8;
constexpr int kMarkerStart = 0xFF;
constexpr int kStartOfImage = 0xD8;
constexpr int kStartOfScan = 0xDA;
constexpr int kEndOfImage = 0xD9;
constexpr int kExifSegment = 0xE1;
constexpr uint16_t kOrientationTag = 0x0112;
constexpr uint16_t kShortType = 3;
constexpr size_t kIfdEntryBytes = 12;
constexpr char kExifHeader[] = {'E', 'x', 'i', 'f', '\0', '\0'};

enum class Turn { None, Clockwise, Half, Anticlockwise };

/// What makes a stored picture stand upright: a mirror left to right first, then a turn.
struct Standing {
    bool mirrored;
    Turn turn;
};

/// By orientation, from 1.
constexpr Standing kStandings[kLastOrientation] = {
    {false, Turn::None},         {true, Turn::None},       {false, Turn::Half},     {true, Turn::Half},
    {true, Turn::Anticlockwise}, {false, Turn::Clockwise}, {true, Turn::Clockwise}, {false, Turn::Anticlockwise},
};

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

/// A number of the Exif block's TIFF data, in its byte order; 0 past its end.
class TiffReader {
public:
    explicit TiffReader(std::string data) : fData(std::move(data)) {}

    bool BigEndian() const { return fData.compare(0, 2, "MM") == 0; }
    bool HasByteOrder() const { return BigEndian() || fData.compare(0, 2, "II") == 0; }

    uint32_t Number(size_t offset, int bytes) const {
        if (offset > fData.size() || fData.size() - offset < size_t(bytes))
            return 0;
        uint32_t value = 0;
        for (int i = 0; i < bytes; ++i) {
            const auto byte = static_cast<uint8_t>(fData[offset + (BigEndian() ? i : bytes - 1 - i)]);
            value = value << 8 | byte;
        }
        return value;
    }

    size_t Size() const { return fData.size(); }

private:
    std::string fData;
};

/// The orientation tag of the first directory of the TIFF data, as far as it is whole.
int OrientationIn(const TiffReader& tiff) {
    if (!tiff.HasByteOrder() || tiff.Number(2, 2) != 42)
        return kAsStored;
    const size_t directory = tiff.Number(4, 4);
    const size_t entries = tiff.Number(directory, 2);
    for (size_t i = 0; i < entries; ++i) {
        const size_t entry = directory + 2 + i * kIfdEntryBytes;
        if (entry + kIfdEntryBytes > tiff.Size())
            break;
        if (tiff.Number(entry, 2) != kOrientationTag)
            continue;
        const uint32_t value = tiff.Number(entry + 8, 2);
        const bool valid = tiff.Number(entry + 2, 2) == kShortType && value >= kAsStored && value <= kLastOrientation;
        return valid ? static_cast<int>(value) : kAsStored;
    }
    return kAsStored;
}

/// The two bytes of a segment's length, which counts themselves; -1 at the end of the file.
int SegmentLength(std::FILE* file) {
    const int high = std::fgetc(file);
    const int low = std::fgetc(file);
    return high < 0 || low < 0 ? -1 : high << 8 | low;
}

/// Walks the segments ahead of the picture data for the first Exif block.
int OrientationOfFile(std::FILE* file) {
    if (std::fgetc(file) != kMarkerStart || std::fgetc(file) != kStartOfImage)
        return kAsStored;
    for (;;) {
        int marker = std::fgetc(file);
        if (marker != kMarkerStart)
            return kAsStored;
        while (marker == kMarkerStart)
            marker = std::fgetc(file);
        if (marker < 0 || marker == kStartOfScan || marker == kEndOfImage)
            return kAsStored;
        const int length = SegmentLength(file);
        if (length < 2)
            return kAsStored;
        if (marker != kExifSegment) {
            if (std::fseek(file, length - 2, SEEK_CUR) != 0)
                return kAsStored;
            continue;
        }
        std::string payload(size_t(length - 2), '\0');
        if (std::fread(payload.data(), 1, payload.size(), file) != payload.size())
            return kAsStored;
        // Another APP1 block, such as XMP, may come before the Exif one.
        if (payload.compare(0, sizeof kExifHeader, kExifHeader, sizeof kExifHeader) == 0)
            return OrientationIn(TiffReader(payload.substr(sizeof kExifHeader)));
    }
}

}  // namespace

int ReadExifOrientation(const char* path) {
    const std::unique_ptr<std::FILE, FileCloser> file(QK_fopen(path, "rb"));
    return file ? OrientationOfFile(file.get()) : kAsStored;
}

int TurnUpright(const char* path, QK_BaseImage* image) {
    if (!image->IsValid() || !image->Image()->Is32Bit())
        return kResultOk;
    const Standing standing = kStandings[ReadExifOrientation(path) - 1];
    if (standing.mirrored)
        QK_ImageOps::FlipH(image->Image());
    switch (standing.turn) {
        case Turn::None: return kResultOk;
        case Turn::Half: QK_ImageOps::Rotate180(image->Image()); return kResultOk;
        case Turn::Clockwise:
        case Turn::Anticlockwise: break;
    }
    const QK_BaseImage turned(image->Height(), image->Width());
    if (!turned.IsValid())
        return kResultNoMemory;
    (standing.turn == Turn::Clockwise ? QK_ImageOps::Rotate90 : QK_ImageOps::RotateMinus90)(image->Image(),
                                                                                            turned.Image());
    return image->CopyFrom(turned.Image()) == kResultOk ? kResultOk : kResultNoMemory;
}
