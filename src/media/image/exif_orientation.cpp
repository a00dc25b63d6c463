#include "media/image/exif_orientation.h"

#include <algorithm>
#include <climits>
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
constexpr uint16_t kPhotometricTag = 0x0106;
constexpr uint16_t kOrientationTag = 0x0112;
constexpr uint16_t kTileWidthTag = 0x0142;
constexpr uint16_t kNoCompression = 1;
constexpr uint16_t kShortType = 3;
/// The colour models that the image library converts to RGB through a reading that stands the picture as well.
constexpr uint16_t kConvertedColours[] = {6, 8, 9, 10};  // YCbCr, CIE L*a*b*, ICC L*a*b*, ITU L*a*b*
/// The length of a BigTIFF header; a classic one has 8 bytes.
constexpr size_t kTiffHeaderBytes = 16;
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

/// How a TIFF file lays out its numbers: in which byte order, and whether it is a BigTIFF, whose offsets and counts
/// have 8 bytes rather than 4 and 2.
struct TiffForm {
    bool bigEndian;
    bool big;

    int OffsetBytes() const { return big ? 8 : 4; }
    int CountBytes() const { return big ? 8 : 2; }
    size_t EntryBytes() const { return big ? 20 : 12; }
    /// Where an entry's value lies in it: after its tag, its type and its count.
    size_t ValueInEntry() const { return 4 + size_t(OffsetBytes()); }
};

/// A number of TIFF data, in its byte order, of the part of it that starts at `base`; 0 outside that part.
class TiffReader {
public:
    TiffReader(std::string data, TiffForm form, size_t base = 0) : fData(std::move(data)), fForm(form), fBase(base) {}

    uint64_t Number(size_t offset, int bytes) const {
        if (offset < fBase || offset - fBase > fData.size() || fData.size() - (offset - fBase) < size_t(bytes))
            return 0;
        uint64_t value = 0;
        for (int i = 0; i < bytes; ++i) {
            const auto byte = static_cast<uint8_t>(fData[offset - fBase + (fForm.bigEndian ? i : bytes - 1 - i)]);
            value = value << 8 | byte;
        }
        return value;
    }

    const TiffForm& Form() const { return fForm; }
    size_t Base() const { return fBase; }
    size_t End() const { return fBase + fData.size(); }

private:
    std::string fData;
    TiffForm fForm;
    size_t fBase;
};

/// Whether the data starts with a TIFF header, and how the file lays out its numbers.
std::optional<TiffForm> TiffFormOf(const std::string& header) {
    const auto starts = [&](const char* mark) { return header.compare(0, 4, mark, 4) == 0; };
    std::optional<TiffForm> form;
    if (starts("MM\0*") || starts("II*\0"))
        form = TiffForm{header[0] == 'M', false};
    else if (starts("MM\0+") || starts("II+\0"))
        form = TiffForm{header[0] == 'M', true};
    // A BigTIFF header names the size of its offsets, which is 8.
    constexpr int kBigOffsetBytes = 8;
    if (form && form->big && TiffReader(header, *form).Number(4, 2) != kBigOffsetBytes)
        return std::nullopt;
    return form;
}

/// Where the first directory lies, as the header says.
uint64_t FirstDirectoryOffset(const TiffReader& header) {
    const TiffForm& form = header.Form();
    return header.Number(form.big ? 8 : 4, form.OffsetBytes());
}

/// Where the entry of `tag` lies in the directory at `directory`, as far as it is whole.
std::optional<size_t> TagEntry(const TiffReader& tiff, uint64_t directory, uint16_t tag) {
    const TiffForm& form = tiff.Form();
    if (directory >= tiff.End())
        return std::nullopt;
    const size_t entries =
        size_t(std::min<uint64_t>(tiff.Number(size_t(directory), form.CountBytes()), kMostIfdEntries));
    for (size_t i = 0; i < entries; ++i) {
        const size_t entry = size_t(directory) + size_t(form.CountBytes()) + i * form.EntryBytes();
        if (entry + form.EntryBytes() > tiff.End())
            break;
        if (tiff.Number(entry, 2) == tag)
            return entry;
    }
    return std::nullopt;
}

/// The value of a one-number short tag of the directory at `directory`, as far as it is whole; 0 where it has none.
uint32_t ShortTag(const TiffReader& tiff, uint64_t directory, uint16_t tag) {
    const std::optional<size_t> entry = TagEntry(tiff, directory, tag);
    if (!entry || tiff.Number(*entry + 2, 2) != kShortType)
        return 0;
    return uint32_t(tiff.Number(*entry + tiff.Form().ValueInEntry(), 2));
}

int ValidOrientation(uint32_t value) {
    return value >= kAsStored && value <= kLastOrientation ? static_cast<int>(value) : kAsStored;
}

/// The orientation tag of the first directory of the TIFF data of an Exif block.
int OrientationIn(const std::string& data) {
    const std::optional<TiffForm> form = TiffFormOf(data);
    if (!form)
        return kAsStored;
    const TiffReader tiff(data, *form);
    return ValidOrientation(ShortTag(tiff, FirstDirectoryOffset(tiff), kOrientationTag));
}

/// The first directory of a TIFF file, as far as the file holds it.
std::optional<TiffReader> FirstTiffDirectory(std::FILE* file, const std::string& header) {
    const std::optional<TiffForm> form = TiffFormOf(header);
    if (!form)
        return std::nullopt;
    const uint64_t directory = FirstDirectoryOffset(TiffReader(header, *form));
    const size_t countBytes = size_t(form->CountBytes());
    std::string count(countBytes, '\0');
    if (directory > uint64_t{LONG_MAX} || std::fseek(file, long(directory), SEEK_SET) != 0 ||
        std::fread(count.data(), 1, countBytes, file) != countBytes)
        return std::nullopt;
    const size_t entries =
        size_t(std::min<uint64_t>(TiffReader(count, *form).Number(0, form->CountBytes()), kMostIfdEntries));
    std::string data = count + std::string(entries * form->EntryBytes(), '\0');
    data.resize(countBytes + std::fread(data.data() + countBytes, 1, entries * form->EntryBytes(), file));
    return TiffReader(std::move(data), *form, size_t(directory));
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
    /// The image library mirrors and turns a TIFF picture of YCbCr or L*a*b* colours as far as that takes no swap of
    /// width and height: those of 5 to 8 as 1 to 4. It leaves every other kind as stored, a JPEG-compressed one of RGB
    /// or grey colours too, and an uncompressed one in tiles, as measured.
    bool flipsApplied = false;
};

bool LibraryStandsIt(const TiffReader& tiff) {
    const uint32_t colours = ShortTag(tiff, tiff.Base(), kPhotometricTag);
    if (std::find(std::begin(kConvertedColours), std::end(kConvertedColours), colours) == std::end(kConvertedColours))
        return false;
    const uint32_t compression = ShortTag(tiff, tiff.Base(), kCompressionTag);
    const bool tiled = TagEntry(tiff, tiff.Base(), kTileWidthTag).has_value();
    return !tiled || (compression != 0 && compression != kNoCompression);
}

FileOrientation OrientationOfFile(std::FILE* file) {
    std::string header(kTiffHeaderBytes, '\0');
    header.resize(std::fread(header.data(), 1, header.size(), file));
    if (header.size() >= 2 && uint8_t(header[0]) == kMarkerStart && uint8_t(header[1]) == kStartOfImage) {
        return std::fseek(file, 2, SEEK_SET) == 0 ? FileOrientation{OrientationOfJpeg(file), false} : FileOrientation{};
    }
    const std::optional<TiffReader> tiff = FirstTiffDirectory(file, header);
    if (!tiff)
        return {};
    return {ValidOrientation(ShortTag(*tiff, tiff->Base(), kOrientationTag)), LibraryStandsIt(*tiff)};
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
