/*
 * Encodes frames into an output that is put at the movie's path only when the export ends. `Open`
 * settles the settings and starts the encoder, `AddFrame` feeds it, and then either
 * `AddSoundtrack` or `Close` ends the export, both by way of `FinishFrames`. `fState` keeps these
 * calls in order, and a failure on the way makes the later ones return false.
 */
#include "media/movie/qt_writer.h"

#include <cstdio>

#include "base/io/qk_path.h"
#include "base/thread/main_thread.h"
#include "media/ffmpeg/soundtrack_muxer.h"
#include "media/movie/frame_side_check.h"
#include "media/movie/movie_errors.h"
#include "media/movie/movie_formats.h"

namespace {

// By quality level, from the minimum to the maximum.
constexpr int kH264RateFactors[] = {36, 29, 23, 18, 12};
constexpr int kQuantizers[] = {20, 10, 5, 3, 1};

VideoEncoding EncodingFor(const QuickTimeSettings& settings, const QuickTimeCodec& codec, int threads) {
    // `Quality()` turns an unknown level into the maximum, so this is from 0 to 4 and fits both
    // tables above. A stored quality of 9 gives level 4, which is a rate factor of 12 or a
    // quantizer of 1.
    const int level = settings.Quality().level;
    VideoEncoding encoding;
    encoding.encoder = codec.encoder;
    encoding.threads = threads;
    if (codec.canKeepAlpha) {
        const char* withAlpha = codec.type == FourCharCode("png ") ? "rgba" : "argb";
        encoding.pixelFormat = settings.KeepsAlpha() ? withAlpha : "rgb24";
        return encoding;
    }
    encoding.pixelFormat = codec.type == FourCharCode("jpeg") ? "yuvj422p" : "yuv420p";
    if (codec.type == FourCharCode("avc1"))
        encoding.options = "crf=" + std::to_string(kH264RateFactors[level]);
    else
        encoding.quantizer = kQuantizers[level];
    return encoding;
}

}  // namespace

FrameSideLimits QTWriter::SideLimitsOf(const QuickTimeCodec& codec) {
    // Only the pixel format is used here, so the thread count does not matter. The default depth
    // is 24, so a codec that can keep alpha is measured with "rgb24".
    return QK_GetMovieSideLimits(codec.encoder, "mov", EncodingFor(QuickTimeSettings(), codec, 1).pixelFormat.c_str());
}

// An empty codec puts off the choice until `Open` reads the preferences; the quality and depth
// passed with it are ignored.
QTWriter::QTWriter(const QK_String& codec, int quality, int depth) : fUsesPreferences(codec.IsEmpty()) {
    if (!fUsesPreferences)
        fSettings = {codec.AsInt(), quality, depth};
}

bool QTWriter::Open(const char* path, float fps, int /*frameCount*/, const QK_image* frameImage) {
    if (!path || !*path)
        return kErrorQTNoPath.RaiseOn(this);
    if (!QK_IsMainThread()) {
        std::fputs("Error QTWriter::Open called from subthread! Must be called on main!\n", stderr);
        return kErrorQTSubthread.RaiseOn(this);
    }
    const auto& preferences = TheQuickTimeHost().preferences;
    // Without stored preferences the settings stay as they are, and a key that is absent leaves
    // its own setting alone.
    if (const QK_Message* stored = fUsesPreferences && preferences ? preferences() : nullptr)
        fSettings.ReadPrefs(*stored);

    fPath = path;
    // Noted before anything is written, because `AddSoundtrack` decides by it whether a silent
    // movie may be left at the path.
    fReplacesFile = QK_Path(path).FileExists();
    const QuickTimeCodec* codec = FindQuickTimeCodec(fSettings.codec);
    // An unknown codec or a missing image skips this check and is turned down further below, each
    // with its own error.
    if (codec && frameImage &&
        !CheckFrameSides(this, frameImage->width, frameImage->height, SideLimitsOf(*codec), kQTKitErrorDomain))
        return false;
    if (!frameImage || !fOutput.Open(path, "mov"))
        return kErrorQTNoMovie.RaiseOn(this, fOutput.ErrorNumber());
    if (!codec || !fEncoder.Open(&fOutput, EncodingFor(fSettings, *codec, fEncoderThreads), frameImage->width,
                                 frameImage->height, fps))
        return kErrorQTCompression.RaiseOn(this);
    if (!fOutput.Begin())
        return kErrorQTNoMovie.RaiseOn(this, fOutput.ErrorNumber());
    // Set last, so that when a new writer returns early from any step above, it stays in `Failed`
    // and takes no frames.
    fState = State::TakingFrames;
    return true;
}

bool QTWriter::AddFrame(const QK_image* frame) {
    if (fState != State::TakingFrames)
        return false;
    // A null frame ends the export just as one that the encoder refuses. Later frames then stop at
    // the state check, without raising the error again.
    if (frame && fEncoder.AddFrame(*frame, fSettings.KeepsAlpha()))
        return true;
    fState = State::Failed;  // A movie with a frame missing must not pass for written.
    return kErrorQTWriteFailed.RaiseOn(this, fOutput.ErrorNumber());
}

bool QTWriter::FinishFrames() {
    if (fState == State::TakingFrames) {
        // The encoder finishes first, and if it fails the output is not finished at all. A second
        // call finds the state changed and only reports the result.
        fState = fEncoder.Finish() && fOutput.Finish() ? State::FramesFinished : State::Failed;
        if (fState == State::Failed)
            kErrorQTWriteFailed.RaiseOn(this, fOutput.ErrorNumber());
    }
    return fState == State::FramesFinished;
}

bool QTWriter::AddSoundtrack(const char* path) {
    if (!FinishFrames())
        return false;
    // The movie with its sound replaces the old file; the silent one is discarded.
    int errorNumber = 0;
    if (AddSoundToMovie(fOutput.FinishedPath().c_str(), path, fPath.c_str(), &errorNumber)) {
        fState = State::Written;
        return true;
    }
    fState = State::Failed;
    // Where there was no movie, the frames stay, silent, rather than go with the sound, and the error says so; an
    // earlier movie is never replaced by a silent one. The export has failed either way.
    const bool keptSilent = !fReplacesFile && fOutput.Commit();
    // Both errors carry the number from adding the sound, even if the commit failed as well.
    return (keptSilent ? kErrorQTSoundtrackLeftOut : kErrorQTSoundtrack).RaiseOn(this, errorNumber);
}

bool QTWriter::Close() {
    // After `AddSoundtrack` the movie with sound is already at the path; a commit here would put
    // the silent one in its place.
    if (fState == State::Written)
        return true;
    if (!FinishFrames())
        return false;
    if (!fOutput.Commit()) {
        fState = State::Failed;
        return kErrorQTWriteFailed.RaiseOn(this, fOutput.ErrorNumber());
    }
    fState = State::Written;
    return true;
}
