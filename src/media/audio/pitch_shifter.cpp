#include "media/audio/pitch_shifter.h"

#include <soundtouch/SoundTouch.h>

#include <algorithm>

namespace {

constexpr long kInputChunk = 4096;  ///< Frames taken from the source at a time.

}  // namespace

struct PitchShifter::Engine {
    soundtouch::SoundTouch stretch;
};

PitchShifter::PitchShifter(int sampleRate, Source source)
    : fEngine(std::make_unique<Engine>()), fSource(std::move(source)) {
    fEngine->stretch.setChannels(1);
    fEngine->stretch.setSampleRate(static_cast<unsigned>(std::max(sampleRate, 1)));
}

PitchShifter::~PitchShifter() = default;

void PitchShifter::SetPitchFactor(double factor) {
    fEngine->stretch.setPitch(factor);
}

long PitchShifter::Process(float* destination, long frames) {
    soundtouch::SoundTouch& stretch = fEngine->stretch;
    float input[kInputChunk];
    while (!fInputEnded && long(stretch.numSamples()) < frames) {
        const long read = fSource ? fSource(input, kInputChunk) : 0;
        if (read > 0) {
            stretch.putSamples(input, static_cast<unsigned>(read));
        } else {
            stretch.flush();
            fInputEnded = true;
        }
    }
    return long(stretch.receiveSamples(destination, static_cast<unsigned>(std::max(frames, 0L))));
}

std::vector<float> ShiftPitch(std::span<const float> samples, int sampleRate, double factor, size_t capacity) {
    size_t position = 0;
    PitchShifter shifter(sampleRate, [&](float* destination, long frames) {
        const size_t count = std::min(size_t(frames), samples.size() - position);
        std::copy_n(samples.data() + position, count, destination);
        position += count;
        return long(count);
    });
    shifter.SetPitchFactor(factor);
    std::vector<float> shifted(capacity);
    size_t produced = 0;
    while (produced < capacity) {
        const long step = std::min<size_t>(capacity - produced, size_t(kInputChunk) * 2);
        const long count = shifter.Process(shifted.data() + produced, step);
        if (count <= 0)
            break;
        produced += size_t(count);
    }
    shifted.resize(produced);
    return shifted;
}
