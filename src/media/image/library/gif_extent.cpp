#include "media/image/library/gif_extent.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "media/image/codecs/gif_format.h"
#include "media/input_file.h"

namespace {

/// A file's bytes, read in order; past the end, numbers are 0 and the reader stays failed.
class Bytes {
public:
    explicit Bytes(const char* path) {
        const InputFile file = OpenInputFile(path);
        uint8_t block[1 << 16];
        size_t got = 0;
        while (file && (got = std::fread(block, 1, sizeof block, file.get())) > 0)
            fBytes.insert(fBytes.end(), block, block + got);
    }

    bool Failed() const { return fFailed; }
    size_t Remaining() const { return fBytes.size() - fAt; }
    bool StartsWith(const char* text) const {
        return fBytes.size() >= std::strlen(text) && std::memcmp(fBytes.data(), text, std::strlen(text)) == 0;
    }

    void Skip(size_t count) {
        fFailed = fFailed || count > Remaining();
        fAt = fFailed ? fBytes.size() : fAt + count;
    }
    int U8() {
        Skip(1);
        return fFailed ? 0 : fBytes[fAt - 1];
    }
    int U16() {
        const int low = U8();
        return low | U8() << 8;
    }

private:
    std::vector<uint8_t> fBytes;
    size_t fAt = 0;
    bool fFailed = false;
};

void SkipColorTable(Bytes& bytes, int flags) {
    if (flags & kGifHasColorTableBit)
        bytes.Skip(3 * (size_t{2} << (flags & kGifColorTableSizeBits)));
}

}  // namespace

bool GifClaimsMoreThanItHolds(const char* path) {
    Bytes bytes(path);
    if (!bytes.StartsWith("GIF"))
        return false;
    bytes.Skip(10);  // The signature, its version, and the size of the screen.
    const int screenFlags = bytes.U8();
    bytes.Skip(2);  // The background colour and the aspect ratio.
    SkipColorTable(bytes, screenFlags);
    int introducer = 0;
    while (!bytes.Failed() && (introducer = bytes.U8()) != kGifImageIntroducer) {
        if (introducer == kGifTrailer)
            return false;
        if (introducer != kGifExtensionIntroducer)
            continue;   // As the readers do, a stray byte is passed over.
        bytes.Skip(1);  // Its label.
        while (const int blockSize = bytes.U8())
            bytes.Skip(size_t(blockSize));
    }
    bytes.Skip(4);  // Its place on the screen.
    const int64_t width = bytes.U16();
    const int64_t height = bytes.U16();
    SkipColorTable(bytes, bytes.U8());
    const int codeSize = bytes.U8();
    return !bytes.Failed() && codeSize >= kGifSmallestCodeSize && codeSize <= kGifLargestCodeSize &&
           !GifDataCouldHoldPixels(bytes.Remaining(), codeSize, width * height);
}
