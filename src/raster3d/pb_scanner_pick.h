#pragma once

#include <cstdint>

#include "raster3d/pb_array.h"
#include "raster3d/pb_scanner.h"

/// Rasterizes polygons without drawing a pixel, for three jobs: picking (which objects are drawn inside the clip
/// rectangle, where and how near), coverage spans (a polygon's exact extent on every line) and the shadow buffer
/// (the two nearest depths of every pixel). A pixel is in a line's span when its centre lies right of the left edge
/// and on or left of the right edge.
class CPB_ScannerPick : public CPB_Scanner {
public:
    /// A hit: the object's identifier, its depth (larger is nearer, as in the depth buffer) and its pixel.
    struct sZID {
        uint64_t id;
        int32_t z;
        int32_t x;
        int32_t y;
    };
    /// A hit of one pixel, recorded when every visible pixel is asked for.
    struct sZIDXY {
        uint64_t id;
        int32_t z;
        int32_t x;
        int32_t y;
    };
    /// A line's coverage: pixels xStart to xEnd - 1.
    struct SScanX {
        int32_t xStart;
        int32_t xEnd;
    };

    enum : uint8_t {
        kModeSpans = 0,   ///< coverage spans
        kModePick = 1,    ///< hit records
        kModeShadow = 2,  ///< the shadow buffer
    };

    CPB_ScannerPick();
    ~CPB_ScannerPick() override;

    /// The span procedure of the mode; the runtime flags, opacity and bucket depth play no part.
    void UpdateScanner() override;
    /// With two or more edges, scans the polygon; with fewer, in picking, the first vertex alone makes a hit when
    /// its pixel lies inside the clip rectangle.
    void ScanPlane(const CPB_Point3d* points, const unsigned* indices, unsigned count, unsigned color) override;

    /// Picking: one hit at the start of the first line reached, or with `mPickPixels` a hit for every pixel that
    /// is nearer than the depth buffer (which it then updates), or without a depth buffer one hit.
    static int FlatScanProcID(CPB_Scanner* s, unsigned a, unsigned b, int first, int end);
    /// Coverage: each line's span into `mSpans`, indexed by line, widening `mSpanTop` and `mSpanBottom`.
    static int CheckScanProcID(CPB_Scanner* s, unsigned a, unsigned b, int first, int end);
    /// Shadow buffer: each pixel keeps its nearest depth and the nearest one behind it.
    static int ShadowScanProc(CPB_Scanner* s, unsigned a, unsigned b, int first, int end);

    uint8_t mPickMode = kModePick;
    bool mPickPixels = false;  ///< a hit for every visible pixel instead of one a polygon
    uint64_t mPickID = 0;      ///< stored in every hit
    CPB_Array<sZID> mHits;
    CPB_Array<sZIDXY> mPixelHits;
    CPB_Array<SScanX> mSpans;  ///< by line
    int32_t mSpanTop = 0;      ///< first and end line reached; the owner resets them before a coverage pass
    int32_t mSpanBottom = 0;
    /// Two signed depths a pixel, nearest first, in a 64-bit-per-pixel bucket that the owner keeps; null for none.
    const CPB_PixelBucket* mShadowBuffer = nullptr;
};
