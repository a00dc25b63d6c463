/*
 * Keeps the back ends in a fixed order and asks each in turn until one returns a source or a
 * destination. World builds the single registry on its first call, which C++ makes safe between
 * threads.
 */
#include "media/image/library/ov_image_world.h"

#include "media/image/library/ov_free_image_format.h"
#include "media/image/library/ov_image_io_format.h"
#include "media/image/library/ov_open_exr_format.h"

const OvImageWorld& OvImageWorld::World() {
    static const OvImageWorld world;
    return world;
}

OvImageWorld::OvImageWorld() {
    // FreeImage comes first but declines OpenEXR and run-length BMP files, which so reach the back
    // ends after it.
    fFormats.push_back(std::make_unique<OvIFreeImageFormat>());
    fFormats.push_back(std::make_unique<OvIOpenEXRFormat>());
    fFormats.push_back(std::make_unique<OvIImageIOFormat>());
}

std::unique_ptr<OvImageSource> OvImageWorld::SourceFromFile(const char* path) const {
    for (const auto& format : fFormats) {
        if (auto source = format->IsSource() ? format->SourceFromFile(path) : nullptr)
            return source;
    }
    return nullptr;
}

std::unique_ptr<OvImageDestination> OvImageWorld::DestinationFromFile(const char* path) const {
    for (const auto& format : fFormats) {
        if (auto destination = format->DestinationFromFile(path))
            return destination;
    }
    return nullptr;
}
