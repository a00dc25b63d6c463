#pragma once

// What image layers and texture effects share.

#include <memory>

#include "base/math/rgb_color.h"

class QK_MovieReader;
struct QK_image;

/// Opens the file with the user's choice of hardware decoding. Null unless it is a movie.
std::unique_ptr<QK_MovieReader> OpenMovie(const char* path);

/// Fills an image of 8, 15, 16 or 32 bits from a 32-bit one of its size, dithering where it must.
void ConvertDepth(const QK_image* source, const QK_image* destination);

/// What the edit view lays over the pictures of layers that are not selected.
rgb_color UnselectedPictureTint();
