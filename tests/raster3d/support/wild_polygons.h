#pragma once

#include <cmath>
#include <cstdint>
#include <random>

#include "raster3d/pb_scanner_gouraud.h"
#include "tests/raster3d/support/guarded_bucket.h"

/// Draws six random quadrilaterals around a 23 x 17 target with the scanner's installed span, each over fresh
/// random planes: every other one wild in all 32 bits, the rest 12 bits tamer, and floats of any scale.
inline void PB_DrawWildPolygons(CPB_ScannerGouraud& s, std::mt19937& rng) {
    auto wild = [&] { return int32_t(rng()); };
    auto wildFloat = [&] { return std::ldexp(float(int32_t(rng())) / 2147483648.0f, int(rng() % 80) - 40); };
    for (int polygon = 0; polygon < 6; ++polygon) {
        for (int32_t* q : {&s.mR0, &s.mG0, &s.mB0, &s.mU0, &s.mV0, &s.mZ0, &s.mDrDx, &s.mDgDx, &s.mDbDx, &s.mDuDx,
                           &s.mDvDx, &s.mDzDx, &s.mDrDy, &s.mDgDy, &s.mDbDy, &s.mDuDy, &s.mDvDy, &s.mDzDy})
            *q = polygon % 2 ? wild() : wild() >> 12;
        for (float* q : {&s.mZ0F, &s.mU0F, &s.mV0F, &s.mDzDxF, &s.mDuDxF, &s.mDvDxF, &s.mDzDyF, &s.mDuDyF, &s.mDvDyF})
            *q = wildFloat();
        CPB_Point3d points[4];
        for (CPB_Point3d& p : points)
            p = {float(int(rng() % 60) - 20), float(int(rng() % 50) - 15), 0.5f};
        const unsigned indices[] = {0, 1, 2, 3};
        const int edges = s.SetUpScanner(points, indices, 4);
        if (edges >= 2)
            s.ScanEdgesProc(unsigned(edges));
    }
}

/// Whether a 23 x 17 target that was cleared to 0, with its depths to 0x80808080, has changed anywhere.
inline bool PB_TargetChanged(GuardedBucket& target) {
    for (int y = 0; y < 17; ++y)
        for (int x = 0; x < 23; ++x)
            if (target.Pixel(x, y) != 0 || target.ZBuffer()[y * 23 + x] != int32_t(0x80808080))
                return true;
    return false;
}
