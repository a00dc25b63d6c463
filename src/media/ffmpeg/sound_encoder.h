#pragma once

#include <span>
#include <string>

#include "media/ffmpeg/sound_decoder.h"

class MediaOutput;

/// How sound is stored.
struct SoundEncoding {
    std::string encoder;  ///< FFmpeg's name for it.
    int64_t bitRate = 0;
    int sampleRate = 0;  ///< 0 for that of the sound, or the nearest that the encoder can take.
};

/// Writes interleaved floats into a sound track. More channels than the encoder can take are mixed down to two.
class SoundEncoder {
public:
    /// Adds the track to `output`, which must outlive the encoder. `format` is that of the samples to come.
    bool Open(MediaOutput* output, const SoundEncoding& encoding, const SoundFormat& format);

    bool AddSamples(std::span<const float> samples);
    bool Finish();

private:
    bool AddTrack(const SoundEncoding& encoding, const SoundFormat& format);
    AvPointer<AVFrame> AllocateFrame(int length) const;
    bool Queue(const float* samples, int length);
    bool QueueSilentBlock();
    bool EncodeQueued(int length);

    MediaOutput* fOutput = nullptr;
    AvPointer<AVCodecContext> fCodec;
    const AVStream* fTrack = nullptr;
    int fChannels = 0;
    int fBlockLength = 0;  ///< The encoder takes this many frames at a time.
    int64_t fFramesEncoded = 0;
    AvPointer<SwrContext> fResampler;
    AvPointer<AVAudioFifo> fQueue;
};
