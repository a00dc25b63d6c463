/*
 * Writes a movie through the output file of a media plug-in, each frame together with its share of
 * the soundtrack. `Open` checks its arguments, creates the preset's file, adds the video stream
 * and then the audio stream, and begins writing. Both forms of `AddFrame` go through `AddFrameBy`,
 * which works out the frame's times from the count of frames written so far, and `WriteSound`
 * picks its samples by the same count. `Close` finishes the file only when no frame has failed,
 * then clears the state through `Cleanup`.
 */
#include "media/movie/media_plugin_video_writer.h"

#include <algorithm>

#include "base/io/file_replacement.h"

#include "media/movie/frame_side_check.h"
#include "media/movie/movie_errors.h"
#include "media/movie/movie_formats.h"
#include "media/plugin/b_media_plugin.h"

bool MediaPluginVideoWriter::Open(const char* path, float fps, int frameCount, const QK_image* frameImage) {
    // Asking also loads the plug-ins where that was put off, so it comes before the preset
    // look-ups below.
    if (!QK_IsMediaPluginsAvailable())
        return kErrorNoPlugins.RaiseOn(this);
    if (!path || !*path)
        return kErrorNoOutputPath.RaiseOn(this);
    // Written this way round so that NaN is refused too: `fps <= 0` would be false for it.
    if (!(fps > 0))
        return kErrorBadFrameRate.RaiseOn(this);
    if (frameCount == 0)
        return kErrorBadFrameCount.RaiseOn(this);
    if (!frameImage)
        return kErrorBadFrameImage.RaiseOn(this);
    // Comes before the file is opened, so a size that is refused never touches the target path.
    if (!CheckFrameSides(this, frameImage->width, frameImage->height, QK_GetPresetSideLimits(fPresetName),
                         kErrorFramesTooLarge.domain))
        return false;
    if (!OpenPresetFile(path))
        return false;

    // Must be set before `AddAudioStream`, which already divides by it in `FirstSoundFrameOf`.
    fFramesPerSecond = fps;
    fFile->SetFramesPerSecond(fps);
    fFile->SetEncoderThreads(fEncoderThreads);
    if (!fFile->AddVideoOutputStream(frameImage->width, frameImage->height, 32))
        return kErrorCannotAddVideo.RaiseOn(this);
    fFile->SetPixelFormat(frameImage->width, frameImage->height, 32, kChannelFormatARGB);
    if (!fSoundtrack.IsEmpty() && !AddAudioStream())
        return false;
    // `AddFrameBy` and `Close` do nothing with the file unless this is true, so a failure at any
    // earlier step leaves them inert.
    fWriting = fFile->BeginWriting();
    return fWriting || kErrorCannotOpenWriter.RaiseOn(this, fFile->ErrorNumber());
}

bool MediaPluginVideoWriter::OpenPresetFile(const char* path) {
    for (const BMediaPreset& preset : BMediaPlugin::AvailableOutputPresets()) {
        if (preset.Attribute("name").IsSameAs(fPresetName, true)) {
            fFile.reset(preset.OpenFile(path, kOpenForWriting, fHardwareAcceleration ? 0 : kNoHardwareEncoding));
            if (fFile)
                return true;
            // The file that failed is gone with its reason; trying again finds it, and leaves the target as it was.
            const FileReplacement trial(path);
            return kErrorCannotOpenWriter.RaiseOn(this, trial.ErrorNumber());
        }
    }
    // Reached only when no preset has the name; one that has it returns from inside the loop,
    // opened or not.
    return kErrorInvalidPreset.RaiseOn(this);
}

bool MediaPluginVideoWriter::AddAudioStream() {
    // From here on `WriteSound` takes the movie to have sound. If a check below fails, `fWriting`
    // stays false and no frame gets that far.
    fSound = std::make_unique<SoundFileReader>();
    if (!fSound->Open(fSoundtrack))
        return kErrorSoundUnreadable.RaiseOn(this);
    if (fSound->Channels() == 0)
        return kErrorSoundHasNoChannels.RaiseOn(this);
    if (fSound->SampleRate() == 0)
        return kErrorSoundHasBadRate.RaiseOn(this);
    if (fSound->Frames() == 0)
        return kErrorSoundHasNoSamples.RaiseOn(this);
    if (FirstSoundFrameOf(1) == 0)
        return false;
    // 16 bits a sample, to match the `short` elements of `fSamples`.
    return fFile->AddAudioOutputStream(fSound->SampleRate(), fSound->Channels(), 16) ||
           kErrorCannotAddAudio.RaiseOn(this);
}

/// Counted from the start each time, so that rounding cannot add up to a drift.
int64_t MediaPluginVideoWriter::FirstSoundFrameOf(int frame) const {
    // At 44,100 samples a second and 24 frames a second, frame 1 starts at 1837.5, cut to 1837,
    // and frame 2 at 3675. The first two frames thus get 1837 and 1838 samples per channel.
    const double position = static_cast<double>(frame) * fSound->SampleRate() / fFramesPerSecond;
    // Held at the end of the sound, so that frames past it get a count of 0.
    return static_cast<int64_t>(std::min<double>(position, double(fSound->Frames())));
}

/// Plug-ins take rows without gaps between them. Null for a frame that does not fit the movie.
const void* MediaPluginVideoWriter::PackedPixels(const QK_image& frame) {
    if (!frame.Is32Bit() || static_cast<unsigned long>(frame.width) != fFile->GetWidth() ||
        static_cast<unsigned long>(frame.height) != fFile->GetHeight())
        return nullptr;
    // Without gaps, the caller's own pixels are handed on and nothing is copied.
    if (frame.rowBytes == frame.width * frame.pixelBytes)
        return frame.bits;
    // The copy is kept in a member, so the pointer stays good after this returns, until the next
    // frame is packed.
    return fPackedFrame.CopyFrom(&frame) == kResultOk ? fPackedFrame.Bits() : nullptr;
}

bool MediaPluginVideoWriter::WriteSound(double start, double end) {
    if (!fSound)
        return true;
    // Frame by frame, each takes on where the one before ended.
    const int64_t count = FirstSoundFrameOf(fFramesWritten + 1) - FirstSoundFrameOf(fFramesWritten);
    // `count` is per channel and the samples are interleaved: 1470 of them in stereo need 2940
    // elements.
    fSamples.resize(size_t(count * fSound->Channels()));
    const int64_t got = fSound->Read(fSamples.data(), count);
    // Nothing read is no failure: once the sound has run out, the remaining frames go in without
    // any.
    return got == 0 || fFile->WriteSound(start, end, fSamples.data(), long(got));
}

/// `write` gets the frame's start and end, in seconds.
template <class Write>
bool MediaPluginVideoWriter::AddFrameBy(Write write) {
    if (!fWriting)
        return false;
    const double duration = 1 / fFramesPerSecond;
    // Multiplied from the count, not summed, so rounding errors do not pile up. At 25 frames a
    // second, frame 50 runs from 2.0 to 2.04.
    const double start = fFramesWritten * duration;
    if (!write(start, start + duration) || !WriteSound(start, start + duration)) {
        // Stays set until `Cleanup`: later frames may still succeed, but the movie has a gap and
        // `Close` will not finish it.
        fMissingFrame = true;
        return kErrorWriteFailed.RaiseOn(this, fFile->ErrorNumber());
    }
    // Only after the sound, since `WriteSound` reads the count as the index of the frame in
    // progress.
    ++fFramesWritten;
    return true;
}

bool MediaPluginVideoWriter::AddFrame(const QK_image* frame) {
    return AddFrameBy([&](double start, double end) {
        // A null frame, or one whose size or depth does not fit, counts as a failed write and so
        // spoils the movie.
        const void* pixels = frame ? PackedPixels(*frame) : nullptr;
        return pixels && fFile->WriteFrame(start, end, pixels);
    });
}

bool MediaPluginVideoWriter::AddFrame(Yuv420Image& frame) {
    return AddFrameBy([&](double start, double end) { return fFile->WriteFrame(start, end, frame); });
}

bool MediaPluginVideoWriter::Close() {
    // When writing never began, this is false without raising anything, so the error from `Open`
    // remains. The error number has to be read here, before `Cleanup` destroys `fFile`.
    const bool written =
        fWriting && ((!fMissingFrame && fFile->EndWriting()) || kErrorWriteFailed.RaiseOn(this, fFile->ErrorNumber()));
    Cleanup();
    return written;
}

void MediaPluginVideoWriter::Cleanup() {
    fFile.reset();
    fSound.reset();
    fSamples = {};
    // The soundtrack is forgotten with the rest, while the preset's name is kept: another `Open`
    // needs `SetSoundtrack` again to have sound.
    fSoundtrack.Free();
    fFramesWritten = 0;
    fWriting = false;
    fMissingFrame = false;
}
