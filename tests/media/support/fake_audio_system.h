#pragma once

#include <vector>

#include "media/audio/audio_system.h"

/// Takes the place of the sound devices while it lives. The test plays the audio thread, by calling Pull and Push.
/// It must outlive the streams that it opens.
class FakeAudioSystem : public AudioSystem {
public:
    FakeAudioSystem();
    ~FakeAudioSystem() override;

    /// The next frames of the stream that was opened last; empty when that is not running.
    std::vector<float> Pull(int frames);
    /// Hands input to the stream that was opened last, if it is running.
    void Push(const std::vector<float>& samples);

    /// What that stream was opened with.
    const AudioStreamSetup& LastSetup() const { return fSetup; }

    std::unique_ptr<AudioStream> Open(AudioStreamSetup setup) override;
    std::vector<AudioInputDevice> InputDevices() const override { return {{0, "Microphone"}, {1, "Line In"}}; }
    int DefaultInputDevice() const override { return 0; }
    int InputSampleRate(int) const override { return fInputSampleRate; }

    int fInputSampleRate = 44100;
    bool fRefusesToStart = false;
    /// As a device that wants its first buffer at once, a stream that starts asks for this many frames before Start
    /// returns; they land in fFirstBuffer.
    int fFramesOnStart = 0;
    std::vector<float> fFirstBuffer;

private:
    class Stream;

    AudioStreamSetup fSetup;
    const Stream* fLastOpened = nullptr;
};
