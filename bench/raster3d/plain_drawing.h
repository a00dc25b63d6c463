#pragma once

#include <algorithm>
#include <climits>
#include <cstring>
#include <random>

#include "raster3d/pb_multiply_tables.h"
#include "raster3d/pb_scanner_gouraud.h"
#include "tests/raster3d/support/guarded_bucket.h"

/// What a benchmark of span instances against their plain loops draws through a scanner of class S: 64 spans of 512
/// pixels into a 512-pixel-wide bucket of the given depth, with depth, and a 256 x 256 texture of random texels (so
/// their alphas run the whole range) that planes walk at 0.7 texels a pixel. Each family's drawing adds its own
/// planes and maps, drawing their texels from `random` after the texture's.
template <class S>
struct TPB_PlainDrawing {
    static constexpr int kLines = 64, kWidth = 512, kTexels = 256;
    GuardedBucket target;
    GuardedBucket texture{kTexels, kTexels, 32};
    S scanner;
    std::mt19937 random;

    TPB_PlainDrawing(int depth, PB_SpanProc proc, int32_t alpha, uint32_t seed)
        : target(kWidth, kLines, depth), random(seed) {
        Randomize(texture);
        InitMultiplyTables(1);
        scanner.SetBucket(&target.Bucket());
        scanner.SetClipRect(nullptr);
        scanner.mZBuffer = target.ZBuffer();
        scanner.SetTexture(&texture.Bucket(), 0);
        scanner.mScanProc = proc;
        scanner.mAlpha = alpha;
        scanner.mDzDx = 1000;
        scanner.mDzDy = 3;
        scanner.mDuDx = 0x16666, scanner.mDvDx = 0x4000, scanner.mDuDy = 0x3000, scanner.mDvDy = 0x20000;
        scanner.mZ0F = 1.0f, scanner.mDzDxF = 1e-4f, scanner.mDzDyF = 1e-4f;
        scanner.mDuDxF = 0.7f / 256, scanner.mDvDxF = 0.1f / 256, scanner.mDuDyF = 0.1f / 256,
        scanner.mDvDyF = 1.0f / 256;
    }

    /// Fills a 256 x 256 bucket with random texels of its depth.
    void Randomize(GuardedBucket& b) {
        for (int y = 0; y < kTexels; ++y)
            for (int x = 0; x < kTexels; ++x) {
                const uint32_t t = random();
                std::memcpy(b.Bucket().PixelPtr(x, y), &t, size_t(b.Bucket().mPixelBytes));
            }
    }
    void Draw() {
        std::fill_n(target.ZBuffer(), kWidth * kLines, INT32_MIN);
        scanner.mEdgeX[0] = 0;
        scanner.mEdgeX[1] = kWidth << 12;
        scanner.mEdgeStep[0] = scanner.mEdgeStep[1] = 0;
        scanner.mScanProc(&scanner, 0, 1, 0, kLines);
    }
    bool SamePicture(TPB_PlainDrawing& other) {
        for (int y = 0; y < kLines; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (target.Pixel(x, y) != other.target.Pixel(x, y))
                    return false;
        return std::equal(target.ZBuffer(), target.ZBuffer() + kWidth * kLines, other.target.ZBuffer());
    }
};
