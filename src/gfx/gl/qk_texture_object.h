#pragma once

#include <cstdint>

#include "gfx/image/qk_base_image.h"

/// The OpenGL texture of one image, made and shared by QK_TextureCache.
class QK_TextureObject {
public:
    /// Chooses the texture's size, at most `cap` bytes, and resamples the image if that is not its own.
    QK_TextureObject(const QK_image* source, bool powerOfTwo, uint64_t cap, bool premultiplied = false);

    /// Refreshes the resampled copy, if there is one, from the source.
    void UpdatePixels();

    unsigned fName = 0;  ///< OpenGL's name for it.
    bool fValid = true;
    int fWidth;  ///< Of the texture, which may be smaller than the source.
    int fHeight;
    bool fSmooth = true;
    bool fMipMapped = false;
    /// Holds the source's colours multiplied by their alphas, which filtering and mip maps mix without darkening the
    /// edges that border on transparent pixels; it is blended as such.
    bool fPremultiplied = false;
    const QK_image* fSource;
    int fUseCount = 1;
    bool fStale = false;  ///< The cache is short of room: the holder should release the texture and load it again.

private:
    friend class QK_TextureCache;

    /// The pixels to upload, at the texture's size; null when a copy is needed and cannot be made.
    const QK_image* Pixels();

    QK_BaseImage fCopy;
    bool fKeepCopy = false;
};
