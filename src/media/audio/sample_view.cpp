/*
 * Turns times into indexes of interleaved samples and measures loudness over a window of them.
 * Each amplitude query makes its own pass through Measure, which clamps both ends of the window
 * into the sound and gathers all the totals at once; the query then picks or averages what it
 * needs. Nothing is cached, so a query's cost grows with its window.
 */
#include "media/audio/sample_view.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kFullScale = 1.001f;

/// What the amplitude queries need of a window. The default gives the answers for an empty one.
struct WindowTotals {
    double sum = 0;
    double sumOfSquares = 0;
    float largest = 0;
    // Never 0, since the averages divide by it.
    int length = 1;
};

WindowTotals Measure(const SampleView& view, float startTime, float length) {
    WindowTotals totals;
    if (!view.samples || view.count < 1 || length < 0)
        return totals;
    const int start = view.TimeToSample(startTime, true);
    int end = view.TimeToSample(startTime + length, true);
    // Tested before the end is widened: a window within one frame, or wholly past the sound, gives
    // zeros even with windowsIncludeEnd.
    if (start == end)
        return totals;
    if (view.windowsIncludeEnd)
        ++end;

    totals.largest = SampleView::kNoAmplitude;
    // A start before 0 can clamp to the last sample, with the end below it; the floor keeps the
    // divisor positive.
    totals.length = std::max(end - start, 1);
    for (int i = start; i < end; ++i) {
        const float magnitude = std::fabs(view.samples[i]);
        // NaN fails this test too; what is skipped still counts in the length.
        if (magnitude <= kFullScale) {
            totals.sum += magnitude;
            totals.sumOfSquares += magnitude * magnitude;
            totals.largest = std::max(totals.largest, magnitude);
        }
    }
    return totals;
}

}  // namespace

float SampleView::Duration() const {
    if (!samples || channels < 1)
        return 0;
    return TimeOfSample(count / channels, 1, sampleRate);
}

int SampleView::TimeToSample(float time, bool clamp) const {
    const int sample = SampleAtTime(time, channels, sampleRate);
    if (clamp && (sample < 0 || sample >= count))
        return std::max(count - 1, 0);
    return sample;
}

float SampleView::Amplitude(float start, float length) const {
    const WindowTotals totals = Measure(*this, start, length);
    return static_cast<float>(totals.sum / totals.length);
}

float SampleView::RMSAmplitude(float start, float length) const {
    const WindowTotals totals = Measure(*this, start, length);
    return static_cast<float>(std::sqrt(totals.sumOfSquares / totals.length));
}

float SampleView::MaxAmplitude(float start, float length) const {
    return Measure(*this, start, length).largest;
}

int SampleAtTime(float time, int channels, int sampleRate) {
    const auto samplesPerSecond = static_cast<float>(int64_t{channels} * sampleRate);
    // Rounded before it is lowered, so that float error does not lose a frame: in stereo 7.9999
    // gives 8, not 6.
    return FrameStart(std::round(samplesPerSecond * time), channels);
}

float TimeOfSample(int sample, int channels, int sampleRate) {
    const int64_t samplesPerSecond = int64_t{channels} * sampleRate;
    return samplesPerSecond > 0 ? static_cast<float>(sample) / static_cast<float>(samplesPerSecond) : 0.0f;
}
