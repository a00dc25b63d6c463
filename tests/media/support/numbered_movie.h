#pragma once

#include <string>

#include "gfx/image/qk_base_image.h"

class QK_MovieWriter;

/// The upper half shows a number below 256 as black and white bars; the lower half is kNumberedFrameColor.
QK_BaseImage MakeNumberedFrame(int width, int height, int number);
inline constexpr rgb_color kNumberedFrameColor{200, 80, 40, 255};

/// The number that such a frame shows, even when it has been scaled and compressed.
int FrameNumber(const QK_BaseImage& frame);

/// Takes a writer through all its steps, with frames numbered from 0. True when each of them succeeded.
bool WriteNumberedMovie(QK_MovieWriter& writer, const std::string& path, const char* format, int width, int height,
                        int frameCount, float fps = 24);
