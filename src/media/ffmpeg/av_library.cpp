#include "media/ffmpeg/av_library.h"

#include <mutex>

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
    }
    return swr_init(context) == 0 ? std::move(resampler) : nullptr;
}

AVChannelLayout UnlabelledChannelLayout(int channels) {
    // FFmpeg would take the third of three channels for bass, which a mix to stereo leaves out; a file that does not
    // say is as likely to hold a centre, and that reaches both sides.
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
