#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "raster3d/pb_bucket.h"

class CPB_Scanner;

/// A span procedure: fills the spans between edges `a` and `b` of the scanner's edge table on lines first to
/// end - 1, leaves both edges' x advanced to line end, and returns end. Lines lie inside the clip rectangle's rows.
using PB_SpanProc = int (*)(CPB_Scanner* scanner, unsigned a, unsigned b, int first, int end);

/// The bits of a scanner's runtime flag word, `mDrawFlags`. (The template word of pb_span_template.h has the two
/// depth bits the other way round.)
enum : uint32_t {
    kPB_DrawColor = 0x2,    ///< write colour
    kPB_DrawZTest = 0x4,    ///< draw only where the depth test passes
    kPB_DrawZWrite = 0x8,   ///< store depth
    kPB_DrawDither = 0x10,  ///< translucency by screen door rather than by blending
};

/// Process-wide tables, built by the first scanner and only read afterwards.
extern float _scandivtable[2048];  ///< entry 1024 + k is 32 / k for |k| < 1024, entry 1024 is 0
extern float* _scandivptr;         ///< entry 1024 of _scandivtable; null until built
/// Builds the tables above once; any thread may call it, and on return it sees them built.
void PB_BuildScannerTables();
extern float gByte2Real[512];        ///< entry 256 + k is k / 256
extern int32_t gRemapByte[256];      ///< i, but 0 and 1 become 2 and 255 becomes 254
extern uint8_t gAlphaTable[256];     ///< i
extern uint8_t gAlphaTableInv[256];  ///< 255 - i: the default, under which 0 is opaque

/// Scan-converts convex polygons into a pixel bucket: sets up an edge table clipped to the clip rectangle's rows,
/// computes the planes of the quantities that its spans interpolate, and walks the edges top down, handing each
/// pair of active edges to the span procedure that `UpdateScanner` chose. This base draws flat colour; derived
/// scanners add colour and texture planes. One thread at a time.
class CPB_Scanner {
public:
    /// Room in the edge table. A polygon with more corners draws nothing.
    static constexpr int kMaxEdges = 512;

    CPB_Scanner();
    virtual ~CPB_Scanner() = default;
    CPB_Scanner(const CPB_Scanner&) = delete;
    CPB_Scanner& operator=(const CPB_Scanner&) = delete;

    /// Walks the edges calling the virtual ScanTwoEdges for each pair.
    virtual void ScanEdges(unsigned edgeCount);
    /// Chooses `mScanProc` from the destination depth, the runtime flags, the depth buffer and the opacity. Call it
    /// after any change of them and before scanning.
    virtual void UpdateScanner();
    /// Copies the bucket's description and clamps the clip rectangle into it; null makes the destination invalid.
    virtual void SetBucket(const CPB_PixelBucket* bucket);
    /// Nonzero selects gAlphaTableInv for per-texel alpha, zero gAlphaTable.
    virtual void SetAlphaTableInvert(unsigned char invert);
    /// Null stands for the whole bucket.
    virtual void SetClipRect(const CPB_Rect* rect);
    /// Stores the rectangle clamped into the bucket.
    virtual void SetClipRect(CPB_Rect rect);
    virtual CPB_Rect GetClipRect() const { return mClipRect; }
    /// Draws one flat-coloured convex polygon, points[indices[0]] to points[indices[count - 1]] in order; `color`
    /// is a pixel in the destination's format.
    virtual void ScanPlane(const CPB_Point3d* points, const unsigned* indices, unsigned count, unsigned color);
    /// The base draws nothing and returns end.
    virtual int ScanTwoEdges(unsigned a, unsigned b, int first, int end);

    /// Enters the polygon's edges with y cut to 1/32 of a line; returns their number, or 0 when every vertex lies
    /// left or every vertex right of the clip rectangle, or the polygon has more than kMaxEdges corners.
    int SetUpScanner(const CPB_Point3d* points, const unsigned* indices, unsigned count);
    /// Enters the edges with whole line numbers, clipping first to the left and right when some vertices lie left
    /// of the clip rectangle. Null indices mean 0, 1, 2, ...
    int SetUpScannerClipped(const CPB_Point3d* points, const unsigned* indices, unsigned count);
    /// Clips the polygon to the clip rectangle's vertical sides and sets up the result with SetUpScannerClipped.
    int ClipEdges(const CPB_Point3d* points, const unsigned* indices, unsigned count);
    /// The depth plane of the three points, anchored at p0's pixel and sampled at pixel centres.
    void ComputePlaneGradients(const CPB_Point3d* p0, const CPB_Point3d* p1, const CPB_Point3d* p2);
    /// Walks the edges calling `mScanProc` for each pair.
    void ScanEdgesProc(unsigned edgeCount);

    /// Depth only: stores the depth where it is nearer (strictly), or everywhere; no colour.
    static int ScanTwoEdgesZOnly(CPB_Scanner* s, unsigned a, unsigned b, int first, int end);
    static int ScanTwoEdgesZWrite(CPB_Scanner* s, unsigned a, unsigned b, int first, int end);
    /// Draws nothing and returns end.
    static int ScanTwoEdgesNULL(CPB_Scanner* s, unsigned a, unsigned b, int first, int end);

    // Configuration, set by the owner before UpdateScanner.
    int32_t mTopEdge = 0;                            ///< the edge with the smallest first line
    int32_t (*mUpdateHook)(CPB_Scanner*) = nullptr;  ///< when set and nonzero, UpdateScanner does nothing more
    PB_SpanProc mScanProc = nullptr;                 ///< what ScanEdgesProc calls
    CPB_Rect mClipRect;                              ///< inside the bucket; left and top inclusive
    CPB_PixelBucket mBucket;                         ///< the destination; its width is also the depth buffer's pitch
    int32_t* mZBuffer = nullptr;                     ///< one signed depth a pixel, larger is nearer; null for none
    uint32_t mDrawFlags = kPB_DrawColor | kPB_DrawZTest | kPB_DrawZWrite;
    int32_t mMipLevel = 0;       ///< texel coordinates are shifted right by it
    int32_t mEnvShift = 8;       ///< log2 of the environment map's width
    const uint8_t* mAlphaTable;  ///< applied to per-texel alpha

    // The edge table, one entry an edge: x at the current line and its step per line (12 fraction bits), and its
    // first and end lines, already clipped.
    int32_t mEdgeX[kMaxEdges];
    int32_t mEdgeStep[kMaxEdges];
    int32_t mEdgeTop[kMaxEdges];
    int32_t mEdgeBottom[kMaxEdges];

    // The planes: a quantity q at pixel (x, y) is q0 + (x - mPlaneX) dq/dx + (y - mPlaneY) dq/dy in wrapping
    // 32-bit arithmetic, with mZTranslate added to depth.
    uint32_t mColor = 0;  ///< the flat pixel, in the destination's format
    int32_t mPlaneX = 0;  ///< the anchor pixel
    int32_t mPlaneY = 0;
    int32_t mZ0 = 0;                    ///< depth at the anchor's centre, 27 fraction bits
    int32_t mZTranslate = 0;            ///< added to every depth
    int32_t mR0 = 0, mG0 = 0, mB0 = 0;  ///< channels at the anchor, 25 fraction bits of 0..1 (8.17 of 0..255)
    int32_t mU0 = 0, mV0 = 0;           ///< texel coordinates at the anchor, 17 fraction bits
    int32_t mAlpha = 256;               ///< opacity 0..256; at most 255, read unsigned, is translucent
    float mDzDxF = 0, mDzDyF = 0;
    float mDrDxF = 0, mDgDxF = 0, mDbDxF = 0;
    float mDuDxF = 0, mDvDxF = 0;
    float mDrDyF = 0, mDgDyF = 0, mDbDyF = 0;
    float mDuDyF = 0, mDvDyF = 0;
    int32_t mDzDx = 0, mDzDy = 0;             ///< 27 fraction bits
    int32_t mDrDx = 0, mDgDx = 0, mDbDx = 0;  ///< 25 fraction bits
    int32_t mDuDx = 0, mDvDx = 0;             ///< 17 fraction bits of texels
    int32_t mDrDy = 0, mDgDy = 0, mDbDy = 0;
    int32_t mDuDy = 0, mDvDy = 0;
    float mZ0F = 0, mU0F = 0, mV0F = 0;  ///< at the anchor's centre, for the perspective spans

    /// The depth plane at (x, y), offset included.
    int32_t DepthAt(int32_t x, int32_t y) const;

private:
    std::vector<CPB_Point3d> mClipScratch;   ///< ClipEdges' outline
    std::vector<CPB_Point3d> mGuardScratch;  ///< an outline cut to the guard band

    /// Cuts the outline to the guard band around the clip rectangle into mGuardScratch when some corner lies past
    /// it, so that edge positions fit their fixed point; false (draw as given) when every corner lies inside or one
    /// is not finite.
    bool CutToGuardBand(const CPB_Point3d* points, const unsigned* indices, unsigned count);
    /// The corners of the cut outline, or 0 when too few or too many are left to set up.
    unsigned GuardedCount() const;
    /// SetUpScanner's edges of an outline; null indices mean 0, 1, 2, ...
    int EnterOutline(const CPB_Point3d* points, const unsigned* indices, unsigned count);

    /// Stores edge e, x at its first line's centre and its step in 12 fraction bits, and keeps mTopEdge.
    void EnterEdge(int e, float x, float slope, int32_t first, int32_t end);
};

/// The edge walk of a convex polygon, for any record with an edge table: the two top edges are neighbours in the
/// table, and the pair moves down, the edge that ends first giving way to its neighbour, until every edge has had
/// its turn. `call(a, b, first, end)` fills the lines between two edges and returns the line it stopped at.
template <class Scanner, class Call>
void PB_WalkEdgePairs(const Scanner& s, unsigned edgeCount, Call&& call) {
    if (edgeCount < 2)
        return;
    const int last = static_cast<int>(edgeCount) - 1;
    int a = s.mTopEdge;
    int b = a == last ? 0 : a + 1;
    int d = 1;
    if (s.mEdgeTop[b] != s.mEdgeTop[a]) {
        b = a == 0 ? last : a - 1;
        d = -1;
    }
    auto wrap = [last](int i) { return i < 0 ? last : i > last ? 0 : i; };
    int line = call(static_cast<unsigned>(a), static_cast<unsigned>(b), s.mEdgeTop[a],
                    std::min(s.mEdgeBottom[a], s.mEdgeBottom[b]));
    for (int i = 0; i < last - 1; ++i) {
        if (s.mEdgeBottom[a] < s.mEdgeBottom[b])
            a = wrap(a - d);
        else
            b = wrap(b + d);
        line = call(static_cast<unsigned>(a), static_cast<unsigned>(b), line,
                    std::min(s.mEdgeBottom[a], s.mEdgeBottom[b]));
    }
}
