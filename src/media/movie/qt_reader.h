#pragma once

#include "media/ffmpeg/video_decoder.h"
#include "media/movie/movie_back_end.h"

/// Reads movies without the help of a plug-in. One that has only sound opens too, as one frame of no size.
class QTReader : public MovieReaderBackEnd {
public:
    bool Open(const char* path) override;
    /// Also into images of 8 and 16 bits.
    bool ReadFrame(int frame, const QK_image* image) override;

private:
    VideoDecoder fDecoder;
};
