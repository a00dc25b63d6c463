// PNG files, through libpng. Its errors come back by longjmp, so no object with a destructor may be made between a
// setjmp and a call into the library.

#include <png.h>
#include <zlib.h>

#include "media/image/codecs/codecs.h"
#include "media/input_file.h"

namespace {

class PNGRead : public ImgRead {
public:
    ~PNGRead() override { png_destroy_read_struct(&fCodec, &fInfo, nullptr); }

    bool Start(const char* path, int) override {
        fFile = OpenInputFile(path);
        if (!fFile || !fInfo)
            return false;
        if (setjmp(png_jmpbuf(fCodec)))
            return false;
        png_init_io(fCodec, fFile.get());
        png_read_info(fCodec, fInfo);
        RequestAlphaRedGreenBlue();
        fWidth = static_cast<int>(png_get_image_width(fCodec, fInfo));
        fHeight = static_cast<int>(png_get_image_height(fCodec, fInfo));
        return png_get_rowbytes(fCodec, fInfo) == fWidth * sizeof(Pixel32);
    }

    bool Finish(const QK_image& image) override {
        if (setjmp(png_jmpbuf(fCodec)))
            return false;
        DecodeRows(image);
        return true;
    }

private:
    void RequestAlphaRedGreenBlue() {
        png_set_strip_16(fCodec);
        png_set_expand(fCodec);
        png_set_gray_to_rgb(fCodec);
        png_set_swap_alpha(fCodec);
        png_set_filler(fCodec, 255, PNG_FILLER_BEFORE);
        fPasses = png_set_interlace_handling(fCodec);
        png_read_update_info(fCodec, fInfo);
    }

    void DecodeRows(const QK_image& image) {
        for (int pass = 0; pass < fPasses; ++pass) {
            for (int y = 0; y < fHeight; ++y)
                png_read_row(fCodec, image.RowPtr(y), nullptr);
        }
        png_read_end(fCodec, nullptr);
    }

    InputFile fFile;
    png_structp fCodec = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop fInfo = png_create_info_struct(fCodec);
    int fPasses = 1;
};

class PNGWrite {
public:
    ~PNGWrite() { png_destroy_write_struct(&fCodec, &fInfo); }

    bool Write(std::FILE* file, const QK_image& image) {
        if (!fInfo)
            return false;
        if (setjmp(png_jmpbuf(fCodec)))
            return false;
        png_init_io(fCodec, file);
        Encode(image);
        return true;
    }

private:
    void Encode(const QK_image& image) {
        png_set_IHDR(fCodec, fInfo, image.width, image.height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        // Rendered frames are flat colours and smooth ramps, which the Paeth filter turns mostly into runs of zeros.
        // Matching runs alone packs them within 2 % of the default's size in less than half its time, at any level
        // (docs/performance.md has the figures).
        png_set_filter(fCodec, PNG_FILTER_TYPE_BASE, PNG_FILTER_PAETH);
        png_set_compression_strategy(fCodec, Z_RLE);
        png_write_info(fCodec, fInfo);
        png_set_swap_alpha(fCodec);
        for (int y = 0; y < image.height; ++y)
            png_write_row(fCodec, image.RowPtr(y));
        png_write_end(fCodec, fInfo);
    }

    png_structp fCodec = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop fInfo = png_create_info_struct(fCodec);
};

}  // namespace

std::unique_ptr<ImgRead> NewPNGRead() {
    return std::make_unique<PNGRead>();
}

bool WritePNG(std::FILE* file, const QK_image& image, int) {
    return PNGWrite().Write(file, image);
}
