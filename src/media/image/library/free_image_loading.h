#pragma once

#include "media/image/library/ov_free_image.h"

/// Decodes a file in this process; null when that fails, or the file is cut short or too large.
/// Some damaged files crash FreeImage or keep it busy for ever.
FreeImageBitmap LoadFreeImageBitmap(FREE_IMAGE_FORMAT format, const char* path);
