// JPEG files, through libjpeg. Its errors come back by longjmp, so no object with a destructor may be made between a
// setjmp and a call into the library.

#include <algorithm>
#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>
// After jpeglib.h, which it needs.
#include <jerror.h>

#include "base/math/numeric.h"
#include "media/image/codecs/codecs.h"
#include "media/image/codecs/opaque_pixel.h"
#include "media/input_file.h"

namespace {

/// An error manager that prints the message and returns to `recovery`.
struct RecoveringErrors : jpeg_error_mgr {
    RecoveringErrors() {
        jpeg_std_error(this);
        error_exit = [](j_common_ptr codec) {
            codec->err->output_message(codec);
            std::longjmp(static_cast<RecoveringErrors*>(codec->err)->recovery, 1);
        };
        // The library makes up the rows of a file whose picture data ends early, with the file or at a marker,
        // however many it claims: such a file is damaged.
        defaultEmit = emit_message;
        emit_message = [](j_common_ptr codec, int level) {
            auto* errors = static_cast<RecoveringErrors*>(codec->err);
            if (level < 0 && (errors->msg_code == JWRN_JPEG_EOF || errors->msg_code == JWRN_HIT_MARKER))
                errors->error_exit(codec);
            errors->defaultEmit(codec, level);
        };
    }

    std::jmp_buf recovery;
    void (*defaultEmit)(j_common_ptr codec, int level) = nullptr;
};

/// One row of samples that lives as long as the codec's image.
template <typename Codec>
JSAMPARRAY AllocateRow(Codec& codec, JDIMENSION samples) {
    return codec.mem->alloc_sarray(reinterpret_cast<j_common_ptr>(&codec), JPOOL_IMAGE, samples, 1);
}

/// The inks come inverted, so that 255 is none. The gains are a rough match for a press.
Pixel32 FromInks(const JSAMPLE* cmyk) {
    const auto channel = [&](int ink, float gain) {
        return ClampToByte(static_cast<int>((cmyk[3] * gain) * (cmyk[ink] / 255.0f)));
    };
    return OpaquePixel(channel(0, 1.17f), channel(1, 0.933f), channel(2, 0.921f));
}

void ConvertRow(const JSAMPLE* samples, int components, std::span<Pixel32> row) {
    for (Pixel32& pixel : row) {
        if (components == 3)
            pixel = OpaquePixel(samples[0], samples[1], samples[2]);
        else if (components == 4)
            pixel = FromInks(samples);
        else
            pixel = OpaquePixel(samples[0], samples[0], samples[0]);
        samples += components;
    }
}

/// The largest of 8, 4, 2 and 1 that leaves the longer side at least `maxSide`.
unsigned ReductionFor(int64_t longerSide, int64_t maxSide) {
    unsigned reduction = maxSide > 0 ? 8 : 1;
    while (reduction > 1 && longerSide < reduction * maxSide)
        reduction /= 2;
    return reduction;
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
        jpeg_read_header(&fCodec, TRUE);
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
    void DecodeRows(const QK_image& image) {
        jpeg_start_decompress(&fCodec);
        const JSAMPARRAY samples = AllocateRow(fCodec, fWidth * fCodec.output_components);
        for (int y = 0; y < fHeight; ++y) {
            jpeg_read_scanlines(&fCodec, samples, 1);
            ConvertRow(*samples, fCodec.output_components, std::span(image.Row32(y), fWidth));
        }
        jpeg_finish_decompress(&fCodec);
    }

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

    RecoveringErrors fErrors;
    jpeg_compress_struct fCodec{};
};

}  // namespace

std::unique_ptr<ImgRead> NewJPEGRead() {
    return std::make_unique<JPEGRead>();
}

bool WriteJPEG(std::FILE* file, const QK_image& image, int quality) {
    return JPEGWrite().Write(file, image, quality);
}
