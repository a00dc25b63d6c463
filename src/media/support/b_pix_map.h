#pragma once

#include "media/support/pb_context_3d.h"
#include "media/support/pb_offscreen.h"

/// The 32-bit pixels that a media plug-in decodes into: the top row first, and no spare bytes between rows.
class BPixMap {
public:
    /// As a depth, asks for a 3D context beside the pixels.
    static constexpr short kDepthFor3d = -1;

    BPixMap() = default;
    ~BPixMap() { Drop3dContext(); }

    /// Makes the pixels, unless a side is 0.
    void IPixMap(short width, short height, bool /*unused*/, short depth);
    /// Returns 0, or -1 without pixels.
    int ChangeSize(short width, short height);

    bool Valid() const { return fOffscreen && fOffscreen->Valid(); }
    uint8_t* Bits() const { return Valid() ? fOffscreen->Bucket().mBaseAddr : nullptr; }
    int RowBytes() const { return Valid() ? fOffscreen->Bucket().mRowBytes : 0; }
    int GetDepth() const { return 32; }
    int CheckDepth() const { return 0; }
    bool UseHardware() const { return false; }
    void GetBounds(CPB_Rect* bounds) const;
    /// Returns 1, or 0 without pixels.
    int GetPixel(int x, int y, PB_Pixel32* pixel) const;

    void CopyTo(BPixMap* target, const CPB_Rect* from, const CPB_Rect* to, char = 0) const;
    void BlitToDC(const CPB_PixelBucket* target, const CPB_Rect* from, const CPB_Rect* to, char = 0, char = 0) const;

    // The pixels are always at hand.
    void BeginDrawing() {}
    void EndDrawing() {}
    void BeginReading() {}
    void EndReading() {}

private:
    void Drop3dContext();

    std::unique_ptr<CPB_Offscreen> fOffscreen;
    std::unique_ptr<IPB_Context3d> f3dContext;
};
