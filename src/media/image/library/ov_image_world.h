#pragma once

#include "media/image/library/ov_image_format.h"

/// The registry of the image library's back ends. It never changes, so any thread may ask it.
class OvImageWorld {
public:
    static const OvImageWorld& World();

    /// From the first back end that answers; null when none does.
    std::unique_ptr<OvImageSource> SourceFromFile(const char* path) const;
    std::unique_ptr<OvImageDestination> DestinationFromFile(const char* path) const;

private:
    OvImageWorld();

    std::vector<std::unique_ptr<OvImageFormat>> fFormats;
};
