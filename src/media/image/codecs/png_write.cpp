// Writes 32-bit PNG files. Rendered frames are flat colours and smooth ramps, which the Paeth filter turns mostly
// into runs of zeros; matching runs alone then packs them within 2 % of the size that libpng's defaults give, in a
// fraction of its time, since libpng filters a row byte by byte with a branch for each (docs/performance.md has the
// figures). The file holds the signature, IHDR, IDAT chunks and IEND, as libpng wrote it. The rows are compressed by
// our own run-length deflater, which finds runs by a bit for each byte that repeats the one before, and wrapped as a
// zlib stream here. The chunks' CRC is the archive's, which folds 64 bytes a step where the processor multiplies
// without carries.

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <utility>
#include <vector>

#ifdef __x86_64__
#include <immintrin.h>
#endif

#include "archive/crc/digest.h"
#include "gfx/image/alpha_rows.h"
#include "gfx/image/vector_level.h"
#include "gfx/image/wide_lanes.h"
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

/// What a thread's writer keeps from one picture to the next: the frames of a sequence are alike, and the room that
/// one took the next takes again, without making it, growing it or clearing it first.
struct KeptRoom {
    RunDeflater deflater;
    std::vector<uint8_t> chunk;          ///< An IDAT chunk's data.
    std::vector<uint8_t> straightAbove;  ///< A row of a picture over black, or of zeros above a picture's first.
    std::vector<uint8_t> straight;
    std::vector<uint8_t> filtered;
};

KeptRoom& ThreadRoom() {
    thread_local KeptRoom room;
    return room;
}

/// Compresses the filtered rows into IDAT chunks, as a zlib stream.
class PixelData {
public:
    PixelData(std::FILE* file, KeptRoom& room) : fFile(file), fDeflater(room.deflater), fChunk(room.chunk) {
        fDeflater.Restart();
    }

    bool Add(const uint8_t* bytes, size_t size) {
        fDeflater.Add(bytes, size);
        return fDeflater.OutputSize() < kChunkBytes || Flush();
    }

    bool AddZeros(size_t count) {
        fDeflater.AddZeros(count);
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
    RunDeflater& fDeflater;
    bool fStarted = false;
    std::vector<uint8_t>& fChunk;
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

/// Bytes compared with the row above at a time: eight pixels.
constexpr size_t kStepBytes = 32;

/// How many bytes from the first, in whole steps, are alike in `a` and `b` (`kAlike`) or differ in every step (not
/// `kAlike`), up to `size`, a whole number of steps; one loop for each level of vectors.
template <bool kAlike>
size_t StepsSse2(const uint8_t* a, const uint8_t* b, size_t size) {
    size_t at = 0;
#ifdef __SSE2__
    const auto load = [](const uint8_t* from) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(from)); };
    for (; at < size; at += kStepBytes) {
        const __m128i same = _mm_and_si128(_mm_cmpeq_epi8(load(a + at), load(b + at)),
                                           _mm_cmpeq_epi8(load(a + at + 16), load(b + at + 16)));
        if ((_mm_movemask_epi8(same) == 0xFFFF) != kAlike)
            break;
    }
#else
    for (; at < size && (std::memcmp(a + at, b + at, kStepBytes) == 0) == kAlike; at += kStepBytes) {
    }
#endif
    return at;
}

#ifdef __x86_64__
// The helper that returns a wide vector is always inlined into the loop compiled for AVX2, so no call passes it in
// registers that the processor may lack, which is what this warning is about.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
/// The bits that differ in the step from `a` and the one from `b`.
[[gnu::always_inline]] PANELVIA_AVX2 inline __m256i Differ(const uint8_t* a, const uint8_t* b) {
    return _mm256_xor_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(a)),
                            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b)));
}
#pragma GCC diagnostic pop

template <bool kAlike>
PANELVIA_AVX2 size_t StepsAvx2(const uint8_t* a, const uint8_t* b, size_t size) {
    size_t at = 0;
    // Alike bytes mostly go on for long: four steps a test while they last, then the step that differs is found.
    for (; kAlike && at + 4 * kStepBytes <= size; at += 4 * kStepBytes) {
        const __m256i any =
            _mm256_or_si256(_mm256_or_si256(Differ(a + at, b + at), Differ(a + at + kStepBytes, b + at + kStepBytes)),
                            _mm256_or_si256(Differ(a + at + 2 * kStepBytes, b + at + 2 * kStepBytes),
                                            Differ(a + at + 3 * kStepBytes, b + at + 3 * kStepBytes)));
        if (!_mm256_testz_si256(any, any))
            break;
    }
    for (; at < size; at += kStepBytes) {
        const __m256i step = Differ(a + at, b + at);
        if (bool(_mm256_testz_si256(step, step)) != kAlike)
            break;
    }
    return at;
}
#endif

template <bool kAlike>
size_t Steps(const uint8_t* a, const uint8_t* b, size_t size, VectorLevel level) {
#ifdef __x86_64__
    if (level == VectorLevel::kAvx2)
        return StepsAvx2<kAlike>(a, b, size);
#endif
    return StepsSse2<kAlike>(a, b, size);
}

/// Makes the rows of a frame over black straight and filters them, giving the pixel data only what changed from
/// the row above. A pixel that repeats the one above it in the frame, and whose left neighbour does too, is
/// straight alike and filters to zeros, which the pixel data take as a run unread: most of a frame, whose parts
/// change little from row to row. The rest is made straight and filtered in stretches of whole steps.
class RowsOverBlack {
public:
    RowsOverBlack(int width, KeptRoom& room)
        : fWidth(width),
          fStraightAbove(room.straightAbove),
          fStraight(room.straight),
          fFiltered(room.filtered),
          fLevel(CurrentVectorLevel()) {
        const size_t rowBytes = size_t(width) * kBytesPerPixel;
        fStraightAbove.assign(rowBytes, 0);  // Zeros above the first row.
        // Every byte of these is written before it is read.
        fStraight.resize(rowBytes);
        fFiltered.resize(rowBytes);
    }

    /// Row `row` of the frame, whose row before is `above` (none for the first).
    bool Add(PixelData& data, const uint8_t* row, const uint8_t* above) {
        static constexpr uint8_t kFilter = kPaethFilter;
        if (!data.Add(&kFilter, 1))
            return false;
        const size_t size = fStraight.size();
        const size_t steps = size / kStepBytes * kStepBytes;  // The bytes after them are the row's last step.
        size_t zerosFrom = 0;                                 // The first of the zeros not yet given.
        for (size_t at = 0; at < size;) {
            if (above) {
                at += Steps<true>(row + at, above + at, steps - at, fLevel);
                if (at == steps && std::memcmp(row + at, above + at, size - at) == 0)
                    at = size;
                if (at == size)
                    break;
            }
            const size_t first = at;
            at = above ? at + Steps<false>(row + at, above + at, steps - at, fLevel) : size;
            if (at == steps)
                at = size;
            // The pixel after the stretch repeats the one above but its left neighbour may not.
            const int from = int(first / kBytesPerPixel), end = int(at / kBytesPerPixel);
            const int to = std::min(end + 1, fWidth);
            if (!data.AddZeros(first - zerosFrom) || !AddStretch(data, row, from, end, to))
                return false;
            zerosFrom = size_t(to) * kBytesPerPixel;
        }
        return data.AddZeros(size - zerosFrom);
    }

private:
    /// Filters pixels `from` to `to`, of which those up to `end` changed from the row above.
    bool AddStretch(PixelData& data, const uint8_t* row, int from, int end, int to) {
        Pixel32* const straight = reinterpret_cast<Pixel32*>(fStraight.data());
        // The pixels beside the stretch repeat those above, whose straight colours the row holds from the last row
        // in which their step changed.
        DivideRowByAlpha(reinterpret_cast<const Pixel32*>(row) + from, straight + from, end - from, fLevel);
        PaethFilterPixels(fStraight.data(), fStraightAbove.data(), from, to, fFiltered.data(), fLevel);
        // Only the stretch changed, and the next stretch reads none of it from above.
        const size_t at = size_t(from) * kBytesPerPixel;
        std::memcpy(fStraightAbove.data() + at, fStraight.data() + at, size_t(end - from) * kBytesPerPixel);
        return data.Add(fFiltered.data() + at, size_t(to - from) * kBytesPerPixel);
    }

    int fWidth;
    std::vector<uint8_t>& fStraightAbove;  ///< The row before, straight.
    std::vector<uint8_t>& fStraight;       ///< This row, straight: each step as of the last row in which it changed.
    std::vector<uint8_t>& fFiltered;       ///< The stretches of this row, filtered.
    VectorLevel fLevel;
};

/// With `overBlack` the image's colours are composited over black, and made straight in rows of the writer's own
/// before they are filtered. The image is left as it was, so that a writer may compare it with the next frame.
bool WriteImage(std::FILE* file, const QK_image& image, bool overBlack) {
    if (image.width < 1 || image.height < 1 || !WriteHeader(file, image))
        return false;
    const size_t rowBytes = size_t(image.width) * kBytesPerPixel;
    KeptRoom& room = ThreadRoom();
    PixelData data(file, room);
    if (overBlack) {
        RowsOverBlack rows(image.width, room);
        for (int y = 0; y < image.height; ++y) {
            if (y + kRowsAhead < image.height)
                PrefetchRow(image.RowPtr(y + kRowsAhead), rowBytes);
            if (!rows.Add(data, image.RowPtr(y), y == 0 ? nullptr : image.RowPtr(y - 1)))
                return false;
        }
        return data.Finish() && WriteChunk(file, "IEND", nullptr, 0);
    }
    std::vector<uint8_t>& zeros = room.straightAbove;  // Above the first row.
    zeros.assign(rowBytes, 0);
    std::vector<uint8_t>& filtered = room.filtered;
    filtered.resize(1 + rowBytes);
    filtered[0] = kPaethFilter;
    for (int y = 0; y < image.height; ++y) {
        if (y + kRowsAhead < image.height)
            PrefetchRow(image.RowPtr(y + kRowsAhead), rowBytes);
        PaethFilterRow(image.RowPtr(y), y == 0 ? zeros.data() : image.RowPtr(y - 1), image.width, &filtered[1]);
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
