#pragma once

#include "bench/raster3d/plain_drawing.h"
#include "raster3d/pb_scanner_env.h"

/// What the environment spans' benchmarks draw: the plain drawing with a 256 x 256 environment map of random texels,
/// a bump map of random bytes over the texture, a tint, and planes that walk the map at about one texel in three
/// pixels.
struct EnvDrawing : TPB_PlainDrawing<CPB_ScannerEnv> {
    GuardedBucket map{kTexels, kTexels, 32};
    GuardedBucket bump{kTexels, kTexels, 8};

    EnvDrawing(int depth, PB_SpanProc proc, int32_t alpha) : TPB_PlainDrawing(depth, proc, alpha, 29) {
        Randomize(map);
        Randomize(bump);
        scanner.SetTexture(&bump.Bucket(), 1);
        scanner.SetEnvMap(&map.Bucket());
        scanner.mEnvTint = true;
        scanner.mR0 = 1 << 20, scanner.mG0 = 1 << 22;
        scanner.mDrDx = 1 << 15, scanner.mDgDx = 1 << 13, scanner.mDrDy = 1 << 12, scanner.mDgDy = 1 << 16;
    }
};
