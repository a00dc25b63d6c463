#pragma once

#include <string>

#include "media/ffmpeg/media_output.h"
#include "media/ffmpeg/video_encoder.h"
#include "media/movie/movie_back_end.h"
#include "media/movie/quicktime_settings.h"

/// Writes the format "QuickTime Movie".
class QTWriter : public MovieWriterBackEnd {
public:
    /// The arguments are QK_MovieWriter's settings.
    QTWriter(const QK_String& codec, int quality, int depth);

    /// On the main thread, where the preferences live.
    bool Open(const char* path, float fps, int frameCount, const QK_image* frameImage) override;
    bool AddFrame(const QK_image* frame) override;
    /// Finishes the movie, as the sound goes into a copy of it. When that fails, the silent movie stays.
    bool AddSoundtrack(const char* path) override;
    bool Close() override;

    int Depth() const { return fSettings.depth; }
    bool WantsPremultipliedAlpha() const override { return Depth() == QuickTimeSettings::kAlphaDepth; }

private:
    enum class State { Failed, TakingFrames, Written };

    bool FinishFrames();

    QuickTimeSettings fSettings;
    bool fUsesPreferences;
    State fState = State::Failed;
    std::string fPath;
    MediaOutput fOutput;
    VideoEncoder fEncoder;
};
