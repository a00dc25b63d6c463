#pragma once

#include <array>

#include "gfx/image/qk_image.h"
#include "media/ffmpeg/av_pointer.h"

/// Converts a run of pictures between pixel formats, sizes and colour spaces.
class PictureConverter {
public:
    /// Each picture is converted in bands, on as many threads; the pixels are the same for any number.
    explicit PictureConverter(int threads = 1) : fThreads(threads) {}

    /// Fills `to`, which has its pixels already, honouring the colour space and range of both.
    bool Convert(const AVFrame& from, AVFrame* to);

private:
    /// Width, height, pixel format, colour space and range.
    using Description = std::array<int, 5>;
    static Description Describe(const AVFrame& picture);

    int fThreads;
    AvPointer<SwsContext> fScaler;
    Description fFrom{};
    Description fTo{};
};

/// The pixels of a 32-bit picture. Our byte order is FFmpeg's ARGB.
QK_image ImageView(const AVFrame& picture);
