#include "media/image/library/tiff_extent.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "media/input_file.h"

namespace {

constexpr uint16_t kClassicMagic = 42;
constexpr uint16_t kBigMagic = 43;
/// More entries than this in one directory is no picture that libtiff reads either.
constexpr uint64_t kMostEntries = 4096;
constexpr uint64_t kUncompressed = 1;

enum Tag : uint16_t {
    kImageWidth = 256,
    kImageLength = 257,
    kBitsPerSample = 258,
    kCompression = 259,
    kPhotometric = 262,
    kStripOffsets = 273,
    kSamplesPerPixel = 277,
    kRowsPerStrip = 278,
    kStripByteCounts = 279,
    kPlanarConfig = 284,
    kColorMap = 320,
    kTileOffsets = 324,
    kTileByteCounts = 325,
    kExtraSamples = 338,
    kSampleFormat = 339,
    kJpegTables = 347,
    kYCbCrSubsampling = 530,
    kReferenceBlackWhite = 532,
    kIccProfile = 34675,
};

/// The tags whose values the picture is drawn by.
constexpr uint16_t kPictureTags[] = {kBitsPerSample, kStripOffsets,     kStripByteCounts,     kColorMap,
                                     kTileOffsets,   kTileByteCounts,   kExtraSamples,        kSampleFormat,
                                     kJpegTables,    kYCbCrSubsampling, kReferenceBlackWhite, kIccProfile};

/// Bytes of one value of a field type; 0 for a type that is not known.
uint64_t TypeBytes(uint16_t type) {
    constexpr uint8_t kBytes[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 4, 0, 0, 8, 8, 8};
    return type < std::size(kBytes) ? kBytes[type] : 0;
}

class TiffFile {
public:
    explicit TiffFile(InputFile file) : fFile(std::move(file)) {
        if (fFile && std::fseek(fFile.get(), 0, SEEK_END) == 0)
            fSize = uint64_t(std::max(0L, std::ftell(fFile.get())));
    }

    uint64_t Size() const { return fSize; }
    bool Contains(uint64_t offset, uint64_t bytes) const { return offset <= fSize && bytes <= fSize - offset; }

    /// An unsigned number of `bytes` at `offset`, in the file's order; nothing past the file's end.
    std::optional<uint64_t> Number(uint64_t offset, int bytes) {
        const std::vector<uint64_t> numbers = Numbers(offset, bytes, 1);
        return numbers.empty() ? std::nullopt : std::optional(numbers[0]);
    }

    /// `count` numbers one after another, read at once; empty where they go past the file's end.
    std::vector<uint64_t> Numbers(uint64_t offset, int bytes, uint64_t count) {
        if (count > fSize / uint64_t(bytes) || !Contains(offset, count * bytes) ||
            std::fseek(fFile.get(), long(offset), SEEK_SET) != 0)
            return {};
        std::vector<uint8_t> stored(count * bytes);
        if (std::fread(stored.data(), 1, stored.size(), fFile.get()) != stored.size())
            return {};
        std::vector<uint64_t> numbers(count);
        for (uint64_t n = 0; n < count; ++n) {
            const uint8_t* first = stored.data() + n * bytes;
            for (int i = 0; i < bytes; ++i)
                numbers[n] |= uint64_t(first[fBigEndian ? bytes - 1 - i : i]) << (8 * i);
        }
        return numbers;
    }

    void SetBigEndian(bool bigEndian) { fBigEndian = bigEndian; }

private:
    InputFile fFile;
    uint64_t fSize = 0;
    bool fBigEndian = false;
};

struct Entry {
    uint16_t tag = 0;
    uint16_t type = 0;
    uint64_t count = 0;
    uint64_t valueOffset = 0;  ///< Where the values lie, in the entry or where it points.
    bool beyondFile = false;
};

/// The values of an array of offsets or byte counts; empty for a type that is none of theirs.
std::vector<uint64_t> Values(TiffFile& file, const Entry& entry) {
    const uint64_t bytes = TypeBytes(entry.type);
    if (entry.beyondFile || (entry.type != 3 && entry.type != 4 && entry.type != 16))
        return {};
    return file.Numbers(entry.valueOffset, int(bytes), entry.count);
}

/// The first value of a field of numbers; nothing for a field that is not there or holds none.
std::optional<uint64_t> FirstValue(TiffFile& file, const Entry* entry) {
    if (!entry || entry->count == 0 || entry->beyondFile || (entry->type != 3 && entry->type != 4 && entry->type != 16))
        return std::nullopt;
    return file.Number(entry->valueOffset, int(TypeBytes(entry->type)));
}

using StripRows = std::function<std::optional<uint64_t>(size_t strip, size_t strips)>;

/// `stripRows`: for an uncompressed picture, the bytes of the rows each strip holds. Some writers record a longer
/// length for a strip, for the last one that of a full strip's rows where the picture ends in fewer, or for a picture
/// of one strip one that goes past the file's end; libtiff reads each strip by its rows instead, so it is cut only
/// when they do not fit.
bool PartsBeyondFile(TiffFile& file, const Entry* offsets, const Entry* counts, const StripRows& stripRows = {}) {
    if (!offsets || !counts)
        return false;
    const std::vector<uint64_t> starts = Values(file, *offsets);
    std::vector<uint64_t> lengths = Values(file, *counts);
    for (size_t i = 0; i < std::min(starts.size(), lengths.size()); ++i) {
        const std::optional<uint64_t> rows = stripRows ? stripRows(i, starts.size()) : std::nullopt;
        if (!file.Contains(starts[i], rows ? std::min(lengths[i], *rows) : lengths[i]))
            return true;
    }
    return false;
}

/// How many pixels across and down one block of YCbCr samples covers: the luma of each, then one Cb and one Cr for the
/// block. Pixels that are stored one by one are blocks of 1 x 1 for this.
struct SampleBlock {
    uint64_t across = 1;
    uint64_t down = 1;
};

constexpr uint64_t kYCbCr = 6;
constexpr uint64_t kContiguous = 1;

SampleBlock SampleBlockOf(TiffFile& file, const std::function<const Entry*(uint16_t)>& find, uint64_t samples) {
    if (FirstValue(file, find(kPhotometric)) != kYCbCr || samples != 3 ||
        FirstValue(file, find(kPlanarConfig)).value_or(kContiguous) != kContiguous)
        return {};
    const Entry* subsampling = find(kYCbCrSubsampling);
    const std::vector<uint64_t> stated = subsampling ? Values(file, *subsampling) : std::vector<uint64_t>();
    if (stated.size() < 2)
        return {2, 2};  // What a file that says nothing means.
    const auto valid = [](uint64_t n) { return n == 1 || n == 2 || n == 4; };
    return valid(stated[0]) && valid(stated[1]) ? SampleBlock{stated[0], stated[1]} : SampleBlock{};
}

/// The bytes of the rows each strip of an uncompressed picture holds, given its number and how many strips there are;
/// nothing for a compressed picture, or one that says too little.
StripRows UncompressedStripRows(TiffFile& file, const std::function<const Entry*(uint16_t)>& find) {
    if (FirstValue(file, find(kCompression)).value_or(kUncompressed) != kUncompressed)
        return {};
    const std::optional<uint64_t> width = FirstValue(file, find(kImageWidth));
    const std::optional<uint64_t> length = FirstValue(file, find(kImageLength));
    const uint64_t bits = FirstValue(file, find(kBitsPerSample)).value_or(1);
    const uint64_t samples = FirstValue(file, find(kSamplesPerPixel)).value_or(1);
    constexpr uint64_t kMost = UINT32_MAX;  // Each is a short or a long, so no product below overflows.
    const uint64_t rowsPerStrip = std::min(FirstValue(file, find(kRowsPerStrip)).value_or(kMost), kMost);
    if (!width || !length || bits > 64 || samples > 0xffff || *width > kMost || *length > kMost || rowsPerStrip == 0)
        return {};
    // Each strip of a picture stored plane by plane holds one sample of its pixels.
    const bool byPlanes = FirstValue(file, find(kPlanarConfig)).value_or(kContiguous) != kContiguous;
    const uint64_t planes = byPlanes ? samples : 1;
    const SampleBlock block = SampleBlockOf(file, find, samples);
    const uint64_t blockSamples = byPlanes                         ? 1
                                  : block.across * block.down == 1 ? samples
                                                                   : block.across * block.down + 2;
    const uint64_t blocksAcross = (*width + block.across - 1) / block.across;
    const uint64_t blockRows = (*length + block.down - 1) / block.down;
    const uint64_t rowBytes = (blocksAcross * bits * blockSamples + 7) / 8;
    if (blockRows != 0 && rowBytes > UINT64_MAX / blockRows)
        return {};
    const uint64_t stripBlockRows = (std::min(rowsPerStrip, *length) + block.down - 1) / block.down;
    const uint64_t stripsEach = stripBlockRows == 0 ? 0 : (blockRows + stripBlockRows - 1) / stripBlockRows;
    return [=](size_t strip, size_t strips) -> std::optional<uint64_t> {
        if (strips == 1)
            return rowBytes * blockRows;
        if (stripsEach == 0 || strips != stripsEach * planes)
            return std::nullopt;  // Strips that are not those of its rows: each is read by its recorded length.
        const uint64_t first = (strip % stripsEach) * stripBlockRows;
        return rowBytes * std::min(stripBlockRows, blockRows - first);
    };
}

/// The first directory of a file, as far as the file holds it.
struct Directory {
    bool tiff = false;  ///< Whether the file begins as a TIFF file does.
    bool cut = false;   ///< Whether the file ends before the directory, or before the values of a picture's tag.
    std::vector<Entry> entries;
};

Directory FirstDirectory(TiffFile& file) {
    const std::optional<uint64_t> order = file.Number(0, 2);
    if (!order || (*order != 0x4949 && *order != 0x4D4D))
        return {};
    file.SetBigEndian(*order == 0x4D4D);
    const std::optional<uint64_t> magic = file.Number(2, 2);
    if (!magic || (*magic != kClassicMagic && *magic != kBigMagic))
        return {};
    Directory read;
    read.tiff = true;
    const bool big = *magic == kBigMagic;
    const int offsetBytes = big ? 8 : 4;
    const int countBytes = big ? 8 : 2;
    const std::optional<uint64_t> directory = file.Number(big ? 8 : 4, offsetBytes);
    const std::optional<uint64_t> entryCount =
        directory ? file.Number(*directory, countBytes) : std::optional<uint64_t>();
    const uint64_t entryBytes = 4 + 2 * uint64_t(offsetBytes);
    read.cut = !entryCount;
    if (!entryCount || *entryCount > kMostEntries)
        return read;
    read.cut = !file.Contains(*directory + countBytes, *entryCount * entryBytes);
    for (uint64_t i = 0; i < *entryCount && !read.cut; ++i) {
        const uint64_t at = *directory + countBytes + i * entryBytes;
        Entry entry;
        entry.tag = uint16_t(file.Number(at, 2).value_or(0));
        entry.type = uint16_t(file.Number(at + 2, 2).value_or(0));
        entry.count = file.Number(at + 4, offsetBytes).value_or(0);
        const uint64_t typeBytes = TypeBytes(entry.type);
        if (typeBytes == 0 || entry.count > file.Size())
            continue;
        const uint64_t bytes = entry.count * typeBytes;
        entry.valueOffset = bytes <= uint64_t(offsetBytes) ? at + 4 + offsetBytes
                                                           : file.Number(at + 4 + offsetBytes, offsetBytes).value_or(0);
        entry.beyondFile = !file.Contains(entry.valueOffset, bytes);
        read.cut = entry.beyondFile &&
                   std::find(std::begin(kPictureTags), std::end(kPictureTags), entry.tag) != std::end(kPictureTags);
        read.entries.push_back(entry);
    }
    return read;
}

std::function<const Entry*(uint16_t)> Finder(const std::vector<Entry>& entries) {
    return [&entries](uint16_t tag) -> const Entry* {
        const auto found = std::find_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.tag == tag; });
        return found == entries.end() ? nullptr : &*found;
    };
}

}  // namespace

bool TiffEndsBeforeItsPicture(const char* path) {
    TiffFile file(OpenInputFile(path));
    const Directory directory = FirstDirectory(file);
    if (!directory.tiff || directory.cut)
        return directory.cut;
    const auto find = Finder(directory.entries);
    return PartsBeyondFile(file, find(kStripOffsets), find(kStripByteCounts), UncompressedStripRows(file, find)) ||
           PartsBeyondFile(file, find(kTileOffsets), find(kTileByteCounts));
}

bool IsTiffOfIccLab(const char* path) {
    TiffFile file(OpenInputFile(path));
    const Directory directory = FirstDirectory(file);
    constexpr uint64_t kIccLab = 9;
    return directory.tiff && FirstValue(file, Finder(directory.entries)(kPhotometric)) == kIccLab;
}
