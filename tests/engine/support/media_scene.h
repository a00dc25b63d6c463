#pragma once

#include <gmock/gmock.h>

#include "engine/layer/image/image_layer.h"
#include "tests/engine/support/vector_scene.h"
#include "tests/gfx/support/test_images.h"
#include "tests/support/temp_dir.h"

constexpr rgb_color kRed = {255, 0, 0, 255};
constexpr rgb_color kGreen = {0, 255, 0, 255};
constexpr rgb_color kBlue = {0, 0, 255, 255};
constexpr rgb_color kBlack = {0, 0, 0, 255};
constexpr rgb_color kWhite = {255, 255, 255, 255};

MATCHER_P2(IsNearColor, color, tolerance, "") {
    return std::abs(arg.r - color.r) <= tolerance && std::abs(arg.g - color.g) <= tolerance &&
           std::abs(arg.b - color.b) <= tolerance;
}

/// A pixel of straight colour as it shows over the background.
inline rgb_color ShownOver(rgb_color pixel, rgb_color background) {
    const auto mixed = [&](uint8_t over, uint8_t under) {
        return uint8_t((over * pixel.a + under * (255 - pixel.a) + 127) / 255);
    };
    return {mixed(pixel.r, background.r), mixed(pixel.g, background.g), mixed(pixel.b, background.b), 255};
}

/// A folder of pictures, movies and sounds that are made to order. Each maker returns the file's path.
class MediaFiles : public TempDir {
public:
    MediaFiles();

    std::string Picture(const char* name, const QK_BaseImage& pixels) const;
    /// Red and green above, blue and black below.
    std::string Quadrants(const char* name, int width = 100, int height = 100) const;
    /// Lossless, from one of ffmpeg's filter graphs; `sound` may be another.
    std::string Movie(const char* name, const std::string& graph, const std::string& sound = "") const;
    /// Frame n is grey at the level 20 n.
    std::string NumberedMovie(const char* name, int frames, int fps, const std::string& sound = "") const;
    /// 16-bit mono at `rate`, whose sample at t seconds is the value of ffmpeg's `expression`.
    std::string Sound(const char* name, const std::string& expression, float seconds, int rate = 8000) const;
    /// A small MP4 movie of one red frame of 16 by 16 a second, with as many seconds of silence at 44.1 kHz.
    std::string SilentMovie(const char* name, int seconds) const;
};

/// A scene of 200 by 200 pixels that renders pictures as exports do.
class MediaScene : public VectorScene, public testing::Test {
protected:
    MediaScene() { fOptions.fSupersampleImage = &fSamples; }

    ImageLayer& AddImage(const std::string& path);

    MediaFiles fFiles;
    QK_BaseImage fSamples;
};
