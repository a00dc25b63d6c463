// The sound of movies, and of the compressed files that libsndfile does not know.

#include <algorithm>
#include <cmath>

#include "base/io/app_paths.h"
#include "media/audio/qk_audio_extractor.h"
#include "media/audio/qk_mp_audio_extractor.h"
#include "media/audio/sound_file.h"
#include "media/ffmpeg/sound_decoder.h"

namespace {

constexpr SoundFormat kMixFormat{44100, 2};
constexpr size_t kMaxMixSamples = kMaxSoundFrames * kMixFormat.channels;

/// Adds the track to the mix, up to the longest sound; true when the track goes on beyond it.
bool AddTrack(SoundDecoder& track, std::vector<float>* mix) {
    size_t position = 0;
    auto samples = track.Read();
    for (; !samples.empty() && position < kMaxMixSamples; samples = track.Read()) {
        const size_t kept = std::min(samples.size(), kMaxMixSamples - position);
        // The mix grows only when this track outlasts those before it. The new part is filled with
        // zeros, so the first track can be added like the others.
        mix->resize(std::max(mix->size(), position + kept));
        for (const float sample : samples.first(kept))
            (*mix)[position++] += sample;
        if (kept < samples.size())
            return true;
    }
    // A full mix ends the loop with a block still in hand, which means the track goes on; an empty
    // block means it ran out.
    return !samples.empty();
}

}  // namespace

bool QK_AudioExtractor::Extract(const char* path) {
    return path && *path && (MixAllTracks(path) || ExtractWithPlugins(path));
}

bool QK_AudioExtractor::MixAllTracks(const char* path) {
    // Shared, so that the sound can point into the vector and keep it alive.
    const auto mix = std::make_shared<std::vector<float>>();
    SoundDecoder decoder;
    bool cut = false;
    // Track 0 is tried before the count is asked for. A track that does not open is passed over.
    for (int track = 0; track == 0 || track < decoder.CountTracks(); ++track) {
        if (decoder.Open(path, track, kMixFormat))
            cut = AddTrack(decoder, mix.get()) || cut;
    }
    if (mix->empty())
        return false;

    // Before data() is taken below, since shrinking may move the samples.
    mix->shrink_to_fit();
    // Tracks are summed at full level: 0.75 and 0.5 make 1.25, which becomes 1. NaN would pass
    // through clamp, hence the test.
    for (float& sample : *mix)
        sample = std::isnan(sample) ? 0 : std::clamp(sample, -1.0f, 1.0f);
    const int frames = static_cast<int>(mix->size() / kMixFormat.channels);
    *this = QK_AudioExtractor({mix, mix->data()}, frames, kMixFormat.channels, kMixFormat.sampleRate);
    // The assignment replaced every member, so this has to come after it.
    fCut = cut;
    return true;
}

bool QK_AudioExtractor::ExtractWithPlugins(const char* path) {
    const QK_Path rawFile = QK_TempFilename();
    QK_MP_AudioExtractor extractor(path, rawFile);
    if (!extractor.Extract())
        return false;
    const BMediaAudioStreamInfo& format = extractor.Format();
    const int frames = static_cast<int>(format.frameCount);
    std::shared_ptr<float[]> samples = ReadRawSamples(rawFile, format.bytesPerSample, format.channels, frames);
    rawFile.DeleteFile();
    if (!samples || frames == 0)
        return false;
    *this = QK_AudioExtractor(std::move(samples), frames, format.channels, static_cast<int>(format.sampleRate));
    fCut = extractor.IsCut();
    return true;
}
