#pragma once

#include <cstdint>
#include <vector>

#include "raster3d/pb_bucket.h"

/// A pixel bucket with padded rows, surrounded by guard bytes, so that a test can tell whether anything was
/// written outside the pixels, and a depth buffer guarded the same way.
class GuardedBucket {
public:
    static constexpr uint8_t kGuard = 0xA5;
    static constexpr int kPadBytes = 24;
    static constexpr int kGuardBytes = 256;

    GuardedBucket(int width, int height, int depth, bool topDown = true);

    CPB_PixelBucket& Bucket() { return fBucket; }
    int32_t* ZBuffer() { return reinterpret_cast<int32_t*>(fDepth.data() + kGuardBytes); }
    /// True when every byte outside the pixels, padding included, and outside the depths is still a guard.
    bool GuardsIntact() const;
    /// Pixel (x, y) as a word of the bucket's depth.
    uint32_t Pixel(int x, int y) const;
    void Fill(uint32_t pixel);

private:
    std::vector<uint8_t> fMemory;
    std::vector<uint8_t> fDepth;
    CPB_PixelBucket fBucket;
    int fRowBytes = 0;
};
