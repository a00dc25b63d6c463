#include "media/audio/qk_audio_extractor.h"

#include <algorithm>
#include <cmath>

#include "media/audio/mixing.h"
#include "media/audio/sound_file.h"

namespace {

/// A sound of more channels than FFmpeg knows an order for, mixed to stereo as pairs of left and right, which is how
/// such files usually begin: the even channels reach the left, the odd ones the right, mixed as tracks are.
DecodedSound<float> MixedToPairs(DecodedSound<float> sound) {
    std::shared_ptr<float[]> mix = AllocateSamples<float>(sound.frames, kMixChannels);
    if (!mix)
        return {};
    const float* frame = sound.samples.get();
    for (int index = 0; index < sound.frames; ++index, frame += sound.channels) {
        for (int channel = 0; channel < sound.channels; ++channel) {
            // The rule of mixing holds for samples within full scale.
            const float sample = std::isnan(frame[channel]) ? 0 : std::clamp(frame[channel], -1.0f, 1.0f);
            float& side = mix[size_t{2} * index + channel % kMixChannels];
            side = MixSample(side, sample);
        }
    }
    sound.samples = std::move(mix);
    sound.channels = kMixChannels;
    return sound;
}

}  // namespace

QK_AudioExtractor::QK_AudioExtractor(const char* path, bool reverse) {
    if (!path || !(ReadSoundFile(path) || Extract(path)))
        return;
    fEndsEarly = fEndsEarly || SoundFileEndsEarly(path);
    if (reverse)
        ReverseFrames();
}

QK_AudioExtractor::QK_AudioExtractor(std::shared_ptr<float[]> samples, int frames, int channels, int sampleRate)
    : fSamples(std::move(samples)), fView{fSamples.get(), fSamples ? frames * channels : 0, channels, sampleRate} {}

bool QK_AudioExtractor::ReadSoundFile(const char* path) {
    DecodedSound<float> sound = DecodeSoundFile<float>(path);
    // A file of a header and no samples has nothing to be heard.
    if (!sound.samples || sound.frames < 1)
        return false;
    // The mix hears only the first channel of a sound with more than it has, so such a sound is mixed down as the
    // sound of a movie is: a centre channel, where the voices of a film's sound usually are, reaches both sides.
    if (sound.channels > kMixChannels && MixAllTracks(path))
        return true;
    if (sound.channels > kMixChannels)
        sound = MixedToPairs(std::move(sound));
    if (!sound.samples)
        return false;
    *this = QK_AudioExtractor(std::move(sound.samples), sound.frames, sound.channels, sound.sampleRate);
    fCut = sound.cut;
    // A FLAC file counts its samples truly; an MP3 only guesses.
    fEndsEarly = (sound.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_FLAC && sound.framesRead < sound.frames;
    return true;
}

void QK_AudioExtractor::ReverseFrames() {
    const int channels = fView.channels;
    for (int front = 0, back = fView.count - channels; front < back; front += channels, back -= channels)
        std::swap_ranges(fSamples.get() + front, fSamples.get() + front + channels, fSamples.get() + back);
}
