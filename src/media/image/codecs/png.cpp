// Reading PNG files, through libpng. Its errors come back by longjmp, so no object with a destructor may be made
// between a setjmp and a call into the library.

#include <vector>

#include "media/image/codecs/codecs.h"
#include "media/image/codecs/colour_profile.h"
#include "media/image/codecs/png_library.h"
#include "media/input_file.h"

namespace {

/// libpng's own handler prints its words ("Read Error") on every load that fails, once for each worker of a job that
/// reads the file: the job tells the user once, in words of its own, that the picture is damaged.
void FailQuietly(png_structp codec, png_const_charp) {
    png_longjmp(codec, 1);
}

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
        KeepProfile();
        RequestAlphaRedGreenBlue();
        fWidth = static_cast<int>(png_get_image_width(fCodec, fInfo));
        fHeight = static_cast<int>(png_get_image_height(fCodec, fInfo));
        return png_get_rowbytes(fCodec, fInfo) == fWidth * sizeof(Pixel32);
    }

    bool Finish(const QK_image& image) override {
        const ProfileConversion profile =
            fProfile.empty() ? ProfileConversion(fStated, fGrey) : ProfileConversion(fProfile, fGrey);
        if (setjmp(png_jmpbuf(fCodec)))
            return false;
        DecodeRows(image);
        for (int y = 0; y < fHeight; ++y)
            profile.Convert(std::span(image.Row32(y), fWidth));
        return true;
    }

private:
    /// An ICC profile comes first; a picture said to be sRGB is drawn as it is; else its gamma and chromaticities
    /// are taken, as browsers take them. Chromaticities without a gamma say too little to go by.
    void KeepProfile() {
        fGrey = (png_get_color_type(fCodec, fInfo) & PNG_COLOR_MASK_COLOR) == 0;
        png_charp name = nullptr;
        int compression = 0;
        png_bytep data = nullptr;
        png_uint_32 size = 0;
        if (png_get_iCCP(fCodec, fInfo, &name, &compression, &data, &size) == PNG_INFO_iCCP) {
            fProfile.assign(data, data + size);
            return;
        }
        png_fixed_point gamma = 0;
        if (png_get_valid(fCodec, fInfo, PNG_INFO_sRGB) || !png_get_gAMA_fixed(fCodec, fInfo, &gamma))
            return;
        fStated.encodingGamma = gamma / kFixedPointUnit;
        png_fixed_point xy[8] = {};
        if (png_get_cHRM_fixed(fCodec, fInfo, &xy[0], &xy[1], &xy[2], &xy[3], &xy[4], &xy[5], &xy[6], &xy[7])) {
            fStated.chromaticities.emplace();
            for (int i = 0; i < 8; ++i)
                (*fStated.chromaticities)[i] = xy[i] / kFixedPointUnit;
        }
    }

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
    png_structp fCodec = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, FailQuietly, nullptr);
    png_infop fInfo = png_create_info_struct(fCodec);
    int fPasses = 1;
    static constexpr double kFixedPointUnit = 100000;  ///< libpng's fixed-point numbers count hundred-thousandths.
    std::vector<uint8_t> fProfile;                     ///< The file's ICC profile; empty when it has none.
    StatedColours fStated;  ///< Its gamma and chromaticities; no gamma when it states none, or a profile.
    bool fGrey = false;
};

}  // namespace

std::unique_ptr<ImgRead> NewPNGRead() {
    return LoadPngLibrary() ? std::make_unique<PNGRead>() : nullptr;
}
