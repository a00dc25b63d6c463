/*
 * Records into a buffer allocated at full length for each take, which Capture fills on the audio
 * thread while fCount tells how much of it is valid. SoundData shares that buffer instead of
 * copying it, so a new take gets a new buffer and earlier ones stay intact.
 */
#include "media/audio/qk_audio_recorder.h"

#include <algorithm>
#include <new>
#include <utility>

namespace {

constexpr int kRateWithoutDevice = 44100;

int SampleRateOf(int device) {
    const int rate = AudioSystem::Current().InputSampleRate(device);
    return rate > 0 ? rate : kRateWithoutDevice;
}

}  // namespace

QK_AudioRecorder::QK_AudioRecorder(int device)
    : fSampleRate(SampleRateOf(device)),
      fStream({device, 1, fSampleRate, nullptr, [this](const float* samples, int count) { Capture(samples, count); }}) {
}

bool QK_AudioRecorder::Record() {
    if (!fStream.Open())
        return false;
    // Capture writes through fSamples, so the stream has to rest before the buffer is exchanged.
    Stop();
    std::shared_ptr<float[]> samples(new (std::nothrow) float[fSampleRate * kLongestTake]);
    if (!samples)
        return false;
    std::shared_ptr<float[]> lastTake = std::exchange(fSamples, std::move(samples));
    const int lastCount = fCount.exchange(0);
    fRecording = fStream.Start();
    if (!fRecording) {
        // A device that would not start delivered nothing: the last take is still the one to play and keep.
        fSamples = std::move(lastTake);
        fCount = lastCount;
    }
    return fRecording;
}

void QK_AudioRecorder::Stop() {
    fStream.Stop();
    fRecording = false;
}

float QK_AudioRecorder::CurrentTime() const {
    return fRecording ? SampleToTime(fCount) : 0.0f;
}

float QK_AudioRecorder::SampleToTime(int sample) const {
    return TimeOfSample(sample, 1, fSampleRate);
}

QK_AudioExtractor* QK_AudioRecorder::SoundData() {
    fSound = QK_AudioExtractor(fSamples, fCount, 1, fSampleRate);
    return &fSound;
}

void QK_AudioRecorder::Capture(const float* samples, int count) {
    const int recorded = fCount;
    // At 44100 Hz there is room for 14112000 samples; once they are there, count becomes 0 and
    // nothing more is written.
    count = std::min(count, fSampleRate * kLongestTake - recorded);
    std::copy_n(samples, count, fSamples.get() + recorded);
    fCount = recorded + count;
}
