#include "media/ffmpeg/picture_converter.h"

#include "media/ffmpeg/av_library.h"

namespace {

constexpr int kUnchanged = 1 << 16;  // Contrast and saturation are 16.16 numbers.

AvPointer<SwsContext> MakeScaler(const AVFrame& from, const AVFrame& to) {
    int flags = SWS_BICUBIC;
    // The quick way to RGB works on pairs of pixels, and would leave out an odd last column.
    if (to.format != AV_PIX_FMT_BGRA || to.width % 2 != 0)
        flags |= SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT;
    AvPointer<SwsContext> scaler(sws_getContext(from.width, from.height, static_cast<AVPixelFormat>(from.format),
                                                to.width, to.height, static_cast<AVPixelFormat>(to.format), flags,
                                                nullptr, nullptr, nullptr));
    if (scaler) {
        sws_setColorspaceDetails(scaler.get(), sws_getCoefficients(from.colorspace),
                                 from.color_range == AVCOL_RANGE_JPEG, sws_getCoefficients(to.colorspace),
                                 to.color_range == AVCOL_RANGE_JPEG, 0, kUnchanged, kUnchanged);
    }
    return scaler;
}

}  // namespace

PictureConverter::Description PictureConverter::Describe(const AVFrame& picture) {
    return {picture.width, picture.height, picture.format, picture.colorspace, picture.color_range};
}

bool PictureConverter::Convert(const AVFrame& from, AVFrame* to) {
    if (fFrom != Describe(from) || fTo != Describe(*to)) {
        fFrom = Describe(from);
        fTo = Describe(*to);
        fScaler = MakeScaler(from, *to);
    }
    return fScaler && sws_scale(fScaler.get(), from.data, from.linesize, 0, from.height, to->data, to->linesize) > 0;
}

QK_image ImageView(const AVFrame& picture) {
    return {picture.data[0], picture.width, picture.height, 32, sizeof(Pixel32), picture.linesize[0]};
}
