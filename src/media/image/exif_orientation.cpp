#include "media/image/exif_orientation.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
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
constexpr uint16_t kCompressionTag = 0x0103;
constexpr uint16_t kOrientationTag = 0x0112;
constexpr uint16_t kJpegCompression = 7;
constexpr uint16_t kShortType = 3;
constexpr size_t kTiffHeaderBytes = 8;
constexpr size_t kIfdEntryBytes = 12;
/// Far more than a picture's first directory holds; a count beyond it is damage.
constexpr size_t kMostIfdEntries = 4096;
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

/// A number of TIFF data, in its byte order, of the part of it that starts at `base`; 0 outside that part.
class TiffReader {
public:
    TiffReader(std::string data, bool bigEndian, size_t base = 0)
        : fData(std::move(data)), fBigEndian(bigEndian), fBase(base) {}

    uint32_t Number(size_t offset, int bytes) const {
        if (offset < fBase || offset - fBase > fData.size() || fData.size() - (offset - fBase) < size_t(bytes))
            return 0;
        uint32_t value = 0;
        for (int i = 0; i < bytes; ++i) {
            const auto byte = static_cast<uint8_t>(fData[offset - fBase + (fBigEndian ? i : bytes - 1 - i)]);
            value = value << 8 | byte;
        }
        return value;
    }

    size_t Base() const { return fBase; }
    size_t End() const { return fBase + fData.size(); }

private:
    std::string fData;
    bool fBigEndian;
    size_t fBase;
};

/// Whether the data starts with a TIFF header, and in which byte order it is.
std::optional<bool> TiffBigEndian(const std::string& header) {
    const auto starts = [&](const char* mark) { return header.compare(0, 4, mark, 4) == 0; };
    if (starts("MM\0*"))
        return true;
    if (starts("II*\0"))
        return false;
    return std::nullopt;
}

/// The value of a one-number short tag of the directory at `directory`, as far as it is whole; 0 where it has none.
uint32_t ShortTag(const TiffReader& tiff, size_t directory, uint16_t tag) {
    const size_t entries = std::min<size_t>(tiff.Number(directory, 2), kMostIfdEntries);
    for (size_t i = 0; i < entries; ++i) {
        const size_t entry = directory + 2 + i * kIfdEntryBytes;
        if (entry + kIfdEntryBytes > tiff.End())
            break;
        if (tiff.Number(entry, 2) == tag)
            return tiff.Number(entry + 2, 2) == kShortType ? tiff.Number(entry + 8, 2) : 0;
    }
    return 0;
}

int ValidOrientation(uint32_t value) {
    return value >= kAsStored && value <= kLastOrientation ? static_cast<int>(value) : kAsStored;
}

/// The orientation tag of the first directory of the TIFF data of an Exif block.
int OrientationIn(const std::string& data) {
    const std::optional<bool> bigEndian = TiffBigEndian(data);
    if (!bigEndian)
        return kAsStored;
    const TiffReader tiff(data, *bigEndian);
    return ValidOrientation(ShortTag(tiff, tiff.Number(4, 4), kOrientationTag));
}

/// The first directory of a TIFF file, as far as the file holds it.
std::optional<TiffReader> FirstTiffDirectory(std::FILE* file, const std::string& header) {
    const std::optional<bool> bigEndian = TiffBigEndian(header);
    if (!bigEndian)
        return std::nullopt;
    const TiffReader start(header, *bigEndian);
    const size_t directory = start.Number(4, 4);
    std::string count(2, '\0');
    if (std::fseek(file, long(directory), SEEK_SET) != 0 || std::fread(count.data(), 1, 2, file) != 2)
        return std::nullopt;
    const size_t entries = std::min<size_t>(TiffReader(count, *bigEndian).Number(0, 2), kMostIfdEntries);
    std::string data = count + std::string(entries * kIfdEntryBytes, '\0');
    data.resize(2 + std::fread(data.data() + 2, 1, entries * kIfdEntryBytes, file));
    return TiffReader(std::move(data), *bigEndian, directory);
}

/// The two bytes of a segment's length, which counts themselves; -1 at the end of the file.
int SegmentLength(std::FILE* file) {
    const int high = std::fgetc(file);
    const int low = std::fgetc(file);
    return high < 0 || low < 0 ? -1 : high << 8 | low;
}

/// Walks the segments of a JPEG file ahead of the picture data for the first Exif block.
int OrientationOfJpeg(std::FILE* file) {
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
            return OrientationIn(payload.substr(sizeof kExifHeader));
    }
}

struct FileOrientation {
    int orientation = kAsStored;
    /// The image library mirrors and turns a JPEG-compressed TIFF picture as far as that takes no swap of width and
    /// height: those of 5 to 8 as 1 to 4.
    bool flipsApplied = false;
};

FileOrientation OrientationOfFile(std::FILE* file) {
    std::string header(kTiffHeaderBytes, '\0');
    header.resize(std::fread(header.data(), 1, header.size(), file));
    if (header.size() >= 2 && uint8_t(header[0]) == kMarkerStart && uint8_t(header[1]) == kStartOfImage) {
        return std::fseek(file, 2, SEEK_SET) == 0 ? FileOrientation{OrientationOfJpeg(file), false} : FileOrientation{};
    }
    const std::optional<TiffReader> tiff = FirstTiffDirectory(file, header);
    if (!tiff)
        return {};
    return {ValidOrientation(ShortTag(*tiff, tiff->Base(), kOrientationTag)),
            ShortTag(*tiff, tiff->Base(), kCompressionTag) == kJpegCompression};
}

FileOrientation ReadFileOrientation(const char* path) {
    const std::unique_ptr<std::FILE, FileCloser> file(QK_fopen(path, "rb"));
    return file ? OrientationOfFile(file.get()) : FileOrientation{};
}

}  // namespace

int ReadExifOrientation(const char* path) {
    return ReadFileOrientation(path).orientation;
}

int TurnUpright(const char* path, QK_BaseImage* image) {
    if (!image->IsValid() || !image->Image()->Is32Bit())
        return kResultOk;
    const FileOrientation file = ReadFileOrientation(path);
    if (file.flipsApplied) {
        if (!TurnsOnItsSide(file.orientation))
            return kResultOk;
        // Back to the stored pixels: what the library did is its own undoing.
        constexpr int kAcross = 4;
        const Standing applied = kStandings[file.orientation - 1 - kAcross];
        if (applied.mirrored)
            QK_ImageOps::FlipH(image->Image());
        if (applied.turn == Turn::Half)
            QK_ImageOps::Rotate180(image->Image());
    }
    const Standing standing = kStandings[file.orientation - 1];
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
