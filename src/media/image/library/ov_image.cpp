/*
 * Supplies the row access and the copying that back ends inherit, built on the virtual RawData,
 * ScanLine32 and RowAtDepth. BlitTo asks the source for rows at the depth of the destination, then
 * copies them straight where the channel orders agree and through PermuteBlit where they differ.
 */
#include "media/image/library/ov_image.h"

#include <algorithm>

namespace {

constexpr unsigned kChannelsInOrder = 4;

/// A channel that either order lacks is left as it is.
void PermuteBlit(const uint8_t* from, uint32_t fromOrder, uint8_t* to, uint32_t toOrder, size_t pixels,
                 size_t pixelBytes) {
    for (unsigned channel = 0; channel < kChannelsInOrder; ++channel) {
        // From kRGBA to kBGRA, red (channel 1) moves from place 0 to place 2. The 0xFF that kBGR
        // has for alpha is beyond a pixel of three bytes, so alpha is skipped.
        const size_t fromPlace = (fromOrder >> (8 * channel)) & 0xFF;
        const size_t toPlace = (toOrder >> (8 * channel)) & 0xFF;
        if (fromPlace >= pixelBytes || toPlace >= pixelBytes)
            continue;
        for (size_t x = 0; x < pixels; ++x)
            to[x * pixelBytes + toPlace] = from[x * pixelBytes + fromPlace];
    }
}

}  // namespace

uint8_t* OvImage::ScanLine(unsigned y) {
    if (!RawData() || y >= fHeight)
        return nullptr;
    return RawData() + size_t{fUpsideDown ? fHeight - 1 - y : y} * fRowBytes;
}

float* OvImage::ScanLineFloat(unsigned y) {
    // Four bytes are read for each pixel, and their order is kept; 255 becomes 1.0.
    const uint8_t* bytes = ScanLine32(y);
    if (!bytes)
        return nullptr;
    fFloatLine.resize(size_t{fWidth} * kChannelsInOrder);
    std::transform(bytes, bytes + fFloatLine.size(), fFloatLine.begin(), [](uint8_t byte) { return byte / 255.0f; });
    return fFloatLine.data();
}

const uint8_t* OvImage::RowAtDepth(unsigned y, unsigned bitsPerPixel) {
    return bitsPerPixel == fBitsPerPixel ? ScanLine(y) : nullptr;
}

void OvImage::BlitTo(OvImage* dest, const OvIRect& rect) {
    // A top at or below the bottom is not tested here, as the loop then copies nothing.
    if (rect.left >= rect.right || rect.right > std::min(fWidth, dest->fWidth) ||
        rect.bottom > std::min(fHeight, dest->fHeight) || !dest->RawData())
        return;

    const size_t pixelBytes = dest->fBitsPerPixel / 8;
    const size_t start = rect.left * pixelBytes;
    const size_t pixels = rect.right - rect.left;
    for (unsigned y = rect.top; y < rect.bottom; ++y) {
        // A row refused midway ends the copy, and the rows already copied stay.
        const uint8_t* from = RowAtDepth(y, dest->fBitsPerPixel);
        if (!from)
            return;
        uint8_t* to = dest->ScanLine(y);
        if (fOrder == dest->fOrder)
            std::copy_n(from + start, pixels * pixelBytes, to + start);
        else
            PermuteBlit(from + start, fOrder, to + start, dest->fOrder, pixels, pixelBytes);
    }
}
