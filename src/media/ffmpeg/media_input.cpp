/*
 * Opens a local media file with FFmpeg, picks one track and hands out its packets or decoded
 * frames. The calls build on each other: opening makes the format context and the packet,
 * selecting sets `fTrack`, which reading and decoding use without a check, and the codec context
 * must exist before a frame is decoded or a seek made. `Decode` takes its packets through
 * `ReadPacket`, so both move the same read position.
 */
#include "media/ffmpeg/media_input.h"

#include <algorithm>
#include <span>

#include "base/io/file_replacement.h"
#include "media/ffmpeg/av_library.h"

namespace {

constexpr char kReadableFormats[] =
    "mov,avi,asf,mpeg,mpegts,mpegvideo,m4v,dv,flv,matroska,ogg,wav,w64,aiff,au,caf,mp3,aac,ac3,flac,ape";
constexpr int64_t kMaxFramePixels = 1 << 27;
/// A document may hold many movies, and each thread keeps frames of its own.
constexpr int kVideoDecodingThreads = 4;
/// Enough for a failure from each thread and each frame held back for reordering.
constexpr int kMaxFailuresAtEnd = 32;

bool IsTrack(const AVStream* stream, TrackKind kind) {
    const AVMediaType type = kind == TrackKind::Video ? AVMEDIA_TYPE_VIDEO : AVMEDIA_TYPE_AUDIO;
    return stream->codecpar->codec_type == type && !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC);
}

std::span<AVStream*> Streams(const AVFormatContext* format) {
    // Without an open file there are no streams, so counting gives 0 and selecting fails.
    return format ? std::span(format->streams, format->nb_streams) : std::span<AVStream*>();
}

}  // namespace

bool MediaInput::Open(const char* path) {
    *this = MediaInput();
    if (!IsRegularFile(path) || !LoadAvLibraries())
        return false;
    SilenceAvLog();

    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    av_dict_set(&options, "format_whitelist", kReadableFormats, 0);
    AVFormatContext* format = nullptr;
    // On failure this leaves `format` null, which the test of `fFormat` below catches.
    avformat_open_input(&format, AvFileUrl(path).c_str(), nullptr, &options);
    av_dict_free(&options);

    fFormat.reset(format);
    fPacket.reset(av_packet_alloc());
    return fFormat && fPacket && avformat_find_stream_info(format, nullptr) >= 0;
}

int MediaInput::CountTracks(TrackKind kind) const {
    return std::ranges::count_if(Streams(Format()), [=](const AVStream* stream) { return IsTrack(stream, kind); });
}

bool MediaInput::SelectTrack(TrackKind kind, int number) {
    fTrack = nullptr;
    for (AVStream* stream : Streams(Format())) {
        // Counts down on tracks of this kind alone: for 1, the first match leaves 0 and the second
        // is taken.
        if (IsTrack(stream, kind) && number-- == 0)
            fTrack = stream;
        stream->discard = stream == fTrack ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    }
    return fTrack != nullptr;
}

AVPacket* MediaInput::ReadPacket() {
    // An empty packet could tell the decoder that the stream has ended, so it is passed over like
    // those of other tracks. A read error counts as the end.
    do {
        av_packet_unref(fPacket.get());
        if (av_read_frame(Format(), fPacket.get()) < 0)
            return nullptr;
    } while (fPacket->stream_index != fTrack->index || fPacket->size == 0);
    return fPacket.get();
}

bool MediaInput::StartDecoding() {
    const AVCodec* decoder = avcodec_find_decoder(fTrack->codecpar->codec_id);
    fCodec.reset(decoder ? avcodec_alloc_context3(decoder) : nullptr);
    if (!fCodec || avcodec_parameters_to_context(fCodec.get(), fTrack->codecpar) < 0)
        return false;
    fCodec->pkt_timebase = fTrack->time_base;
    fCodec->max_pixels = kMaxFramePixels;
    if (decoder->type == AVMEDIA_TYPE_VIDEO)
        fCodec->thread_count = kVideoDecodingThreads;
    return avcodec_open2(fCodec.get(), decoder, nullptr) == 0;
}

bool MediaInput::Decode(AVFrame* frame) {
    for (int failuresAtEnd = 0; failuresAtEnd < kMaxFailuresAtEnd;) {
        // Needing more input and failing on a damaged packet are treated alike: the next packet is
        // sent.
        const int result = avcodec_receive_frame(fCodec.get(), frame);
        if (result == 0 || result == AVERROR_EOF)
            return result == 0;
        // A null packet makes the decoder give up the frames that it holds back.
        const AVPacket* packet = ReadPacket();
        avcodec_send_packet(fCodec.get(), packet);
        if (!packet)
            ++failuresAtEnd;
    }
    return false;
}

bool MediaInput::Seek(int64_t time) {
    if (av_seek_frame(Format(), fTrack->index, time, AVSEEK_FLAG_BACKWARD) < 0)
        return false;
    // Drops frames held from the old position, and lets a decoder that has reached its end take
    // packets again.
    avcodec_flush_buffers(fCodec.get());
    return true;
}
