#pragma once

// What image layers and texture effects share.

#include <memory>

#include "base/math/rgb_color.h"

class QK_MovieReader;

/// Opens the file with the user's choice of hardware decoding. Null unless it is a movie.
std::unique_ptr<QK_MovieReader> OpenMovie(const char* path);

/// What the edit view lays over the pictures of layers that are not selected.
rgb_color UnselectedPictureTint();
