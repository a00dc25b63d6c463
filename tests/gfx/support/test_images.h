#pragma once

// Making, comparing and looking at images in tests.

#include <iosfwd>
#include <string>

#include "gfx/image/qk_base_image.h"

/// Writes NAME.pam into the folder that PANELVIA_DUMP_IMAGES names; does nothing when that is not set.
/// To look at it: `ffmpeg -i NAME.pam NAME.png`. Any depth will do.
void DumpImage(const QK_image* image, const std::string& name);

/// The colour of a pixel at any depth; 8-bit pixels are looked up in the system palette.
rgb_color ColorAt(const QK_image* image, int x, int y);

QK_BaseImage SolidImage(int width, int height, rgb_color color);
/// Random 32-bit pixels, with many fully transparent and fully opaque ones among them.
QK_BaseImage RandomImage(int width, int height, unsigned seed = 1);

/// The peak signal-to-noise ratio of two pictures over red, green and blue, in dB: 99 for equal ones, 0 for pictures
/// of different sizes.
double Psnr(const QK_image* a, const QK_image* b);

/// The greatest difference in any channel of any pixel: 0 for equal images, 256 for images of different sizes.
int MaxDifference(const QK_image* a, const QK_image* b);

void PrintTo(const rgb_color& color, std::ostream* out);
