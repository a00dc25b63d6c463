// JPEG files, through libjpeg. Its errors come back by longjmp, so no object with a destructor may be made between a
// setjmp and a call into the library.

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <sys/stat.h>

#include "base/math/numeric.h"
#include "media/image/codecs/codecs.h"
#include "media/image/codecs/colour_profile.h"
#include "media/image/codecs/ink_conversion.h"
#include "media/image/codecs/jpeg_data_end.h"
#include "media/image/codecs/jpeg_library.h"
#include "media/image/codecs/opaque_pixel.h"
#include "media/image/qk_image_io.h"
#include "media/input_file.h"

namespace {

/// An error manager that prints the message, unless `quiet`, and returns to `recovery`.
struct RecoveringErrors : jpeg_error_mgr {
    explicit RecoveringErrors(bool quiet = false) : quiet(quiet) {
        jpeg_std_error(this);
        error_exit = [](j_common_ptr codec) {
            auto* errors = static_cast<RecoveringErrors*>(codec->err);
            if (!errors->quiet)
                codec->err->output_message(codec);
            std::longjmp(errors->recovery, 1);
        };
        // The library makes up the rows of a file whose picture data ends early, however many it claims: such a
        // file is damaged, which the program says in its own words. One that lacks only its end marker is whole.
        defaultEmit = emit_message;
        emit_message = [](j_common_ptr codec, int level) {
            auto* errors = static_cast<RecoveringErrors*>(codec->err);
            if (level < 0 && errors->dataEnd.EndsBeforeRows(errors->msg_code))
                std::longjmp(errors->recovery, 1);
            if (level >= 0 || errors->msg_code != JWRN_JPEG_EOF)
                errors->defaultEmit(codec, level);
        };
    }

    std::jmp_buf recovery;
    void (*defaultEmit)(j_common_ptr codec, int level) = nullptr;
    JpegDataEnd dataEnd;
    bool quiet;
};

/// One row of samples that lives as long as the codec's image.
template <typename Codec>
JSAMPARRAY AllocateRow(Codec& codec, JDIMENSION samples) {
    return codec.mem->alloc_sarray(reinterpret_cast<j_common_ptr>(&codec), JPOOL_IMAGE, samples, 1);
}

void ConvertRow(const JSAMPLE* samples, int components, std::span<Pixel32> row) {
    for (Pixel32& pixel : row) {
        if (components == 3)
            pixel = OpaquePixel(samples[0], samples[1], samples[2]);
        else
            pixel = OpaquePixel(samples[0], samples[0], samples[0]);
        samples += components;
    }
}

/// The file's ICC profile; empty when it has none.
std::vector<uint8_t> ReadProfile(jpeg_decompress_struct& codec) {
    JOCTET* data = nullptr;
    unsigned int size = 0;
    if (!jpeg_read_icc_profile(&codec, &data, &size))
        return {};
    std::vector<uint8_t> profile(data, data + size);
    std::free(data);
    return profile;
}

/// The largest of 8, 4, 2 and 1 that leaves the longer side at least `maxSide`.
unsigned ReductionFor(int64_t longerSide, int64_t maxSide) {
    unsigned reduction = maxSide > 0 ? 8 : 1;
    while (reduction > 1 && longerSide < reduction * maxSide)
        reduction /= 2;
    return reduction;
}

/// Whether the file is too short for the blocks its header claims. With Huffman coding every block of every component
/// takes at least a bit, so a file of a few bytes cannot hold 20000 x 20000 pixels; its rows would otherwise be set
/// aside, whatever they come to, before its data ran out. Arithmetic coding can take less than a bit for a block.
bool ClaimsMoreThanItHolds(const jpeg_decompress_struct& codec, std::FILE* file) {
    struct stat status {};
    if (codec.arith_code || fstat(fileno(file), &status) != 0 || status.st_size <= 0)
        return false;
    uint64_t blocks = 0;
    for (int i = 0; i < codec.num_components; ++i)
        blocks += uint64_t(codec.comp_info[i].width_in_blocks) * codec.comp_info[i].height_in_blocks;
    return blocks > uint64_t(status.st_size) * 8;
}

class JPEGRead : public ImgRead {
public:
    ~JPEGRead() override { jpeg_destroy_decompress(&fCodec); }

    bool Start(const char* path, int maxSide) override {
        fFile = OpenInputFile(path);
        if (!fFile)
            return false;
        fCodec.err = &fErrors;
        if (setjmp(fErrors.recovery))
            return false;
        jpeg_create_decompress(&fCodec);
        jpeg_stdio_src(&fCodec, fFile.get());
        jpeg_save_markers(&fCodec, kIccMarker, kLongestMarker);
        jpeg_read_header(&fCodec, TRUE);
        if (ClaimsMoreThanItHolds(fCodec, fFile.get()))
            return false;
        fCodec.scale_num = 1;
        fCodec.scale_denom = ReductionFor(std::max(fCodec.image_width, fCodec.image_height), maxSide);
        jpeg_calc_output_dimensions(&fCodec);
        fWidth = static_cast<int>(fCodec.output_width);
        fHeight = static_cast<int>(fCodec.output_height);
        return true;
    }

    bool Finish(const QK_image& image) override {
        if (setjmp(fErrors.recovery))
            return false;
        DecodeRows(image);
        return true;
    }

private:
    /// CMYK and YCCK files come out as CMYK.
    void DecodeRows(const QK_image& image) {
        jpeg_start_decompress(&fCodec);
        if (fErrors.dataEnd.EndedBeforeItsScans(fCodec))
            std::longjmp(fErrors.recovery, 1);
        if (fCodec.output_components == 4 && !fInks)
            PrepareInks();
        if (fCodec.output_components != 4 && !fProfile)
            fProfile = std::make_unique<ProfileConversion>(ReadProfile(fCodec), fCodec.output_components == 1);
        const JSAMPARRAY samples = AllocateRow(fCodec, fWidth * fCodec.output_components);
        for (int y = 0; y < fHeight; ++y) {
            jpeg_read_scanlines(&fCodec, samples, 1);
            const std::span row(image.Row32(y), fWidth);
            if (fInks)
                fInks->Convert(*samples, row);
            else
                ConvertRow(*samples, fCodec.output_components, row);
            if (fProfile)
                fProfile->Convert(row);
        }
        jpeg_finish_decompress(&fCodec);
    }

    /// Adobe's files, nearly all of them, store the inks inverted, so that 255 is none.
    void PrepareInks() { fInks = std::make_unique<InkConversion>(ReadProfile(fCodec), fCodec.saw_Adobe_marker); }

    static constexpr int kIccMarker = JPEG_APP0 + 2;
    static constexpr unsigned kLongestMarker = 0xFFFF;
    std::unique_ptr<InkConversion> fInks;         ///< Made before the rows are read, outside the library's calls.
    std::unique_ptr<ProfileConversion> fProfile;  ///< Likewise, for grey or red, green and blue.

    InputFile fFile;
    RecoveringErrors fErrors;
    jpeg_decompress_struct fCodec{};
};

class JPEGWrite {
public:
    ~JPEGWrite() { jpeg_destroy_compress(&fCodec); }

    bool Write(std::FILE* file, const QK_image& image, int quality) {
        fCodec.err = &fErrors;
        if (setjmp(fErrors.recovery))
            return false;
        jpeg_create_compress(&fCodec);
        jpeg_stdio_dest(&fCodec, file);
        fCodec.image_width = image.width;
        fCodec.image_height = image.height;
        fCodec.input_components = 3;
        fCodec.in_color_space = JCS_RGB;
        jpeg_set_defaults(&fCodec);
        jpeg_set_quality(&fCodec, quality, TRUE);
        EncodeRows(image);
        return true;
    }

private:
    void EncodeRows(const QK_image& image) {
        jpeg_start_compress(&fCodec, TRUE);
        const JSAMPARRAY samples = AllocateRow(fCodec, image.width * 3);
        for (int y = 0; y < image.height; ++y) {
            JSAMPLE* out = *samples;
            for (const Pixel32 pixel : std::span(image.Row32(y), image.width)) {
                *out++ = pixel.r;
                *out++ = pixel.g;
                *out++ = pixel.b;
            }
            jpeg_write_scanlines(&fCodec, samples, 1);
        }
        jpeg_finish_compress(&fCodec);
    }

    // Writing fails only where the file cannot take the bytes, which the caller tells in its own words.
    RecoveringErrors fErrors{true};
    jpeg_compress_struct fCodec{};
};

}  // namespace

std::unique_ptr<ImgRead> NewJPEGRead() {
    return LoadJpegLibrary() ? std::make_unique<JPEGRead>() : nullptr;
}

bool WriteJPEG(std::FILE* file, const QK_image& image, int quality) {
    if (std::max(image.width, image.height) > QK_ImageIo::kJpegLongestSide)
        return false;
    return LoadJpegLibrary() && JPEGWrite().Write(file, image, quality);
}
