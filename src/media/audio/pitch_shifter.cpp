/*
 * Feeds chunks from the source to SoundTouch until enough shifted frames are queued, then hands
 * those out.
 */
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
    // A negative rate would wrap to a huge one in the cast.
    fEngine->stretch.setSampleRate(static_cast<unsigned>(std::max(sampleRate, 1)));
}

PitchShifter::~PitchShifter() = default;

void PitchShifter::SetPitchFactor(double factor) {
    fEngine->stretch.setPitch(factor);
}

long PitchShifter::Process(float* destination, long frames) {
    soundtouch::SoundTouch& stretch = fEngine->stretch;
    float input[kInputChunk];
    // Surplus output stays queued between calls, so one call may read several chunks or none.
    while (!fInputEnded && long(stretch.numSamples()) < frames) {
        const long read = fSource ? fSource(input, kInputChunk) : 0;
        if (read > 0) {
            stretch.putSamples(input, static_cast<unsigned>(read));
        } else {
            // Pushes out the tail that SoundTouch still holds; the flag then keeps later calls
            // from reading or flushing again.
            stretch.flush();
            fInputEnded = true;
        }
    }
    return long(stretch.receiveSamples(destination, static_cast<unsigned>(std::max(frames, 0L))));
}
