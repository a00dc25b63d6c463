#pragma once

#include "media/movie/movie_back_end.h"
#include "media/plugin/b_media_file.h"

/// Reads a movie through the first media plug-in that takes it. The frame rate is rounded to a whole number.
class MediaPluginVideoReader : public MovieReaderBackEnd {
public:
    explicit MediaPluginVideoReader(bool hardwareAcceleration = true) : fHardwareAcceleration(hardwareAcceleration) {}

    bool Open(const char* path) override;
    /// The frame number is taken as unsigned, so a negative one lands anywhere.
    bool ReadFrame(int frame, const QK_image* image) override;
    bool GotoFrame(int frame) { return fFile && fFile->GotoFrame(frame); }

private:
    bool SelectVideo();

    bool fHardwareAcceleration;
    std::unique_ptr<BMediaFile> fFile;
    bool fHasAlpha = false;
    bool fBottomUp = false;
};
