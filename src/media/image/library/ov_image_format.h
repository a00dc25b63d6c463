#pragma once

#include <memory>

#include "media/image/library/ov_image.h"

/// A file that yields images.
class OvImageSource {
public:
    virtual ~OvImageSource() = default;

    virtual unsigned Count() const { return 1; }
    virtual const char* Type() const { return ""; }

    /// Null when it cannot be decoded.
    virtual std::unique_ptr<OvImage> Image(unsigned index) = 0;

    /// Returns 0, or 1 when the image cannot be had.
    int ImageSize(unsigned index, unsigned& width, unsigned& height, unsigned& bitsPerPixel) {
        const std::unique_ptr<OvImage> image = Image(index);
        if (!image)
            return 1;
        width = image->Width();
        height = image->Height();
        bitsPerPixel = image->BPP();
        return 0;
    }
};

/// A file that takes images. No back end writes any: pictures are saved through QK_ImageIo.
class OvImageDestination {
public:
    virtual ~OvImageDestination() = default;

    /// Returns -1 for a frame that was not written.
    virtual int AppendFrame(const OvImage&) { return -1; }
    virtual bool CanSaveTiled() const { return false; }
};

/// A back end of the image library.
class OvImageFormat {
public:
    virtual ~OvImageFormat() = default;

    virtual bool IsSource() const { return true; }
    virtual bool IsDestination() const { return false; }

    /// Null for a file whose contents are not of this format.
    virtual std::unique_ptr<OvImageSource> SourceFromFile(const char* path) const = 0;

    virtual std::unique_ptr<OvImageDestination> DestinationFromFile(const char*) const {
        return IsDestination() ? std::make_unique<OvImageDestination>() : nullptr;
    }
};
