#pragma once

#include "media/image/library/ink_plane.h"
#include "media/image/library/ov_free_image.h"

/// Decodes a file in this process; null when that fails, or the file is cut short or too large.
/// Some damaged files crash FreeImage or keep it busy for ever. A TIFF or Photoshop picture of inks that carries a
/// profile of inks fills `inks`, beside its colours as turned without the profile.
FreeImageBitmap LoadFreeImageBitmap(FREE_IMAGE_FORMAT format, const char* path, InkPlane* inks = nullptr);
