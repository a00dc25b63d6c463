#include "media/ffmpeg/media_output.h"

#include <cerrno>
#include <utility>

#include "base/io/file_replacement.h"
#include "media/ffmpeg/av_library.h"

MediaOutput::MediaOutput() = default;
MediaOutput::~MediaOutput() = default;

bool MediaOutput::Open(const char* path, const char* container) {
    fFile = std::make_unique<FileReplacement>(path);
    fErrorNumber = fFile->ErrorNumber();
    if (!fFile->IsOpen() || !LoadAvLibraries())
        return false;
    SilenceAvLog();
    // The target's name chooses the container where none is given; the library then writes, and reopens to move the
    // index, by way of the temporary file, which has no name where the file system allows it.
    AVFormatContext* format = nullptr;
    avformat_alloc_output_context2(&format, nullptr, container, AvFileUrl(path).c_str());
    fFormat.reset(format);
    if (!fFormat)
        return false;
    const std::string url = AvFileUrl(fFile->OpenablePath().c_str());
    av_freep(&format->url);
    format->url = av_strdup(url.c_str());
    if (!format->url)
        return false;
    // With its index in front, a movie plays before all of it has been downloaded. Other containers lack the option.
    av_opt_set(format, "movflags", "+faststart", AV_OPT_SEARCH_CHILDREN);
    return avio_open(&format->pb, url.c_str(), AVIO_FLAG_WRITE) >= 0;
}

AVStream* MediaOutput::AddTrack(AVCodecContext* encoder) {
    if (!fFormat)
        return nullptr;
    if (fFormat->oformat->flags & AVFMT_GLOBALHEADER)
        encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(encoder, nullptr, nullptr) < 0)
        return nullptr;
    AVStream* track = avformat_new_stream(fFormat.get(), nullptr);
    if (!track || avcodec_parameters_from_context(track->codecpar, encoder) < 0)
        return nullptr;
    track->time_base = encoder->time_base;
    track->avg_frame_rate = encoder->framerate;
    return track;
}

AVStream* MediaOutput::AddCopyOf(const AVStream* source) {
    AVStream* track = fFormat ? avformat_new_stream(fFormat.get(), nullptr) : nullptr;
    if (!track || avcodec_parameters_copy(track->codecpar, source->codecpar) < 0)
        return nullptr;
    track->time_base = source->time_base;
    track->avg_frame_rate = source->avg_frame_rate;
    return track;
}

/// A QuickTime or MPEG-4 movie gives the spans of its tracks that are heard and seen in a unit of its own, a
/// millisecond unless told: the encoder's lead-in that a sound track skips, rounded to it, took up to a millisecond off
/// the end of the sound. In the sound's own samples the sound ends on its last one. Other containers lack the option.
void MediaOutput::TimeMovieBySound() {
    for (unsigned index = 0; index < fFormat->nb_streams; ++index) {
        const AVCodecParameters& track = *fFormat->streams[index]->codecpar;
        if (track.codec_type == AVMEDIA_TYPE_AUDIO && track.sample_rate > 0) {
            av_opt_set_int(fFormat.get(), "movie_timescale", track.sample_rate, AV_OPT_SEARCH_CHILDREN);
            return;
        }
    }
}

bool MediaOutput::Begin() {
    const std::scoped_lock lock(fLock);
    if (fFormat)
        TimeMovieBySound();
    fWriting = fFormat && fFormat->pb && avformat_write_header(fFormat.get(), nullptr) >= 0;
    // A container that goes back over its file refuses a target that cannot seek, such as a pipe, before it writes
    // anything; a write that failed says why.
    if (!fWriting && fFormat && fFormat->pb && !NoteFailure(fFormat->pb->error) &&
        !(fFormat->pb->seekable & AVIO_SEEKABLE_NORMAL))
        fErrorNumber = ESPIPE;
    return fWriting;
}

bool MediaOutput::IsWriting() {
    const std::scoped_lock lock(fLock);
    return fWriting;
}

bool MediaOutput::Fail() {
    const std::scoped_lock lock(fLock);
    fWriting = false;
    return false;
}

bool MediaOutput::Encode(AVCodecContext* encoder, const AVFrame* frame, const AVStream* track) {
    // A packet of the caller's own, since another track may be encoded on another thread meanwhile.
    const AvPointer<AVPacket> packet(av_packet_alloc());
    if (!packet || !IsWriting() || avcodec_send_frame(encoder, frame) < 0)
        return Fail();
    int result = 0;
    while ((result = avcodec_receive_packet(encoder, packet.get())) == 0) {
        // Otherwise the last frame of a movie would have no length.
        if (encoder->codec_type == AVMEDIA_TYPE_VIDEO)
            packet->duration = 1;
        if (!Write(packet.get(), encoder->time_base, track))
            return false;
    }
    return result == AVERROR(EAGAIN) || result == AVERROR_EOF || Fail();
}

bool MediaOutput::Write(AVPacket* packet, const AVRational& timeUnit, const AVStream* track) {
    av_packet_rescale_ts(packet, timeUnit, track->time_base);
    packet->stream_index = track->index;
    const std::scoped_lock lock(fLock);
    fHasPackets = true;
    fWriting = fWriting && !NoteFailure(av_interleaved_write_frame(fFormat.get(), packet));
    return fWriting;
}

bool MediaOutput::Finish() {
    const std::scoped_lock lock(fLock);
    if (fFinished)
        return true;
    if (!std::exchange(fWriting, false) || !fHasPackets || NoteFailure(av_write_trailer(fFormat.get())))
        return false;
    avio_flush(fFormat->pb);
    fFinished = !NoteFailure(fFormat->pb->error) && !NoteFailure(avio_closep(&fFormat->pb));
    return fFinished;
}

std::string MediaOutput::FinishedPath() {
    return fFinished ? fFile->OpenablePath() : std::string();
}

bool MediaOutput::Commit() {
    if (!Finish())
        return false;
    if (fFile->Commit())
        return true;
    fErrorNumber = fFile->ErrorNumber();
    return false;
}

/// Keeps the first reason that the system gave: later failures mostly follow from it.
bool MediaOutput::NoteFailure(int result) {
    if (result >= 0)
        return false;
    // FFmpeg's own codes are tags far below any errno.
    if (fErrorNumber == 0 && AVUNERROR(result) < kLargestErrorNumber)
        fErrorNumber = AVUNERROR(result);
    return true;
}
