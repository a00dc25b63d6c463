/*
 * Turns a preset into settings for a video and a sound encoder that share one output, then passes
 * frames and samples on to them. The order matters: SetPreset opens the output, the two stream
 * calls open the encoders on it, and EndWriting finishes them before it commits. Frames go
 * straight to the video encoder, while sound is queued for a thread that feeds the sound encoder.
 */
#include "movie_writing_file.h"

#include <algorithm>

namespace {

// Brings 16-bit samples into the range from -1 to just below 1: -32768 becomes -1 and 16384
// becomes 0.5.
constexpr float kFullScale = 32768;

// Text that does not convert to a number counts as 0.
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

bool MovieWritingFile::SetPreset(const BMediaPreset& preset) {
    return BMediaFile::SetPreset(preset) && fOutput.Open(FileName(), preset.Attribute("container").c_str());
}

bool MovieWritingFile::AddVideoOutputStream(unsigned width, unsigned height, unsigned bitsPerPixel) {
    // Described once for all frames: WriteFrame later fills in only the address, so its pixels
    // must have this size and rows without padding.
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

bool MovieWritingFile::WriteFrame(double /*start*/, double /*end*/, Yuv420Image& frame) {
    return fVideo.AddFrame(frame);
}

/// A failure shows at the next call or at the end.
bool MovieWritingFile::WriteSound(double /*start*/, double /*end*/, const void* samples, long frames) {
    // A frame holds one sample for each channel, so 1000 stereo frames are 2000 shorts. The floats
    // get a vector of their own, which moves into the queue, so the caller may reuse its buffer at
    // once.
    const std::span shorts(static_cast<const int16_t*>(samples), frames * fChannels);
    std::vector<float> floats(shorts.size());
    std::ranges::transform(shorts, floats.begin(), [](int16_t sample) { return sample / kFullScale; });
    return fSoundThread.Add(std::move(floats));
}

/// Waits for the thread to encode what is waiting, and then encodes what the encoder still holds.
bool MovieWritingFile::FinishSound() {
    // The thread comes first because its work calls fSound.AddSamples; the encoder must not be
    // finished while samples still wait.
    return fSoundThread.Finish() && fSound.Finish();
}

bool MovieWritingFile::EndWriting() {
    // Kept in a variable so that the sound is finished even if the video failed. The output is
    // committed only when both succeeded.
    const bool videoFinished = fVideo.Finish();
    return (fChannels == 0 || FinishSound()) && videoFinished && fOutput.Commit();
}
