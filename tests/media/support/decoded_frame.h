#pragma once

#include <string>

#include "gfx/image/qk_base_image.h"

/// Frame `index`, from 0, of a movie as FFmpeg decodes it, by way of a PNG file at `scratch`. Invalid when FFmpeg
/// or the reading fails.
QK_BaseImage DecodedFrame(const std::string& movie, int index, const std::string& scratch);
