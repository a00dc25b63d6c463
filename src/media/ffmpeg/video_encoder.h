#pragma once

#include <string>

#include "media/ffmpeg/picture_converter.h"

class MediaOutput;

/// How frames are stored. The names are FFmpeg's.
struct VideoEncoding {
    std::string encoder;
    std::string pixelFormat;  ///< One without alpha stores opaque frames.
    std::string options;      ///< The encoder's own, as "name=value:name=value".
    int quantizer = 0;        ///< From 1, the best, to 31; for the encoders of the JPEG and MPEG families.
    int64_t bitRate = 0;
    int width = 0;  ///< When set, frames are scaled to this size.
    int height = 0;
    int threads = 1;  ///< That the encoder may keep busy.
};

/// Writes 32-bit frames into a video track. Where an encoder cannot take an odd size, the last column or row is
/// doubled.
class VideoEncoder {
public:
    /// Adds the track to `output`, which must outlive the encoder. The size is that of the frames to come.
    bool Open(MediaOutput* output, const VideoEncoding& encoding, int width, int height, double framesPerSecond);

    /// Colours that are `premultiplied` are stored straight.
    bool AddFrame(const QK_image& frame, bool premultiplied = false);
    bool Finish();

private:
    bool AllocatePictures(bool scaled);
    const AVFrame* SourceOf(const QK_image& frame, bool premultiplied);
    const AVFrame* ViewOf(const QK_image& frame);

    MediaOutput* fOutput = nullptr;
    AvPointer<AVCodecContext> fCodec;
    const AVStream* fTrack = nullptr;
    int fWidth = 0;
    int fHeight = 0;
    int64_t fFramesAdded = 0;
    int fPadWidth = 0;  ///< The size of the frames that the converter is given.
    int fPadHeight = 0;
    AvPointer<AVFrame> fPadded;  ///< Made when a frame must be copied first.
    AvPointer<AVFrame> fView;
    AvPointer<AVFrame> fStored;
    PictureConverter fConverter;
};
