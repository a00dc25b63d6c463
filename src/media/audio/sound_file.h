#pragma once

#include <cstdlib>
#include <memory>
#include <span>

#include "media/audio/sound_library.h"

/// Opens a file through libsndfile, with SFM_READ or SFM_WRITE; null on failure, and when the library cannot be loaded.
SNDFILE* QK_sf_open(const char* path, int mode, SF_INFO* info);
/// The same for a file that is open already, such as a temporary sibling; closing the sound leaves it open.
SNDFILE* QK_sf_open_fd(int descriptor, int mode, SF_INFO* info);

/// Writes interleaved samples to a file opened for writing in libsndfile's `format`; false when not all were written.
/// A 16-bit file holds each sample as the step nearest to it at 32768 steps to full scale, which is how libsndfile
/// reads it back: its own conversion writes x * 32767, which puts a sample above half scale one step lower.
bool WriteSoundSamples(SNDFILE* file, int format, std::span<const float> samples);

struct SoundFileCloser {
    void operator()(SNDFILE* file) const { sf_close(file); }
};
/// An open sound file, closed when it goes.
using SoundFilePointer = std::unique_ptr<SNDFILE, SoundFileCloser>;

/// All of a sound file as interleaved samples of type float or short.
template <typename Sample>
struct DecodedSound {
    std::shared_ptr<Sample[]> samples;  ///< `frames` frames, silent after `framesRead`; null when loading failed.
    int frames = 0;                     ///< What the header says, at most kMaxSoundFrames.
    int framesRead = 0;
    int channels = 0;
    int sampleRate = 0;
    int format = 0;    ///< libsndfile's code.
    bool cut = false;  ///< The file holds more than kMaxSoundFrames frames, and only the first of them are here.
};

template <typename Sample>
DecodedSound<Sample> DecodeSoundFile(const char* path);

/// Whether the file is a sound whose header says, truly, that it holds no samples: one that libsndfile reads as no
/// frames at all, or a movie or sound file that FFmpeg reads as no tracks at all or a sound track of no packets, or an
/// MP3 of one frame that counts no others.
bool IsEmptySoundFile(const char* path);

/// Whether a WAV, AIFF or Ogg file ends before the end that its header or its last page gives: the rest of it was lost.
bool SoundFileEndsEarly(const char* path);

/// A WAV file's count of channels above this is trusted only where the size of its frames agrees with it.
inline constexpr int kMostSoundChannels = 64;

/// Whether a WAV file of plain samples says it has more than kMostSoundChannels channels and frames of a size that
/// does not hold one sample of each: a stereo file whose count was changed by damage, which would otherwise be read as
/// a thousand channels of noise.
bool HasDamagedChannelCount(const char* path);

/// Reads a sound file from the start, a piece at a time, as 16-bit samples: what `DecodeSoundFile` gives, without
/// holding all of it.
class SoundFileReader {
public:
    /// False when the file cannot be read as sound.
    bool Open(const char* path);
    int Channels() const { return fInfo.channels; }
    int SampleRate() const { return fInfo.samplerate; }
    /// As the header says, at most kMaxSoundFrames.
    int64_t Frames() const { return fFrames; }
    /// Reads the next frames into `samples`, which holds room for them; returns how many there were.
    int64_t Read(short* samples, int64_t frames);

private:
    SoundFilePointer fFile;
    SF_INFO fInfo{};
    int64_t fFrames = 0;
    int64_t fFramesRead = 0;
};

/// Silence of the given size; null when the number of samples does not fit an int, or memory runs out.
template <typename Sample>
std::shared_ptr<Sample[]> AllocateSamples(int64_t frames, int64_t channels) {
    if (frames < 0 || channels < 1 || frames > INT32_MAX / channels)
        return nullptr;
    // Pages of calloc that are never written cost nothing, however much a damaged header promises.
    return {static_cast<Sample*>(std::calloc(frames * channels + 1, sizeof(Sample))), std::free};
}

/// Reads a headerless file of signed samples in the machine's byte order. Samples of 1 and 2 bytes come out at half
/// level, those of 4 bytes are taken as floats. Null for other sizes and on failure; a short file ends in silence.
std::shared_ptr<float[]> ReadRawSamples(const char* path, int bytesPerSample, unsigned channels, unsigned frames);
