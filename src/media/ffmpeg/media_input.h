#pragma once

#include <cstdint>

#include "media/ffmpeg/av_pointer.h"

enum class TrackKind { Video, Sound };

/// A movie or sound file, open for reading one of its tracks. Still pictures, playlists and anything else that would
/// lead to other files or to the network are refused.
class MediaInput {
public:
    bool Open(const char* path);

    /// Cover art is not a track.
    int CountTracks(TrackKind kind) const;
    /// Chooses the track to be read; `number` counts among those of its kind.
    bool SelectTrack(TrackKind kind, int number);

    AVFormatContext* Format() const { return fFormat.get(); }
    AVStream* Track() const { return fTrack; }

    /// The next packet of the track, good until the next call; null at the end.
    AVPacket* ReadPacket();

    bool StartDecoding();
    /// The next frame of the track, passing over damaged packets; false at the end.
    bool Decode(AVFrame* frame);
    /// Goes to a key frame at or before a time in the track's units. Some formats land later than they should.
    bool Seek(int64_t time);

private:
    AvPointer<AVFormatContext> fFormat;
    AVStream* fTrack = nullptr;
    AvPointer<AVPacket> fPacket;
    AvPointer<AVCodecContext> fCodec;
};
