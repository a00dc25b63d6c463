#pragma once

#include <mutex>

#include "media/image/library/ov_image_format.h"

/// The back end for whatever FreeImage recognises, but for OpenEXR files: their own back end applies their gamma.
class OvIFreeImageFormat : public OvImageFormat {
public:
    OvIFreeImageFormat();
    ~OvIFreeImageFormat() override;

    bool IsDestination() const override { return true; }
    std::unique_ptr<OvImageSource> SourceFromFile(const char* path) const override;

private:
    struct Library;
    mutable std::once_flag fOpening;
    mutable bool fInitialised = false;
};
