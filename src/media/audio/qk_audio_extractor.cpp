#include "media/audio/qk_audio_extractor.h"

#include <algorithm>

#include "media/audio/mixing.h"
#include "media/audio/sound_file.h"

QK_AudioExtractor::QK_AudioExtractor(const char* path, bool reverse) {
    if (path && (ReadSoundFile(path) || Extract(path)) && reverse)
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
    *this = QK_AudioExtractor(std::move(sound.samples), sound.frames, sound.channels, sound.sampleRate);
    fCut = sound.cut;
    return true;
}

void QK_AudioExtractor::ReverseFrames() {
    const int channels = fView.channels;
    for (int front = 0, back = fView.count - channels; front < back; front += channels, back -= channels)
        std::swap_ranges(fSamples.get() + front, fSamples.get() + front + channels, fSamples.get() + back);
}
