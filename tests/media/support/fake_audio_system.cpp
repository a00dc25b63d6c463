/*
 * Plays the part of a sound device without any thread of its own. Open keeps the setup and the
 * address of the newest stream, and Pull and Push call that setup's callbacks directly while this
 * stream runs. Start and Stop of the stream decide whether it does.
 */
#include "tests/media/support/fake_audio_system.h"

class FakeAudioSystem::Stream : public AudioStream {
public:
    explicit Stream(FakeAudioSystem& system) : fSystem(system) {}

    ~Stream() override {
        // An older stream that ends after a newer one was opened must leave the newer one's
        // address in place.
        if (fSystem.fLastOpened == this)
            fSystem.fLastOpened = nullptr;
    }

    bool Start() override {
        fRunning = !fSystem.fRefusesToStart;
        // fRunning has to be set before this, since Pull returns nothing for a stream that is not
        // running.
        if (fRunning && fSystem.fFramesOnStart > 0)
            fSystem.fFirstBuffer = fSystem.Pull(fSystem.fFramesOnStart);
        return fRunning;
    }

    void Stop() override { fRunning = false; }
    bool IsRunning() const { return fRunning; }

private:
    FakeAudioSystem& fSystem;
    bool fRunning = false;
};

FakeAudioSystem::FakeAudioSystem() {
    Replace(this);
}

FakeAudioSystem::~FakeAudioSystem() {
    Replace(nullptr);
}

std::unique_ptr<AudioStream> FakeAudioSystem::Open(AudioStreamSetup setup) {
    auto stream = std::make_unique<Stream>(*this);
    fSetup = std::move(setup);
    // The caller owns the stream; this address is only borrowed, and the stream's destructor
    // clears it.
    fLastOpened = stream.get();
    return stream;
}

std::vector<float> FakeAudioSystem::Pull(int frames) {
    if (!fLastOpened || !fLastOpened->IsRunning())
        return {};
    // A device's buffer holds anything at all until the callback fills it.
    constexpr float kLeftOver = 99;
    // Whatever the callback leaves unwritten stays 99, far outside the usual range of -1 to 1, so
    // a test can notice it.
    std::vector<float> samples(frames * fSetup.channels, kLeftOver);
    fSetup.play(samples.data(), frames);
    return samples;
}

void FakeAudioSystem::Push(const std::vector<float>& samples) {
    // The callback counts in frames, not samples: 8 samples on 2 channels are 4 frames.
    if (fLastOpened && fLastOpened->IsRunning())
        fSetup.record(samples.data(), static_cast<int>(samples.size()) / fSetup.channels);
}
