#pragma once

#include <cstdint>
#include <vector>

/// Bottom and right are exclusive.
struct OvIRect {
    unsigned top = 0;
    unsigned left = 0;
    unsigned bottom = 0;
    unsigned right = 0;
};

/// A picture of the image library, in whatever layout its back end keeps.
class OvImage {
public:
    /// Where alpha, red, green and blue lie in a pixel, one byte each, alpha's in the lowest.
    enum eChannelOrder : uint32_t {
        kBGRA = 0x00010203,
        kRGBA = 0x02010003,
        kBGR = 0x000102FF,
    };

    enum ePixelType { kBytes = 0, kWideIntegers = 1, kFloats = 4 };

    OvImage(const OvImage&) = delete;
    OvImage& operator=(const OvImage&) = delete;
    virtual ~OvImage() = default;

    unsigned Width() const { return fWidth; }
    unsigned Height() const { return fHeight; }
    unsigned BPP() const { return fBitsPerPixel; }
    unsigned RowBytes() const { return fRowBytes; }
    unsigned DpiX() const { return kDotsPerInch; }
    unsigned DpiY() const { return kDotsPerInch; }
    unsigned Channels() const { return fChannels; }
    ePixelType PixelType() const { return fPixelType; }
    eChannelOrder Order() const { return fOrder; }
    /// Whether the first raw row is the bottom one.
    bool UpsideDown() const { return fUpsideDown; }

    /// Null for an image that keeps no rows in memory.
    virtual uint8_t* RawData() { return nullptr; }

    // Row `y` from the top: as it is kept, as 32-bit pixels, and as four floats a pixel. Null when there is no such
    // row. A converted row lasts until the next call.
    virtual uint8_t* ScanLine(unsigned y);
    virtual uint8_t* ScanLine32(unsigned y) { return ScanLine(y); }
    virtual float* ScanLineFloat(unsigned y);

    /// Copies pixels to the same place in `dest`, in its channel order. Does nothing when the rectangle is not inside
    /// both images, or this one cannot give rows of the depth of `dest`.
    void BlitTo(OvImage* dest, const OvIRect& rect);
    void BlitTo(OvImage* dest) { BlitTo(dest, {0, 0, fHeight, fWidth}); }

protected:
    OvImage() = default;

    /// Row `y` at the given depth; null when that cannot be had.
    virtual const uint8_t* RowAtDepth(unsigned y, unsigned bitsPerPixel);

    unsigned fWidth = 0;
    unsigned fHeight = 0;
    unsigned fBitsPerPixel = 32;
    unsigned fRowBytes = 0;
    unsigned fChannels = 4;
    eChannelOrder fOrder = kBGRA;
    bool fUpsideDown = false;
    ePixelType fPixelType = kBytes;
    std::vector<float> fFloatLine;

private:
    static constexpr unsigned kDotsPerInch = 72;
};
