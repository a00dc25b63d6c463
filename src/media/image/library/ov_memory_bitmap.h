#pragma once

#include <memory>
#include <new>

#include "media/image/image_limits.h"
#include "media/image/library/ov_image.h"

/// An OvImage over a plain buffer.
template <unsigned kBits, unsigned kChannels, OvImage::ePixelType kType, OvImage::eChannelOrder kOrder>
class OvIMemoryBitmap : public OvImage {
public:
    OvIMemoryBitmap() : OvIMemoryBitmap(0, 0, nullptr, 0, false) {}

    /// Over the caller's buffer, which must outlive it.
    OvIMemoryBitmap(unsigned width, unsigned height, void* buffer, unsigned rowBytes, bool upsideDown,
                    eChannelOrder order = kOrder)
        : fBuffer(static_cast<uint8_t*>(buffer)) {
        fWidth = width;
        fHeight = height;
        fBitsPerPixel = kBits;
        fRowBytes = rowBytes;
        fChannels = kChannels;
        fOrder = order;
        fUpsideDown = upsideDown;
        fPixelType = kType;
    }

    /// With a buffer of its own, cleared unless it is about to be filled; null when that cannot be had. An uncleared
    /// buffer takes memory only as it is written.
    static std::unique_ptr<OvIMemoryBitmap> Create(unsigned width, unsigned height, bool cleared = true) {
        const size_t rowBytes = size_t{width} * kBits / 8;
        if (!IsLoadableSize(width, height) || rowBytes > UINT32_MAX)
            return nullptr;
        const size_t bytes = rowBytes * height;
        std::unique_ptr<uint8_t[]> buffer(cleared ? new (std::nothrow) uint8_t[bytes]()
                                                  : new (std::nothrow) uint8_t[bytes]);
        if (!buffer)
            return nullptr;
        auto bitmap = std::make_unique<OvIMemoryBitmap>(width, height, buffer.get(), rowBytes, false);
        bitmap->fOwnedBuffer = std::move(buffer);
        return bitmap;
    }

    uint8_t* RawData() override { return fBuffer; }

private:
    uint8_t* fBuffer;
    std::unique_ptr<uint8_t[]> fOwnedBuffer;
};

using OvIMemoryBitmap32 = OvIMemoryBitmap<32, 4, OvImage::kBytes, OvImage::kBGRA>;
using OvIMemoryBitmap96 = OvIMemoryBitmap<96, 3, OvImage::kFloats, OvImage::kBGR>;
using OvIMemoryBitmap128 = OvIMemoryBitmap<128, 4, OvImage::kFloats, OvImage::kRGBA>;
