#pragma once

#include <algorithm>
#include <climits>
#include <cstring>
#include <random>
#include <vector>

#include "bench/ratio.h"
#include "raster3d/pb_bucket.h"
#include "raster3d/pb_scanner_texture.h"

/// What the span benchmarks draw: 512 spans of 512 pixels into a 512 x 512 bucket with depth, every pixel nearer
/// than the cleared depth, from planes of colour, depth and texture coordinates that vary across the bucket and a
/// 256 x 256 texture of random texels (32-bit, or 8-bit for the coverage spans).
class SpanScene {
public:
    static constexpr int kSize = 512, kTexture = 256;

    SpanScene(int depth, int32_t alpha, int textureDepth = 32)
        : mPixels(size_t(kSize) * kSize * 4),
          mDepth(size_t(kSize) * kSize),
          mTexels(size_t(kTexture) * kTexture * (textureDepth / 8)) {
        std::mt19937 rng(27);
        for (uint8_t& b : mTexels)
            b = uint8_t(rng());
        PB_DescribeBucket(&mBucket, mPixels.data(), kSize * depth / 8, kSize, kSize, depth, depth, depth / 8, true, 0);
        PB_DescribeBucket(&mTextureBucket, mTexels.data(), kTexture * textureDepth / 8, kTexture, kTexture,
                          textureDepth, textureDepth, textureDepth / 8, true, 0);
        CPB_ScannerTexture& s = mScanner;
        s.SetBucket(&mBucket);
        s.SetClipRect(nullptr);
        s.mZBuffer = mDepth.data();
        s.SetTexture(&mTextureBucket, 0);
        s.mAuxBucket = mBucket;
        s.mAlpha = alpha;
        s.mColor = depth == 16 ? 0x5A3C : 0x00C08040;
        s.mR0 = 20 << 17, s.mDrDx = (200 << 17) / kSize;
        s.mG0 = 200 << 17, s.mDgDx = -(150 << 17) / kSize;
        s.mB0 = 50 << 17, s.mDbDy = (150 << 17) / kSize;
        s.mZ0 = 1 << 24, s.mDzDx = 201326, s.mDzDy = 107374;
        s.mU0 = 0, s.mDuDx = 0x16000, s.mDuDy = 0x3000;
        s.mV0 = 0, s.mDvDx = -0x3000, s.mDvDy = 0x16000;
        s.mZ0F = 1, s.mDzDxF = 0.0015f, s.mDzDyF = 0.0008f;
        s.mU0F = 0, s.mDuDxF = 0.0035f, s.mDuDyF = 0.0008f;
        s.mV0F = 0, s.mDvDxF = -0.0007f, s.mDvDyF = 0.0035f;
    }

    CPB_ScannerTexture& Scanner() { return mScanner; }

    /// Clears, then draws every line with `proc`; returns the thread's seconds that the drawing took.
    double TimedDraw(PB_SpanProc proc) {
        for (size_t i = 0; i < mPixels.size(); i += 4)
            std::memcpy(&mPixels[i], "\x40\x80\x20\x10", 4);
        std::fill(mDepth.begin(), mDepth.end(), INT32_MIN);
        mScanner.mEdgeX[0] = 0;
        mScanner.mEdgeX[1] = (kSize << 12) - 2048;
        mScanner.mEdgeStep[0] = mScanner.mEdgeStep[1] = 0;
        const double start = ThreadSeconds();
        proc(&mScanner, 0, 1, 0, kSize);
        return ThreadSeconds() - start;
    }
    void Draw(PB_SpanProc proc) { TimedDraw(proc); }
    bool SamePixels(const SpanScene& other) const { return mPixels == other.mPixels && mDepth == other.mDepth; }
    uint32_t Pixel32(int x, int y) const {
        uint32_t p;
        std::memcpy(&p, &mPixels[(size_t(y) * kSize + size_t(x)) * 4], 4);
        return p;
    }

private:
    std::vector<uint8_t> mPixels;
    std::vector<int32_t> mDepth;
    std::vector<uint8_t> mTexels;
    CPB_PixelBucket mBucket, mTextureBucket;
    CPB_ScannerTexture mScanner;
};
