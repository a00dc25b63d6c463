#pragma once

#include <memory>

#include "media/image/library/ov_image.h"

/// The image library's front: loads a file of any format that a back end knows, whatever its name.
class EzImage {
public:
    /// Returns 0, or 1 on failure.
    int Load(const char* path);

    unsigned Width() const { return fImage ? fImage->Width() : 0; }
    unsigned Height() const { return fImage ? fImage->Height() : 0; }

    /// Fills a buffer of that size with the bytes blue, green, red, alpha; with `flip`, bottom row first. Returns 0.
    int CopyToARGB32(char* pixels, unsigned rowBytes, bool flip);

private:
    std::unique_ptr<OvImage> fImage;
};
