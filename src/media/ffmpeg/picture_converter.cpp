/*
 * Converts FFmpeg pictures with a scaler kept between calls. `Convert` compares the descriptions
 * of both pictures with those of the last call and has `MakeScaler` build a new scaler when either
 * differs, so a run of like pictures pays for the set-up once.
 */
#include "media/ffmpeg/picture_converter.h"

#include <algorithm>

#include "media/ffmpeg/av_library.h"

namespace {

constexpr int kUnchanged = 1 << 16;  // Contrast and saturation are 16.16 numbers.

AvPointer<SwsContext> MakeScaler(const AVFrame& from, const AVFrame& to, int threads) {
    int flags = SWS_BICUBIC;
    // The quick way to RGB works on pairs of pixels, and would leave out an odd last column.
    if (to.format != AV_PIX_FMT_BGRA || to.width % 2 != 0)
        flags |= SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT;
    AvPointer<SwsContext> scaler(sws_alloc_context());
    SwsContext* context = scaler.get();
    // Set as options, since the thread count must be in place before the context is initialised.
    if (!context || av_opt_set_int(context, "srcw", from.width, 0) < 0 ||
        av_opt_set_int(context, "srch", from.height, 0) < 0 ||
        av_opt_set_int(context, "src_format", from.format, 0) < 0 || av_opt_set_int(context, "dstw", to.width, 0) < 0 ||
        av_opt_set_int(context, "dsth", to.height, 0) < 0 || av_opt_set_int(context, "dst_format", to.format, 0) < 0 ||
        av_opt_set_int(context, "sws_flags", flags, 0) < 0 || av_opt_set_int(context, "threads", threads, 0) < 0 ||
        sws_init_context(context, nullptr, nullptr) < 0)
        return nullptr;
    // Full range is what FFmpeg calls JPEG; any other value, unspecified too, is taken as limited.
    // The 0 is brightness.
    sws_setColorspaceDetails(context, sws_getCoefficients(from.colorspace), from.color_range == AVCOL_RANGE_JPEG,
                             sws_getCoefficients(to.colorspace), to.color_range == AVCOL_RANGE_JPEG, 0, kUnchanged,
                             kUnchanged);
    return scaler;
}

}  // namespace

PictureConverter::Description PictureConverter::Describe(const AVFrame& picture) {
    return {picture.width, picture.height, picture.format, picture.colorspace, picture.color_range};
}

bool PictureConverter::Convert(const AVFrame& from, AVFrame* to) {
    if (fFrom != Describe(from) || fTo != Describe(*to)) {
        // Noted before the scaler is made, so a pair that cannot be converted fails the next time
        // without another try.
        fFrom = Describe(from);
        fTo = Describe(*to);
        fScaler = MakeScaler(from, *to, std::max(fThreads, 1));
    }
    return fScaler && sws_scale_frame(fScaler.get(), to, &from) >= 0;
}

QK_image ImageView(const AVFrame& picture) {
    // Rows may be padded, so their length in bytes comes from `linesize`, not from the width.
    return {picture.data[0], picture.width, picture.height, 32, sizeof(Pixel32), picture.linesize[0]};
}
