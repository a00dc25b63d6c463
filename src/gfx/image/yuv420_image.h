#pragma once

#include <cstdint>
#include <vector>

struct QK_image;

/// A frame as H.264 and most other video encoders take it: 8-bit luma at full size and the two colour differences at
/// half width and half height, each sample standing for the square of four pixels it lies in the middle of. Colours
/// are BT.709 at studio range (luma 16 to 235, colour differences 16 to 240). An odd width or height is stored one
/// larger, its last column or row doubled.
class Yuv420Image {
public:
    enum Plane { kLuma, kBlueDifference, kRedDifference };

    /// False when memory runs out, or for a side below 1.
    bool Initialize(int width, int height);
    void Free();

    /// Of the frame it was made for.
    int Width() const { return fWidth; }
    int Height() const { return fHeight; }
    /// Rows are packed: luma rows are the even width long, the others half that.
    int PlaneWidth(Plane plane) const { return plane == kLuma ? fStoredWidth : fStoredWidth / 2; }
    int PlaneHeight(Plane plane) const { return plane == kLuma ? fStoredHeight : fStoredHeight / 2; }
    uint8_t* PlaneBits(Plane plane);
    const uint8_t* PlaneBits(Plane plane) const { return const_cast<Yuv420Image*>(this)->PlaneBits(plane); }
    /// The same frame size, whatever the contents.
    bool IsSizeOf(const QK_image& frame) const;

private:
    int fWidth = 0;
    int fHeight = 0;
    int fStoredWidth = 0;
    int fStoredHeight = 0;
    std::vector<uint8_t> fBytes;
};

/// Converts an opaque 32-bit frame of the image's size into it, in one pass over the frame (its alpha is left out). Two
/// rows at a time, with the widest vectors that the processor has (`CurrentVectorLevel`); every width of them gives the
/// same bytes. False, and the image unchanged, when the sizes differ.
bool ConvertToYuv420(const QK_image& frame, Yuv420Image& image);
