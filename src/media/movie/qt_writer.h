#pragma once

#include <string>

#include "media/ffmpeg/media_output.h"
#include "media/ffmpeg/video_encoder.h"
#include "media/movie/frame_side_check.h"
#include "media/movie/movie_back_end.h"
#include "media/movie/quicktime_settings.h"

/// Writes the format "QuickTime Movie".
class QTWriter : public MovieWriterBackEnd {
public:
    /// The arguments are QK_MovieWriter's settings.
    QTWriter(const QK_String& codec, int quality, int depth);

    /// On the main thread, where the preferences live.
    bool Open(const char* path, float fps, int frameCount, const QK_image* frameImage) override;
    /// The widest and highest frame that a movie of the codec takes.
    static FrameSideLimits SideLimitsOf(const QuickTimeCodec& codec);
    bool AddFrame(const QK_image* frame) override;
    /// Finishes the frames aside and writes them with the sound at the path. When that fails, a file already there
    /// stays as it was; where there was none, the silent movie is put there.
    bool AddSoundtrack(const char* path) override;
    bool Close() override;

    int Depth() const { return fSettings.depth; }
    bool WantsPremultipliedAlpha() const override { return Depth() == QuickTimeSettings::kAlphaDepth; }

private:
    /// Until the movie is written the frames wait in a temporary file, which only `Close` puts in place.
    enum class State { Failed, TakingFrames, FramesFinished, Written };

    bool FinishFrames();

    QuickTimeSettings fSettings;
    bool fUsesPreferences;
    State fState = State::Failed;
    std::string fPath;
    bool fReplacesFile = false;  ///< A file was at the path when the movie was opened.
    MediaOutput fOutput;
    VideoEncoder fEncoder;
};
