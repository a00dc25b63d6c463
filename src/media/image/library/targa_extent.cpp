/*
 * Walks a Targa file from front to back without decoding it, to learn whether its bytes last as
 * long as its header promises. The steps keep the file's order: header, then identification field
 * and colour map, then pixels. ByteStream only moves forward, and the point where it runs out
 * decides the answer.
 */
#include "media/image/library/targa_extent.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "media/input_file.h"

namespace {

constexpr int kHeaderBytes = 18;
constexpr int kRunLengthTypeBit = 8;
constexpr int kRepeatBit = 0x80;
constexpr size_t kBufferBytes = 1 << 16;

/// Hands out a file's bytes in order, and skips over them, reading a block at a time.
class ByteStream {
public:
    explicit ByteStream(InputFile file) : fFile(std::move(file)) {}

    /// -1 at the end.
    int Next() {
        if (fAt == fBuffer.size() && !Fill())
            return -1;
        return fBuffer[fAt++];
    }

    /// False where the file ends first.
    bool Skip(uint64_t count) {
        while (count > 0) {
            if (fAt == fBuffer.size() && !Fill())
                return false;
            const uint64_t here = std::min<uint64_t>(count, fBuffer.size() - fAt);
            fAt += size_t(here);
            count -= here;
        }
        return true;
    }

private:
    bool Fill() {
        fBuffer.resize(kBufferBytes);
        // Shrinks the buffer to what was read, so a short last block leaves no stale bytes to hand
        // out, and a file that did not open acts as an empty one.
        fBuffer.resize(fFile ? std::fread(fBuffer.data(), 1, kBufferBytes, fFile.get()) : 0);
        fAt = 0;
        return !fBuffer.empty();
    }

    InputFile fFile;
    std::vector<uint8_t> fBuffer;
    size_t fAt = 0;
};

}  // namespace

bool TargaEndsBeforeItsPicture(const char* path) {
    ByteStream file(OpenInputFile(path));
    uint8_t header[kHeaderBytes];
    for (uint8_t& byte : header) {
        const int next = file.Next();
        // Too short for a header means no Targa, so it is not reported as cut.
        if (next < 0)
            return false;
        byte = uint8_t(next);
    }
    const int type = header[2];
    // Bits round up to whole bytes: 15 bits give (15 + 7) / 8 = 2.
    const int pixelBytes = (header[16] + 7) / 8;
    const uint64_t mapBytes = uint64_t(header[5] | header[6] << 8) * ((header[7] + 7) / 8);
    const uint64_t pixels = uint64_t(header[12] | header[13] << 8) * (header[14] | header[15] << 8);
    // Types 9 to 11 are the run-length forms of 1 to 3: 10 without its bit 8 is 2.
    const int kind = type & ~kRunLengthTypeBit;
    if (header[1] > 1 || kind < 1 || kind > 3 || pixelBytes == 0)
        return false;
    if (!file.Skip(header[0] + (header[1] == 1 ? mapBytes : 0)))
        return true;
    if (!(type & kRunLengthTypeBit))
        return !file.Skip(pixels * pixelBytes);
    // A packet holds one pixel that it repeats, or the pixels that it counts.
    for (uint64_t read = 0; read < pixels;) {
        const int packet = file.Next();
        if (packet < 0)
            return true;
        // With 3-byte pixels, 0x83 stands for 4 pixels in 3 stored bytes, and 0x03 for 4 pixels in
        // 12.
        const int count = (packet & ~kRepeatBit) + 1;
        if (!file.Skip(uint64_t(packet & kRepeatBit ? 1 : count) * pixelBytes))
            return true;
        read += count;
    }
    return false;
}
