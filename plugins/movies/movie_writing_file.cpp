#include "movie_writing_file.h"

#include <algorithm>

namespace {

constexpr float kFullScale = 32768;
/// The sound of this many frames may wait for its thread; more would only hold memory.
constexpr size_t kMostWaitingSound = 8;

int NumberOrZero(const BString& text) {
    long number = 0;
    return text.ToLong(&number) ? static_cast<int>(number) : 0;
}

VideoEncoding VideoEncodingOf(const BMediaPreset& preset, int threads) {
    unsigned long bitRate = 0;
    unsigned long width = 0;
    unsigned long height = 0;
    preset.GetVideoBitrate(&bitRate);
    preset.GetVideoSize(&width, &height);
    return {
        .encoder = preset.VideoAttribute("encoder").Std(),
        .pixelFormat = preset.VideoAttribute("pixels").Std(),
        .options = preset.VideoAttribute("options").Std(),
        .quantizer = NumberOrZero(preset.VideoAttribute("quantizer")),
        .bitRate = static_cast<int64_t>(bitRate),
        .width = static_cast<int>(width),
        .height = static_cast<int>(height),
        .threads = threads,
    };
}

SoundEncoding SoundEncodingOf(const BMediaPreset& preset) {
    unsigned long bitRate = 0;
    preset.GetAudioBitrate(&bitRate);
    return {
        .encoder = preset.AudioAttribute("encoder").Std(),
        .bitRate = static_cast<int64_t>(bitRate),
        .sampleRate = NumberOrZero(preset.AudioAttribute("samplerate")),
    };
}

}  // namespace

MovieWritingFile::~MovieWritingFile() {
    // Before the encoders go; what still waits is dropped with the file.
    fSoundThread.request_stop();
    if (fSoundThread.joinable())
        fSoundThread.join();
}

bool MovieWritingFile::SetPreset(const BMediaPreset& preset) {
    return BMediaFile::SetPreset(preset) && fOutput.Open(FileName(), preset.Attribute("container").c_str());
}

bool MovieWritingFile::AddVideoOutputStream(unsigned width, unsigned height, unsigned bitsPerPixel) {
    fFrame.width = static_cast<int>(width);
    fFrame.height = static_cast<int>(height);
    fFrame.pixelBits = 32;
    fFrame.pixelBytes = sizeof(Pixel32);
    fFrame.rowBytes = static_cast<int>(width * sizeof(Pixel32));
    return bitsPerPixel == 32 && fVideo.Open(&fOutput, VideoEncodingOf(fPreset, fEncoderThreads), fFrame.width,
                                             fFrame.height, fFramesPerSecond);
}

bool MovieWritingFile::AddAudioOutputStream(unsigned sampleRate, unsigned channels, unsigned bitsPerSample) {
    fChannels = static_cast<int>(channels);
    return bitsPerSample == 16 &&
           fSound.Open(&fOutput, SoundEncodingOf(fPreset), {static_cast<int>(sampleRate), fChannels});
}

bool MovieWritingFile::WriteFrame(double /*start*/, double /*end*/, const void* pixels) {
    fFrame.bits = static_cast<uint8_t*>(const_cast<void*>(pixels));
    return fVideo.AddFrame(fFrame);
}

/// A failure shows at the next call or at the end.
bool MovieWritingFile::WriteSound(double /*start*/, double /*end*/, const void* samples, long frames) {
    const std::span shorts(static_cast<const int16_t*>(samples), frames * fChannels);
    std::vector<float> floats(shorts.size());
    std::ranges::transform(shorts, floats.begin(), [](int16_t sample) { return sample / kFullScale; });

    std::unique_lock lock(fSoundLock);
    fSoundChanged.wait(lock, [this] { return fWaitingSound.size() < kMostWaitingSound || fSoundFailed; });
    if (fSoundFailed)
        return false;
    fWaitingSound.push_back(std::move(floats));
    if (!fSoundThread.joinable())
        fSoundThread = std::jthread([this](std::stop_token stop) { EncodeSound(stop); });
    fSoundChanged.notify_all();
    return true;
}

void MovieWritingFile::EncodeSound(std::stop_token stop) {
    std::unique_lock lock(fSoundLock);
    while (fSoundChanged.wait(lock, stop, [this] { return !fWaitingSound.empty(); }) && !stop.stop_requested()) {
        const std::vector<float> samples = std::move(fWaitingSound.front());
        fWaitingSound.pop_front();
        fEncodingSound = true;
        lock.unlock();
        const bool added = fSound.AddSamples(samples);
        lock.lock();
        fEncodingSound = false;
        if (!added) {
            fSoundFailed = true;
            fWaitingSound.clear();
        }
        fSoundChanged.notify_all();
    }
}

/// Waits for the thread to encode what is waiting, and then encodes what the encoder still holds.
bool MovieWritingFile::FinishSound() {
    {
        std::unique_lock lock(fSoundLock);
        fSoundChanged.wait(lock, [this] { return fWaitingSound.empty() && !fEncodingSound; });
    }
    fSoundThread.request_stop();
    if (fSoundThread.joinable())
        fSoundThread.join();
    return !fSoundFailed && fSound.Finish();
}

bool MovieWritingFile::EndWriting() {
    const bool videoFinished = fVideo.Finish();
    return (fChannels == 0 || FinishSound()) && videoFinished && fOutput.Commit();
}
