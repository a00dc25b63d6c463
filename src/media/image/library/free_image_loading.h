#pragma once

#include <optional>

#include "media/image/library/ink_plane.h"
#include "media/image/library/ov_free_image.h"

/// Decodes a file in this process; null when that fails, or the file is cut short or too large.
/// Some damaged files crash FreeImage or keep it busy for ever. A TIFF or Photoshop picture of inks that carries a
/// profile of inks fills `inks`, beside its colours as turned without the profile.
FreeImageBitmap LoadFreeImageBitmap(FREE_IMAGE_FORMAT format, const char* path, InkPlane* inks = nullptr);

/// A TIFF picture that FreeImage misreads, read from its samples through libtiff: nothing when the file is no such
/// picture, a null bitmap when it is one that does not read. The rows are as stored: the program stands them upright as
/// their tag says.
std::optional<FreeImageBitmap> LoadTiffSamples(const char* path, InkPlane* inks);

/// Whether a TIFF file claims a picture far larger than itself whose rows, or tiles, do not all decode: room for its
/// pixels is made only once they do. False for a picture that is not that large, and for one that is no TIFF.
bool TiffClaimsMoreThanItHolds(const char* path);

/// Where FreeImage uses the system's libtiff, that prints a hundred lines about unknown tags for every file.
void SilenceLibtiff();
