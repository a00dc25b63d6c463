// The sound of movies, and of the compressed files that libsndfile does not know.

#include <algorithm>
#include <cmath>

#include "media/audio/qk_audio_extractor.h"
#include "media/ffmpeg/sound_decoder.h"

namespace {

constexpr SoundFormat kMixFormat{44100, 2};
constexpr size_t kMaxMixSamples = kMaxSoundFrames * kMixFormat.channels;

void AddTrack(SoundDecoder& track, std::vector<float>* mix) {
    size_t position = 0;
    for (auto samples = track.Read(); !samples.empty() && position < kMaxMixSamples; samples = track.Read()) {
        samples = samples.first(std::min(samples.size(), kMaxMixSamples - position));
        mix->resize(std::max(mix->size(), position + samples.size()));
        for (const float sample : samples)
            (*mix)[position++] += sample;
    }
}

}  // namespace

bool QK_AudioExtractor::Extract(const char* path) {
    return path && *path && MixAllTracks(path);
}

bool QK_AudioExtractor::MixAllTracks(const char* path) {
    const auto mix = std::make_shared<std::vector<float>>();
    SoundDecoder decoder;
    for (int track = 0; track == 0 || track < decoder.CountTracks(); ++track) {
        if (decoder.Open(path, track, kMixFormat))
            AddTrack(decoder, mix.get());
    }
    if (mix->empty())
        return false;

    mix->shrink_to_fit();
    for (float& sample : *mix)
        sample = std::isnan(sample) ? 0 : std::clamp(sample, -1.0f, 1.0f);
    const int frames = static_cast<int>(mix->size() / kMixFormat.channels);
    *this = QK_AudioExtractor({mix, mix->data()}, frames, kMixFormat.channels, kMixFormat.sampleRate);
    return true;
}
