#include "media/image/library/jpeg_extent.h"

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdio>

#include "media/image/codecs/jpeg_data_end.h"
#include "media/input_file.h"

namespace {

constexpr int kStartOfImage = 0xD8;
constexpr int kBaseline = 0xC0;
constexpr int kExtended = 0xC1;
constexpr int kProgressive = 0xC2;
constexpr int kLossless = 0xC3;
constexpr int kStartOfScan = 0xDA;
constexpr int kEndOfImage = 0xD9;

/// Whether `marker` begins a frame header, of whatever coding.
bool IsFrame(int marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

int Byte(std::FILE* file) {
    return std::fgetc(file);
}

int Number(std::FILE* file) {
    const int high = Byte(file);
    const int low = Byte(file);
    return high < 0 || low < 0 ? -1 : high << 8 | low;
}

/// Parts of `count` that `of` of `most` take, rounded up: a component's samples across or down.
uint64_t Share(uint64_t count, uint64_t of, uint64_t most) {
    return (count * of + most - 1) / most;
}

/// Decodes a file's rows at an eighth of their size, for no more than their data, and tells whether libjpeg warned of
/// the data ending before them. Its errors come back by longjmp, so nothing with a destructor is made between the
/// setjmp and the calls into it.
struct EndWatch : jpeg_error_mgr {
    EndWatch() {
        jpeg_std_error(this);
        error_exit = [](j_common_ptr codec) { std::longjmp(static_cast<EndWatch*>(codec->err)->recovery, 1); };
        emit_message = [](j_common_ptr codec, int level) {
            auto* watch = static_cast<EndWatch*>(codec->err);
            if (level < 0 && watch->dataEnd.EndsBeforeRows(watch->msg_code)) {
                watch->endedEarly = true;
                std::longjmp(watch->recovery, 1);
            }
        };
    }

    std::jmp_buf recovery;
    JpegDataEnd dataEnd;
    bool endedEarly = false;
};

bool DecodeToTheEnd(std::FILE* file, EndWatch& watch, jpeg_decompress_struct& codec) {
    codec.err = &watch;
    if (setjmp(watch.recovery))
        return false;
    jpeg_create_decompress(&codec);
    jpeg_stdio_src(&codec, file);
    jpeg_read_header(&codec, TRUE);
    codec.scale_num = 1;
    codec.scale_denom = 8;
    jpeg_start_decompress(&codec);
    if (watch.dataEnd.EndedBeforeItsScans(codec)) {
        watch.endedEarly = true;
        return false;
    }
    const JSAMPARRAY row = codec.mem->alloc_sarray(reinterpret_cast<j_common_ptr>(&codec), JPOOL_IMAGE,
                                                   codec.output_width * codec.output_components, 1);
    while (codec.output_scanline < codec.output_height)
        jpeg_read_scanlines(&codec, row, 1);
    return true;
}

}  // namespace

bool JpegEndsBeforeItsRows(const char* path) {
    const InputFile file = OpenInputFile(path);
    if (!file)
        return false;
    EndWatch watch;
    jpeg_decompress_struct codec{};
    DecodeToTheEnd(file.get(), watch, codec);
    jpeg_destroy_decompress(&codec);
    return watch.endedEarly;
}

bool JpegClaimsMoreThanItHolds(const char* path) {
    const InputFile file = OpenInputFile(path);
    if (!file || Byte(file.get()) != 0xFF || Byte(file.get()) != kStartOfImage)
        return false;
    int marker = 0;
    while (true) {
        int byte = Byte(file.get());
        if (byte != 0xFF)
            return false;  // Not a marker where one belongs: the decoder says what it makes of that.
        while ((byte = Byte(file.get())) == 0xFF) {
        }
        marker = byte;
        if (marker < 0 || marker == kStartOfScan || marker == kEndOfImage)
            return false;  // No frame before the data.
        if (IsFrame(marker))
            break;
        const int length = Number(file.get());
        if (length < 2 || std::fseek(file.get(), length - 2, SEEK_CUR) != 0)
            return false;
    }
    // Arithmetic coding can take less than a bit for a block, and hierarchical frames are other frames' differences.
    if (marker != kBaseline && marker != kExtended && marker != kProgressive && marker != kLossless)
        return false;
    Number(file.get());  // Its length.
    Byte(file.get());    // Its precision.
    const int height = Number(file.get());
    const int width = Number(file.get());
    const int components = Byte(file.get());
    if (height <= 0 || width <= 0 || components <= 0)
        return false;  // A height of 0 is given after the first scan.
    struct Sampling {
        uint64_t across = 0;
        uint64_t down = 0;
    };
    Sampling sampling[256];
    Sampling most{1, 1};
    for (int i = 0; i < components; ++i) {
        Byte(file.get());  // Its identifier.
        const int factors = Byte(file.get());
        if (Byte(file.get()) < 0 || factors < 0)
            return false;
        sampling[i] = {uint64_t(std::max(1, factors >> 4)), uint64_t(std::max(1, factors & 15))};
        most = {std::max(most.across, sampling[i].across), std::max(most.down, sampling[i].down)};
    }
    if (std::fseek(file.get(), 0, SEEK_END) != 0)
        return false;
    const uint64_t fileBits = uint64_t(std::max(0L, std::ftell(file.get()))) * 8;
    // Every block of 8 x 8 samples of every component, or every sample of a lossless picture, takes a Huffman code of
    // a bit or more for its value or its first coefficient, in some scan.
    const uint64_t side = marker == kLossless ? 1 : 8;
    uint64_t leastBits = 0;
    for (int i = 0; i < components; ++i) {
        leastBits += (Share(uint64_t(width), sampling[i].across, most.across) + side - 1) / side *
                     ((Share(uint64_t(height), sampling[i].down, most.down) + side - 1) / side);
    }
    return leastBits > fileBits;
}
