#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

/// Whether PortAudio has started. While it has not, no stream opens and the program works in silence.
extern bool gAudioAvailable;

/// Starts PortAudio and returns its error code, 0 for success.
int QK_InitAudio();
void QK_ExitAudio();

/// In place of a device number: whichever the system prefers.
constexpr int kDefaultAudioDevice = -1;

struct AudioInputDevice {
    int index = 0;
    std::string name;
};

/// What a stream of interleaved floats is to be. It either plays or records, so one of the callbacks is set.
/// They are called on the audio thread.
struct AudioStreamSetup {
    int device = kDefaultAudioDevice;
    int channels = 0;
    int sampleRate = 0;
    std::function<void(float* samples, int frames)> play;
    std::function<void(const float* samples, int frames)> record;
};

/// An open stream. Its callback is not running once Stop or the destructor has returned.
class AudioStream {
public:
    virtual ~AudioStream() = default;
    /// Starts it, unless it is running; false when the device refuses.
    virtual bool Start() = 0;
    virtual void Stop() = 0;
};

/// The sound devices: PortAudio's, unless a test has put others in their place.
class AudioSystem {
public:
    static AudioSystem& Current();
    /// Null brings PortAudio back.
    static void Replace(AudioSystem* system);

    virtual ~AudioSystem() = default;

    /// Null when there is no such device, or it refuses the format.
    virtual std::unique_ptr<AudioStream> Open(AudioStreamSetup setup) = 0;

    virtual std::vector<AudioInputDevice> InputDevices() const = 0;
    /// A device number, or kDefaultAudioDevice when there is no input.
    virtual int DefaultInputDevice() const = 0;
    /// The rate that an input device prefers; 0 when there is no such device.
    virtual int InputSampleRate(int device) const = 0;
};

/// A stream that is opened when it is first started, and again on each later start if that failed.
class LazyAudioStream {
public:
    explicit LazyAudioStream(AudioStreamSetup setup) : fSetup(std::move(setup)) {}

    bool Open();
    bool Start() { return Open() && fStream->Start(); }
    void Stop();

private:
    AudioStreamSetup fSetup;
    std::unique_ptr<AudioStream> fStream;
};
