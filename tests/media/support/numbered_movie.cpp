/*
 * Hides a number in a picture as eight bars, one for each bit, and reads it back, so that a test
 * can tell which frame of a movie it was given. The drawing and the reading share kBars and the
 * use of the upper half, and have to change together.
 */
#include "tests/media/support/numbered_movie.h"

#include "gfx/image/qk_image_ops.h"
#include "media/movie/qk_movie_writer.h"

namespace {

constexpr int kBars = 8;

}  // namespace

QK_BaseImage MakeNumberedFrame(int width, int height, int number) {
    QK_BaseImage frame(width, height);
    frame.Clear(kNumberedFrameColor);
    for (int bar = 0; bar < kBars; ++bar) {
        // The lowest bit is leftmost: 5 gives white, black, white and five black bars. Higher bits
        // are lost, so 256 looks like 0.
        const uint8_t level = number >> bar & 1 ? 255 : 0;
        const QK_Rect place(bar * width / kBars, 0, (bar + 1) * width / kBars - 1, height / 2);
        QK_ImageOps::FillRect(frame, place, {level, level, level, 255});
    }
    return frame;
}

int FrameNumber(const QK_BaseImage& frame) {
    int number = 0;
    for (int bar = 0; bar < kBars; ++bar) {
        // Samples the middle of each bar, away from edges that scaling and compression blur: at a
        // width of 80, x is 5, 15, 25 and so on.
        const uint8_t green = frame.PixelPtr((2 * bar + 1) * frame.Width() / (2 * kBars), frame.Height() / 4)[2];
        number |= (green > 127) << bar;
    }
    return number;
}

bool WriteNumberedMovie(QK_MovieWriter& writer, const std::string& path, const char* format, int width, int height,
                        int frameCount, float fps) {
    const QK_BaseImage size(width, height);
    bool written = writer.Open(path.c_str(), fps, frameCount, &size, format);
    for (int number = 0; written && number < frameCount; ++number)
        written = writer.AddFrame(MakeNumberedFrame(width, height, number));
    // The soundtrack comes after the last frame, and the first step that fails skips all that
    // follow, Close included.
    return written && writer.AddSoundtrack() && writer.Close();
}
