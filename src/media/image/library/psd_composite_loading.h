#pragma once

#include <optional>

#include "media/image/library/ink_plane.h"
#include "media/image/library/ov_free_image.h"

/// The merged picture of a Photoshop file of grey, indexed colours or inks, which FreeImage reads without its
/// transparency or its palette. Nothing for a file of another kind, which FreeImage reads right; a null bitmap for one
/// of these kinds that is damaged or cut short. The bitmap carries the file's ICC profile, as FreeImage's do; a picture
/// of inks that carries a profile of inks fills `inks` too.
std::optional<FreeImageBitmap> LoadPsdComposite(const char* path, InkPlane* inks);
