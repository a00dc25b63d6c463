#pragma once

#include "media/image/library/ov_image_format.h"

/// The back end for OpenEXR files. It gives bytes for display, with the gamma that the file names, or else 2.2.
class OvIOpenEXRFormat : public OvImageFormat {
public:
    OvIOpenEXRFormat();

    bool IsDestination() const override { return true; }
    std::unique_ptr<OvImageSource> SourceFromFile(const char* path) const override;
};
