#include "media/ffmpeg/av_library.h"

#include <climits>
#include <cmath>
#include <mutex>
#include <vector>

void AvDeleter::operator()(AVAudioFifo* fifo) const {
    av_audio_fifo_free(fifo);
}

void AvDeleter::operator()(AVCodecContext* codec) const {
    avcodec_free_context(&codec);
}

void AvDeleter::operator()(AVFormatContext* format) const {
    if (format->iformat) {
        avformat_close_input(&format);
    } else {
        avio_closep(&format->pb);
        avformat_free_context(format);
    }
}

void AvDeleter::operator()(AVFrame* frame) const {
    av_frame_free(&frame);
}

void AvDeleter::operator()(AVPacket* packet) const {
    av_packet_free(&packet);
}

void AvDeleter::operator()(SwrContext* resampler) const {
    swr_free(&resampler);
}

void AvDeleter::operator()(SwsContext* scaler) const {
    sws_freeContext(scaler);
}

void SilenceAvLog() {
    static std::once_flag once;
    std::call_once(once, av_log_set_level, AV_LOG_FATAL);
}

std::string AvFileUrl(const char* path) {
    return std::string("file:") + path;
}

AvPointer<AVFrame> AllocatePicture(AVPixelFormat format, int width, int height) {
    AvPointer<AVFrame> frame(av_frame_alloc());
    if (!frame)
        return nullptr;
    frame->format = format;
    frame->width = width;
    frame->height = height;
    return av_frame_get_buffer(frame.get(), 0) == 0 ? std::move(frame) : nullptr;
}

namespace {

// Channels of FFmpeg's orders that its mix to stereo has no rule for, by the side that they are heard on.
constexpr uint64_t kLeftOfListener = AV_CH_TOP_FRONT_LEFT | AV_CH_TOP_BACK_LEFT | AV_CH_TOP_SIDE_LEFT |
                                     AV_CH_WIDE_LEFT | AV_CH_SURROUND_DIRECT_LEFT | AV_CH_BOTTOM_FRONT_LEFT |
                                     AV_CH_STEREO_LEFT;
constexpr uint64_t kRightOfListener = AV_CH_TOP_FRONT_RIGHT | AV_CH_TOP_BACK_RIGHT | AV_CH_TOP_SIDE_RIGHT |
                                      AV_CH_WIDE_RIGHT | AV_CH_SURROUND_DIRECT_RIGHT | AV_CH_BOTTOM_FRONT_RIGHT |
                                      AV_CH_STEREO_RIGHT;
/// The bass, which a mix to stereo leaves out as the usual mix does: it only adds to what the other channels carry.
constexpr uint64_t kBass = AV_CH_LOW_FREQUENCY | AV_CH_LOW_FREQUENCY_2;
/// A file's own mix to stereo, which some carry beside their other channels: those already hold what it holds.
constexpr uint64_t kOwnStereoMix = AV_CH_STEREO_LEFT | AV_CH_STEREO_RIGHT;
/// The level of a centre and of a surround in FFmpeg's mix to stereo, which a channel it leaves out is given too.
const double kCentreLevel = std::sqrt(0.5);

/// FFmpeg's mix of many channels to stereo, but for those it has no rule for: the channels above, beside and below
/// the listener. A story is only ever heard in stereo, where such a channel would be lost without a word, so each
/// reaches its own side, or both at a centre's level. A file's own stereo mix is left out where other channels are
/// heard, or the sound would be heard twice.
bool SetStereoMix(SwrContext* context, const AVChannelLayout& from, const AVChannelLayout& to) {
    const int channels = from.nb_channels;
    const uint64_t heardAnyway = from.u.mask & (from.u.mask & ~(kOwnStereoMix | kBass) ? kOwnStereoMix : 0);
    std::vector<double> matrix(size_t{2} * channels);
    if (swr_build_matrix2(&from, &to, kCentreLevel, kCentreLevel, 0, INT_MAX, 1, matrix.data(), channels,
                          AV_MATRIX_ENCODING_NONE, nullptr) < 0)
        return false;
    uint64_t rest = from.u.mask;
    for (int index = 0; index < channels; ++index, rest &= rest - 1) {
        const uint64_t channel = rest & ~(rest - 1);  // The lowest named channel left: channels go in mask order.
        double& left = matrix[size_t(index)];
        double& right = matrix[size_t(channels + index)];
        if (left != 0 || right != 0 || channel & (kBass | heardAnyway))
            continue;
        left = channel & kRightOfListener ? 0 : channel & kLeftOfListener ? 1 : kCentreLevel;
        right = channel & kLeftOfListener ? 0 : channel & kRightOfListener ? 1 : kCentreLevel;
    }
    return swr_set_matrix(context, matrix.data(), channels) == 0;
}

}  // namespace

AvPointer<SwrContext> MakeResampler(const AVChannelLayout& fromLayout, int fromFormat, int fromRate,
                                    const AVChannelLayout& toLayout, int toFormat, int toRate) {
    AVChannelLayout from = fromLayout;
    AVChannelLayout to = toLayout;
    if (from.nb_channels == to.nb_channels)
        from = DefaultChannelLayout(from.nb_channels);
    else if (from.order != AV_CHANNEL_ORDER_NATIVE)
        from = UnlabelledChannelLayout(from.nb_channels);
    // FFmpeg would mix it as the order that it has for so many channels, which may leave some of them out.
    if (from.order == AV_CHANNEL_ORDER_UNSPEC && from.nb_channels != to.nb_channels)
        return nullptr;

    SwrContext* context = nullptr;
    swr_alloc_set_opts2(&context, &to, static_cast<AVSampleFormat>(toFormat), toRate, &from,
                        static_cast<AVSampleFormat>(fromFormat), fromRate, 0, nullptr);
    AvPointer<SwrContext> resampler(context);
    if (!resampler)
        return nullptr;
    if (from.nb_channels == 1 && to.nb_channels == 2) {
        // Left to itself it would make mono 3 dB quieter than a mono sound file plays.
        constexpr double kFullLevelOnBothSides[] = {1, 1};
        swr_set_matrix(context, kFullLevelOnBothSides, 1);
    } else if (from.order == AV_CHANNEL_ORDER_NATIVE && from.nb_channels > 2 && to.nb_channels == 2 &&
               !SetStereoMix(context, from, to)) {
        return nullptr;
    }
    return swr_init(context) == 0 ? std::move(resampler) : nullptr;
}

AVChannelLayout UnlabelledChannelLayout(int channels) {
    // FFmpeg would take the third of three channels for bass, which its own mix to stereo leaves out; a file that does
    // not say is as likely to hold a centre, and that reaches both sides.
    constexpr AVChannelLayout kLeftRightCentre = AV_CHANNEL_LAYOUT_SURROUND;
    if (channels == kLeftRightCentre.nb_channels)
        return kLeftRightCentre;
    // FFmpeg's orders of more channels than a film's sound has put channels above and beside the listener, which its
    // mix to stereo leaves out: such a sound has no order, and is not mixed.
    constexpr AVChannelLayout kFilmSound = AV_CHANNEL_LAYOUT_7POINT1;
    if (channels <= kFilmSound.nb_channels)
        return DefaultChannelLayout(channels);
    AVChannelLayout unordered{};
    unordered.order = AV_CHANNEL_ORDER_UNSPEC;
    unordered.nb_channels = channels;
    return unordered;
}

AVChannelLayout DefaultChannelLayout(int channels) {
    AVChannelLayout layout{};
    av_channel_layout_default(&layout, channels);
    return layout;
}
