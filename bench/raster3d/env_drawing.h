#pragma once

#include <algorithm>
#include <climits>
#include <cstring>
#include <random>

#include "raster3d/pb_multiply_tables.h"
#include "raster3d/pb_scanner_env.h"
#include "tests/raster3d/support/guarded_bucket.h"

/// What the environment spans' benchmarks draw: 64 spans of 512 pixels into a 512-pixel-wide bucket of the given
/// depth, with depth, a 256 x 256 texture and environment map of random texels (so both alphas run the whole
/// range), a bump map of random bytes over the texture, a tint, and planes that walk the texture at 0.7 texels a
/// pixel and the map at about one texel in three pixels.
struct EnvDrawing {
    static constexpr int kLines = 64;
    GuardedBucket target;
    GuardedBucket texture{256, 256, 32};
    GuardedBucket map{256, 256, 32};
    GuardedBucket bump{256, 256, 8};
    CPB_ScannerEnv scanner;

    EnvDrawing(int depth, PB_SpanProc proc, int32_t alpha) : target(512, kLines, depth) {
        std::mt19937 rng(29);
        for (GuardedBucket* b : {&texture, &map, &bump})
            for (int y = 0; y < 256; ++y)
                for (int x = 0; x < 256; ++x) {
                    const uint32_t t = rng();
                    std::memcpy(b->Bucket().PixelPtr(x, y), &t, size_t(b->Bucket().mPixelBytes));
                }
        InitMultiplyTables(1);
        scanner.SetBucket(&target.Bucket());
        scanner.SetClipRect(nullptr);
        scanner.mZBuffer = target.ZBuffer();
        scanner.SetTexture(&texture.Bucket(), 0);
        scanner.SetTexture(&bump.Bucket(), 1);
        scanner.SetEnvMap(&map.Bucket());
        scanner.mEnvTint = true;
        scanner.mScanProc = proc;
        scanner.mAlpha = alpha;
        scanner.mDzDx = 1000;
        scanner.mDzDy = 3;
        scanner.mR0 = 1 << 20, scanner.mG0 = 1 << 22;
        scanner.mDrDx = 1 << 15, scanner.mDgDx = 1 << 13, scanner.mDrDy = 1 << 12, scanner.mDgDy = 1 << 16;
        scanner.mDuDx = 0x16666, scanner.mDvDx = 0x4000, scanner.mDuDy = 0x3000, scanner.mDvDy = 0x20000;
        scanner.mZ0F = 1.0f, scanner.mDzDxF = 1e-4f, scanner.mDzDyF = 1e-4f;
        scanner.mDuDxF = 0.7f / 256, scanner.mDvDxF = 0.1f / 256, scanner.mDuDyF = 0.1f / 256,
        scanner.mDvDyF = 1.0f / 256;
    }
    void Draw() {
        std::fill_n(target.ZBuffer(), 512 * kLines, INT32_MIN);
        scanner.mEdgeX[0] = 0;
        scanner.mEdgeX[1] = 512 << 12;
        scanner.mEdgeStep[0] = scanner.mEdgeStep[1] = 0;
        scanner.mScanProc(&scanner, 0, 1, 0, kLines);
    }
    bool SamePicture(EnvDrawing& other) {
        for (int y = 0; y < kLines; ++y)
            for (int x = 0; x < 512; ++x)
                if (target.Pixel(x, y) != other.target.Pixel(x, y))
                    return false;
        return std::equal(target.ZBuffer(), target.ZBuffer() + 512 * kLines, other.target.ZBuffer());
    }
};
