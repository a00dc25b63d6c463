/*
 * Decodes sound files whole or piece by piece, writes samples out, and loads headerless ones.
 * Decoding goes through QK_sf_open, which loads libsndfile before calling it and holds gOpenLock
 * for the open alone, not for the reads that follow. DecodeSoundFile and SoundFileReader then
 * share the ReadFrames overloads, picked by sample type, so both give the same 16-bit values.
 * Buffers come zeroed from AllocateSamples, so what a short file leaves unfilled is silence.
 */
#include "media/audio/sound_file.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <vector>

#include "base/io/file_replacement.h"
#include "media/audio/sample_view.h"
#include "media/input_file.h"

namespace {

// Counts frames in ReadFrames, but single samples in ReadScaled and WriteSoundSamples.
constexpr size_t kChunkLength = 4096;

// Full scale is 32767 both ways: 1 gives 32767 and -1 gives -32767. NaN is caught first, because
// clamp lets it through and lrint has no defined result for it.
short ToShortSample(float sample) {
    return std::isnan(sample) ? 0 : static_cast<short>(std::lrint(std::clamp(sample, -1.0f, 1.0f) * INT16_MAX));
}

sf_count_t ReadFrames(SNDFILE* file, const SF_INFO&, float* samples, sf_count_t frames) {
    return sf_readf_float(file, samples, frames);
}

sf_count_t ReadFrames(SNDFILE* file, const SF_INFO& info, short* samples, sf_count_t frames) {
    const int encoding = info.format & SF_FORMAT_SUBMASK;
    if (encoding != SF_FORMAT_FLOAT && encoding != SF_FORMAT_DOUBLE)
        return sf_readf_short(file, samples, frames);

    // libsndfile would round these to -1, 0 and 1, or on request scale them by the file's peak: neither keeps the
    // level.
    std::vector<float> chunk(kChunkLength * info.channels);
    sf_count_t done = 0;
    while (done < frames) {
        const sf_count_t got = sf_readf_float(file, chunk.data(), std::min<sf_count_t>(frames - done, kChunkLength));
        if (got < 1)
            break;
        // The returned end of the output is where the next chunk goes.
        samples = std::transform(chunk.data(), chunk.data() + got * info.channels, samples, ToShortSample);
        done += got;
    }
    return done;
}

template <typename Stored>
void ReadScaled(std::FILE* file, float divisor, float* samples, size_t count) {
    Stored chunk[kChunkLength];
    while (count > 0) {
        const size_t got = std::fread(chunk, sizeof(Stored), std::min(count, std::size(chunk)), file);
        // A short file ends here; the caller's zeroed buffer keeps the rest silent.
        if (got == 0)
            return;
        samples = std::transform(chunk, chunk + got, samples, [=](Stored value) { return value / divisor; });
        count -= got;
    }
}

}  // namespace

namespace {

/// libsndfile keeps the outcome of the last open in a global: opens on different threads, such as a movie that is
/// exported in the background while a recording is saved, take turns.
std::mutex gOpenLock;

}  // namespace

SNDFILE* QK_sf_open(const char* path, int mode, SF_INFO* info) {
    const std::lock_guard guard(gOpenLock);
    // Opening a pipe or a device to read it could wait for ever.
    if (mode == SFM_READ && !IsRegularFile(path))
        return nullptr;
    // The load must come before sf_open, a macro that calls through the loaded table.
    return path && LoadSoundLibrary() ? sf_open(path, mode, info) : nullptr;
}

SNDFILE* QK_sf_open_fd(int descriptor, int mode, SF_INFO* info) {
    const std::lock_guard guard(gOpenLock);
    return descriptor >= 0 && LoadSoundLibrary() ? sf_open_fd(descriptor, mode, info, SF_FALSE) : nullptr;
}

bool WriteSoundSamples(SNDFILE* file, int format, std::span<const float> samples) {
    if ((format & SF_FORMAT_SUBMASK) != SF_FORMAT_PCM_16)
        return sf_write_float(file, samples.data(), sf_count_t(samples.size())) == sf_count_t(samples.size());
    std::vector<short> steps(std::min(samples.size(), kChunkLength));
    // The last step may carry `done` past the size, which ends the loop; without samples the
    // buffer is empty and the loop never starts.
    for (size_t done = 0; done < samples.size(); done += steps.size()) {
        const size_t count = std::min(steps.size(), samples.size() - done);
        // 0.75 becomes 24576, and 1 is held at 32767, because 32768 does not fit a short.
        std::transform(samples.begin() + done, samples.begin() + done + count, steps.begin(), [](float sample) {
            constexpr float kFullScale = 32768;
            return std::isnan(sample)
                       ? short{0}
                       : static_cast<short>(std::lrint(std::clamp(sample * kFullScale, -kFullScale, kFullScale - 1)));
        });
        if (sf_write_short(file, steps.data(), sf_count_t(count)) != sf_count_t(count))
            return false;
    }
    return true;
}

template <typename Sample>
DecodedSound<Sample> DecodeSoundFile(const char* path) {
    SF_INFO info{};
    const SoundFilePointer file(QK_sf_open(path, SFM_READ, &info));
    if (!file || info.samplerate < 1 || (info.channels > kMostSoundChannels && HasDamagedChannelCount(path)))
        return {};

    DecodedSound<Sample> sound;
    const int64_t frames = std::min<int64_t>(info.frames, kMaxSoundFrames);
    // At the cap of 53,000,000 frames, 40 channels still fit an int of samples; 41 give null.
    sound.samples = AllocateSamples<Sample>(frames, info.channels);
    if (!sound.samples)
        return {};
    sound.framesRead =
        static_cast<int>(std::clamp<int64_t>(ReadFrames(file.get(), info, sound.samples.get(), frames), 0, frames));
    // Without a known length, the frames read become the length. Otherwise a header of 1000 frames
    // with 800 readable gives 1000 in `frames` and 800 in `framesRead`, the last 200 silent.
    const bool lengthIsKnown = info.frames != SF_COUNT_MAX;
    sound.frames = lengthIsKnown ? static_cast<int>(frames) : sound.framesRead;
    // A file of unknown length that fills the longest sound most likely goes on.
    sound.cut = lengthIsKnown ? info.frames > frames : sound.framesRead == frames;
    sound.channels = info.channels;
    sound.sampleRate = info.samplerate;
    sound.format = info.format;
    return sound;
}

// The template's body is visible only here, so another sample type needs its own line.
template DecodedSound<float> DecodeSoundFile(const char* path);
template DecodedSound<short> DecodeSoundFile(const char* path);

bool SoundFileReader::Open(const char* path) {
    // libsndfile wants a zero format when it opens for reading, and a second Open must not keep
    // the last file's values.
    fInfo = {};
    fFile.reset(QK_sf_open(path, SFM_READ, &fInfo));
    if (fFile && fInfo.channels > kMostSoundChannels && HasDamagedChannelCount(path))
        fFile.reset();
    // This is 0 after a failed open, which makes Read return 0. An unknown length becomes the cap,
    // so there only a short Read shows the end.
    fFrames = fFile && fInfo.samplerate > 0 ? std::clamp<int64_t>(fInfo.frames, 0, kMaxSoundFrames) : 0;
    fFramesRead = 0;
    return fFile && fInfo.samplerate > 0;
}

int64_t SoundFileReader::Read(short* samples, int64_t frames) {
    frames = std::clamp<int64_t>(frames, 0, fFrames - fFramesRead);
    const int64_t got =
        fFile && frames > 0 ? std::clamp<int64_t>(ReadFrames(fFile.get(), fInfo, samples, frames), 0, frames) : 0;
    fFramesRead += got;
    return got;
}

std::shared_ptr<float[]> ReadRawSamples(const char* path, int bytesPerSample, unsigned channels, unsigned frames) {
    const InputFile file = OpenInputFile(path);
    std::shared_ptr<float[]> samples = file ? AllocateSamples<float>(frames, channels) : nullptr;
    if (!samples)
        return nullptr;

    const size_t count = size_t{frames} * channels;
    // A one-byte -128 becomes about -0.502, a two-byte 16384 about 0.25.
    switch (bytesPerSample) {
        case 1: ReadScaled<int8_t>(file.get(), 255.0f, samples.get(), count); break;
        case 2: ReadScaled<int16_t>(file.get(), 65535.0f, samples.get(), count); break;
        case 4: ReadScaled<float>(file.get(), 1.0f, samples.get(), count); break;
        default: return nullptr;
    }
    return samples;
}
