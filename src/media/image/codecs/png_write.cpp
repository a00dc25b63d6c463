// Writes 32-bit PNG files. Rendered frames are flat colours and smooth ramps, which the Paeth filter turns mostly
// into runs of zeros; matching runs alone then packs them within 2 % of the size that libpng's defaults give, in a
// fraction of its time, since libpng filters a row byte by byte with a branch for each (docs/performance.md has the
// figures). The file holds the signature, IHDR, IDAT chunks and IEND, as libpng wrote it. The rows are compressed by
// our own run-length deflater, which finds a run 16 or 32 bytes a step, and wrapped as a zlib stream here. The chunks'
// CRC is the archive's, which folds 64 bytes a step where the processor multiplies without carries.

#include <array>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <utility>
#include <vector>

#include "archive/crc/digest.h"
#include "gfx/image/alpha_rows.h"
#include "media/image/codecs/codecs.h"
#include "media/image/codecs/paeth_filter.h"
#include "media/image/codecs/run_deflater.h"

namespace {

constexpr uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
constexpr int kBitDepth = 8;
constexpr int kColorTypeRGBA = 6;
constexpr int kPaethFilter = 4;
constexpr int kBytesPerPixel = 4;
/// The two bytes before a zlib stream of a 32 KB window and the fastest level: the method, the window and the check
/// bits, and no preset dictionary.
constexpr uint8_t kStreamHead[] = {0x78, 0x01};
/// The pixel data goes out in chunks of at least this size, but the last.
constexpr size_t kChunkBytes = 8192;

void PutBigEndian(uint8_t* at, uint32_t value) {
    at[0] = uint8_t(value >> 24);
    at[1] = uint8_t(value >> 16);
    at[2] = uint8_t(value >> 8);
    at[3] = uint8_t(value);
}

bool WriteChunk(std::FILE* file, const char (&type)[5], const uint8_t* data, size_t size) {
    std::array<uint8_t, 8> head{};
    PutBigEndian(head.data(), uint32_t(size));
    std::memcpy(head.data() + 4, type, 4);
    uint32_t crc = crc::update_crc32(0, reinterpret_cast<const char*>(head.data() + 4), 4);
    if (size > 0)
        crc = crc::update_crc32(crc, reinterpret_cast<const char*>(data), size);
    std::array<uint8_t, 4> tail{};
    PutBigEndian(tail.data(), crc);
    return std::fwrite(head.data(), 1, head.size(), file) == head.size() &&
           (size == 0 || std::fwrite(data, 1, size, file) == size) &&
           std::fwrite(tail.data(), 1, tail.size(), file) == tail.size();
}

/// Compresses the filtered rows into IDAT chunks, as a zlib stream.
class PixelData {
public:
    explicit PixelData(std::FILE* file) : fFile(file) {}

    bool Add(const uint8_t* bytes, size_t size) {
        fDeflater.Add(bytes, size);
        return fDeflater.OutputSize() < kChunkBytes || Flush();
    }

    bool Finish() {
        fDeflater.Finish();
        return Flush(true);
    }

private:
    /// Puts what is compressed so far into a chunk: the stream's head before the first, its checksum after the last.
    bool Flush(bool last = false) {
        fChunk.clear();
        if (!std::exchange(fStarted, true))
            fChunk.insert(fChunk.end(), std::begin(kStreamHead), std::end(kStreamHead));
        fChunk.insert(fChunk.end(), fDeflater.Output(), fDeflater.Output() + fDeflater.OutputSize());
        fDeflater.Take(fDeflater.OutputSize());
        if (last) {
            uint8_t checksum[4];
            PutBigEndian(checksum, fDeflater.Checksum());
            fChunk.insert(fChunk.end(), std::begin(checksum), std::end(checksum));
        }
        return WriteChunk(fFile, "IDAT", fChunk.data(), fChunk.size());
    }

    std::FILE* fFile;
    RunDeflater fDeflater;
    bool fStarted = false;
    std::vector<uint8_t> fChunk;
};

bool WriteHeader(std::FILE* file, const QK_image& image) {
    std::array<uint8_t, 13> header{};
    PutBigEndian(header.data(), uint32_t(image.width));
    PutBigEndian(header.data() + 4, uint32_t(image.height));
    header[8] = kBitDepth;
    header[9] = kColorTypeRGBA;  // Compression, filter method and interlacing stay 0.
    return std::fwrite(kSignature, 1, sizeof kSignature, file) == sizeof kSignature &&
           WriteChunk(file, "IHDR", header.data(), header.size());
}

/// Rows are asked for this far ahead of the one being filtered: a frame comes from another thread, whose cache
/// holds much of it, and each of its lines takes a while to come over.
constexpr int kRowsAhead = 2;
constexpr size_t kCacheLineBytes = 64;

void PrefetchRow(const uint8_t* row, size_t bytes) {
    for (size_t at = 0; at < bytes; at += kCacheLineBytes)
        __builtin_prefetch(row + at);
}

/// With `overBlack` the image's colours are composited over black, and each row is made straight in a copy of its
/// own before it is filtered, while it is at hand; the row above it is straight already. The image is left as it
/// was, so that a writer may compare it with the next frame.
bool WriteImage(std::FILE* file, const QK_image& image, bool overBlack) {
    if (image.width < 1 || image.height < 1 || !WriteHeader(file, image))
        return false;
    const size_t rowBytes = size_t(image.width) * kBytesPerPixel;
    const std::vector<uint8_t> zeros(rowBytes);  // Above the first row.
    std::vector<uint8_t> filtered(1 + rowBytes);
    filtered[0] = kPaethFilter;
    // Over black: the row being filtered, made straight, and the one above it, taking turns.
    std::vector<uint8_t> straight(overBlack ? 2 * rowBytes : 0);
    PixelData data(file);
    for (int y = 0; y < image.height; ++y) {
        if (y + kRowsAhead < image.height)
            PrefetchRow(image.RowPtr(y + kRowsAhead), rowBytes);
        const uint8_t* row = image.RowPtr(y);
        const uint8_t* above = y == 0 ? zeros.data() : image.RowPtr(y - 1);
        if (overBlack) {
            uint8_t* const copy = straight.data() + size_t(y % 2) * rowBytes;
            DivideRowByAlpha(reinterpret_cast<const Pixel32*>(row), reinterpret_cast<Pixel32*>(copy), image.width);
            if (y > 0)
                above = straight.data() + size_t((y + 1) % 2) * rowBytes;
            row = copy;
        }
        PaethFilterRow(row, above, image.width, &filtered[1]);
        if (!data.Add(filtered.data(), filtered.size()))
            return false;
    }
    return data.Finish() && WriteChunk(file, "IEND", nullptr, 0);
}

}  // namespace

bool WritePNG(std::FILE* file, const QK_image& image, int /*quality*/) {
    return WriteImage(file, image, false);
}

bool WritePNGOverBlack(std::FILE* file, const QK_image& image, int /*quality*/) {
    return WriteImage(file, image, true);
}
