/*
 * Decodes a WAV file block by block into an AAC encoder that writes to an MPEG-4 output. The
 * encoder must open before the output begins and finish before it commits; each failure returns
 * before Commit.
 */
#include "media/audio/audio_conversion.h"

#include "media/ffmpeg/media_output.h"
#include "media/ffmpeg/sound_encoder.h"

namespace {

// Stereo sound thus gets 160,000.
constexpr int kBitRatePerChannel = 80'000;

}  // namespace

bool QK_ConvertWAVToMP4Audio(const char* wavPath, const char* mp4Path) {
    SoundDecoder sound;
    MediaOutput output;
    SoundEncoder encoder;
    if (!sound.Open(wavPath) || !output.Open(mp4Path, "mp4") ||
        !encoder.Open(&output, {"aac", kBitRatePerChannel * sound.Format().channels}, sound.Format()) ||
        !output.Begin())
        return false;
    for (auto samples = sound.Read(); !samples.empty(); samples = sound.Read()) {
        if (!encoder.AddSamples(samples))
            return false;
    }
    return encoder.Finish() && output.Commit();
}
