/*
 * Plays and records sound through PortAudio, behind a system object that can be replaced.
 * QK_InitAudio has to succeed first; until then the PortAudio system opens no stream and lists no
 * devices. Samples pass through Callback, which hands PortAudio's buffers to the functions in the
 * stream's setup. A lazy stream asks the current system for its real stream when first opened and
 * then keeps it.
 */
#include "media/audio/audio_system.h"

#include <dlfcn.h>
#include <portaudio.h>

#include <cmath>

bool gAudioAvailable = false;

namespace {

// Not owned: a replacement must outlive its use here, or be taken out with a null pointer.
AudioSystem* gReplacement = nullptr;

class PortAudioStream : public AudioStream {
public:
    explicit PortAudioStream(AudioStreamSetup setup) : fSetup(std::move(setup)) {}

    // The stream closes before fSetup is destroyed, as Callback reads it.
    ~PortAudioStream() override {
        // Ending PortAudio closes whatever streams are left.
        if (fStream && gAudioAvailable)
            Pa_CloseStream(fStream);
    }

    bool Open() {
        // A stream goes one way only: with a record function it is an input, otherwise an output.
        const bool isInput = fSetup.record != nullptr;
        PaDeviceIndex index = fSetup.device;
        if (index == kDefaultAudioDevice)
            index = isInput ? Pa_GetDefaultInputDevice() : Pa_GetDefaultOutputDevice();
        // PortAudio gives null for an index that names no device, so a machine without one fails
        // here.
        const PaDeviceInfo* device = Pa_GetDeviceInfo(index);
        if (!device)
            return false;

        const PaTime latency = isInput ? device->defaultHighInputLatency : device->defaultHighOutputLatency;
        const PaStreamParameters parameters{index, fSetup.channels, paFloat32, latency, nullptr};
        PaStream* stream = nullptr;
        // PortAudio keeps the address of fSetup for Callback, so this object must stay where it is
        // while the stream is open.
        if (Pa_OpenStream(&stream, isInput ? &parameters : nullptr, isInput ? nullptr : &parameters, fSetup.sampleRate,
                          paFramesPerBufferUnspecified, paNoFlag, Callback, &fSetup) != paNoError)
            return false;
        fStream = stream;
        return true;
    }

    bool Start() override {
        // Error codes are negative, so only a plain 1 counts as running.
        if (Pa_IsStreamActive(fStream) == 1)
            return true;
        // A stream that ended by itself has to be stopped before it starts again.
        Stop();
        return Pa_StartStream(fStream) == paNoError;
    }

    void Stop() override {
        if (Pa_IsStreamStopped(fStream) == 0)
            Pa_StopStream(fStream);
    }

private:
    // PortAudio calls this from its own thread, so the setup's functions must be quick and not
    // block. Frames count once for all channels: 256 stereo frames are 512 interleaved floats.
    static int Callback(const void* input, void* output, unsigned long frames, const PaStreamCallbackTimeInfo*,
                        PaStreamCallbackFlags, void* userData) {
        const auto& setup = *static_cast<const AudioStreamSetup*>(userData);
        if (output)
            setup.play(static_cast<float*>(output), static_cast<int>(frames));
        if (input)
            setup.record(static_cast<const float*>(input), static_cast<int>(frames));
        return paContinue;
    }

    AudioStreamSetup fSetup;
    PaStream* fStream = nullptr;
};

class PortAudioSystem : public AudioSystem {
public:
    std::unique_ptr<AudioStream> Open(AudioStreamSetup setup) override {
        auto stream = std::make_unique<PortAudioStream>(std::move(setup));
        if (!gAudioAvailable || !stream->Open())
            return nullptr;
        return stream;
    }

    std::vector<AudioInputDevice> InputDevices() const override {
        std::vector<AudioInputDevice> devices;
        // The stored index is PortAudio's own, as the setup's device expects it, and output-only
        // devices leave gaps. An error instead of a count is negative and ends the loop at once.
        for (int index = 0; gAudioAvailable && index < Pa_GetDeviceCount(); ++index) {
            const PaDeviceInfo* device = Pa_GetDeviceInfo(index);
            if (device && device->maxInputChannels > 0)
                devices.push_back({index, device->name});
        }
        return devices;
    }

    int DefaultInputDevice() const override {
        const PaDeviceIndex index = gAudioAvailable ? Pa_GetDefaultInputDevice() : paNoDevice;
        return index == paNoDevice ? kDefaultAudioDevice : index;
    }

    int InputSampleRate(int index) const override {
        if (index == kDefaultAudioDevice)
            index = DefaultInputDevice();
        const PaDeviceInfo* device = gAudioAvailable ? Pa_GetDeviceInfo(index) : nullptr;
        // PortAudio gives the rate as a double; 0 stands for a device that is not known.
        return device ? static_cast<int>(std::lround(device->defaultSampleRate)) : 0;
    }
};

/// The sound server's and the sound driver's libraries, which PortAudio loads, print each device that they cannot
/// open, and each server that does not run, on standard error: on a machine without them that is dozens of lines at
/// every start, about nothing the user asked for. PortAudio's own error codes still say what failed. The libraries are
/// reached by name, as the program does not link them itself.
void IgnoreAlsaMessage(const char* /*file*/, int /*line*/, const char* /*function*/, int /*error*/,
                       const char* /*format*/, ...) {}

void SilenceSoundLibraries() {
    using JackPrinter = void (*)(const char*);
    using JackSetPrinter = void (*)(JackPrinter);
    for (const char* setter : {"jack_set_error_function", "jack_set_info_function"}) {
        // The lookup gives null when the library is not loaded, and the setter is then skipped.
        if (auto set = reinterpret_cast<JackSetPrinter>(dlsym(RTLD_DEFAULT, setter)))
            set([](const char*) {});
    }
    using AlsaSetPrinter = int (*)(decltype(&IgnoreAlsaMessage));
    if (auto set = reinterpret_cast<AlsaSetPrinter>(dlsym(RTLD_DEFAULT, "snd_lib_error_set_handler")))
        set(IgnoreAlsaMessage);
}

}  // namespace

int QK_InitAudio() {
    // PortAudio counts its initialisations, so a repeated call stops here and one QK_ExitAudio is
    // enough.
    if (gAudioAvailable)
        return paNoError;
    // This comes first because the devices are probed during Pa_Initialize.
    SilenceSoundLibraries();
    const PaError error = Pa_Initialize();
    gAudioAvailable = error == paNoError;
    return error;
}

void QK_ExitAudio() {
    if (gAudioAvailable)
        Pa_Terminate();
    // Streams destroyed after this see the cleared flag and do not close a second time.
    gAudioAvailable = false;
}

AudioSystem& AudioSystem::Current() {
    static PortAudioSystem portAudio;
    // A replacement affects streams opened from now on; those already open stay with their system.
    return gReplacement ? *gReplacement : portAudio;
}

void AudioSystem::Replace(AudioSystem* system) {
    gReplacement = system;
}

bool LazyAudioStream::Open() {
    // After a failure fStream stays null, so the next call tries again.
    if (!fStream)
        fStream = AudioSystem::Current().Open(fSetup);
    return fStream != nullptr;
}

void LazyAudioStream::Stop() {
    if (fStream)
        fStream->Stop();
}
