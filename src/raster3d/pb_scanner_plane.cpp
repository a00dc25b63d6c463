/*
 * Scans convex polygons with linearly interpolated colour into a 32-bit bucket, with or without a
 * depth test. ScanPlane turns the outline into clipped edges, fits one plane each to depth, red,
 * green and blue, and walks the edges in pairs; each pair's spans evaluate the planes at their
 * first pixel and step them to the right. Edge positions have 12 fraction bits, and heights are
 * measured in 1/32 of a line. The edge arrays, the top edge and the planes are overwritten by each
 * polygon, so one scanner serves one polygon at a time.
 */
#include "raster3d/pb_scanner_plane.h"

#include <algorithm>

#include "raster3d/pb_pixel_rows.h"
#include "raster3d/pb_plane_math.h"
#include "raster3d/pb_scanner.h"
#include "raster3d/pb_span_template.h"

CPB_Scanner3d scan3d;

void CPB_PlaneGradients::ComputePlaneGradients(const CPB_Point3d* p0, const CPB_Point3d* p1, const CPB_Point3d* p2,
                                               const CPB_Point3d* c0, const CPB_Point3d* c1, const CPB_Point3d* c2) {
    const SPB_TrianglePlanes t = SPB_TrianglePlanes::From(*p0, *p1, *p2);
    // The anchor is kept because each value stored below holds only there; ScanTwoEdges measures
    // its pixel offsets from it.
    mX0 = t.anchorX;
    mY0 = t.anchorY;
    // The references bind to the members, so that one loop fills all four planes. A colour's x, y
    // and z serve as red, green and blue.
    struct SQuantity {
        float q0, q1, q2, scale;
        int32_t &value, &dx, &dy;
        float &dxF, &dyF;
    };
    const SQuantity quantities[] = {
        {p0->z, p1->z, p2->z, kPB_DepthScale, mZ, mDzDx, mDzDy, mDzDxF, mDzDyF},
        {c0->x, c1->x, c2->x, kPB_ColorScale, mR, mDrDx, mDrDy, mDrDxF, mDrDyF},
        {c0->y, c1->y, c2->y, kPB_ColorScale, mG, mDgDx, mDgDy, mDgDxF, mDgDyF},
        {c0->z, c1->z, c2->z, kPB_ColorScale, mB, mDbDx, mDbDy, mDbDxF, mDbDyF},
    };
    for (const SQuantity& q : quantities) {
        const SPB_TrianglePlanes::SGradient g = t.Of(q.q0, q.q1, q.q2);
        q.dxF = g.dx;
        q.dyF = g.dy;
        q.dx = PB_FloatToFixed(g.dx * q.scale);
        q.dy = PB_FloatToFixed(g.dy * q.scale);
        q.value = t.AtAnchor(g, q.q0, q.scale);
    }
}

CPB_Scanner3d::CPB_Scanner3d() {
    // The reciprocal table is the scanners' own: the first of either kind builds it.
    PB_BuildScannerTables();
}

void CPB_Scanner3d::SetBucket(const CPB_PixelBucket* bucket) {
    if (!bucket) {
        mBucket = {};
        return;
    }
    mBucket = *bucket;
    // The clip rectangle can only shrink here: after a bucket 320 wide, one 640 wide is still
    // clipped at 320 until the rectangle is set again. A null bucket leaves the rectangle alone.
    mClipRect = PB_IntersectRect(mClipRect, PB_BucketBounds(mBucket));
}

void CPB_Scanner3d::SetTexture(const CPB_PixelBucket* bucket) {
    mTextureBucket = bucket ? *bucket : CPB_PixelBucket{};
    UpdateTextureScale();
}

void CPB_Scanner3d::UpdateTextureScale() {
    // An invalid texture keeps the masks and units of the one before.
    if (!mTextureBucket.mValid)
        return;
    // Size less one works as a wrapping mask only for powers of two. A width of 256 gives mask 255
    // and, at scale 1, 255 x 0.25 = 63.75 units. The scale is read only here, so a change to it
    // needs another call.
    mTexMaskU = mTextureBucket.mWidth - 1;
    mTexMaskV = mTextureBucket.mHeight - 1;
    mTexUnitsU = static_cast<float>(mTexMaskU) * mTexScaleU * 0.25f;
    mTexUnitsV = static_cast<float>(mTexMaskV) * mTexScaleV * 0.25f;
}

// Returns how many edges cross at least one line inside the clip rectangle, stored in polygon
// order from index 0, or 0 for bad input. Horizontal edges and those that reach no line's centre
// are dropped, so the count may be below the vertex count.
int CPB_Scanner3d::SetUpScanner(const CPB_Point3d* points, const unsigned* indices, unsigned count) {
    mTopEdge = 0;
    if (!points || !indices || count < 2 || count > static_cast<unsigned>(kMaxEdges))
        return 0;
    const float clipLeft = static_cast<float>(mClipRect.left), clipRight = static_cast<float>(mClipRect.right);
    bool allLeft = true, allRight = true;
    int edges = 0;
    for (unsigned i = 0; i < count; ++i) {
        const CPB_Point3d& p = points[indices[i]];
        const CPB_Point3d& v = points[indices[(i + 1) % count]];
        // Tested ahead of the skips below, so that vertices of dropped edges count too. Only a
        // polygon wholly beyond one side is rejected; one that straddles a side keeps all its
        // edges.
        allLeft = allLeft && p.x < clipLeft;
        allRight = allRight && p.x > clipRight;
        // In 1/32 of a line, widened so that no sum overflows.
        const int64_t pY = PB_FloatToFixed(p.y * 32.0f), vY = PB_FloatToFixed(v.y * 32.0f);
        const int64_t dY = vY - pY;
        if (dY == 0)
            continue;
        const CPB_Point3d& upper = dY > 0 ? p : v;
        const int64_t upperY = std::min(pY, vY), lowerY = std::max(pY, vY);
        auto lineOf = [](int64_t units) {
            return static_cast<int32_t>(std::clamp<int64_t>((units + 16) >> 5, INT32_MIN, INT32_MAX));
        };
        const int32_t first = std::max(lineOf(upperY), mClipRect.top);
        const int32_t end = std::min(lineOf(lowerY), mClipRect.bottom);
        if (first >= end)
            continue;
        // The table is indexed by signed height and covers edges up to 32 lines tall; taller ones
        // pay for the division. Height and width change sign together, so the step is the same in
        // either direction.
        const float r = dY >= -1024 && dY < 1024 ? _scandivptr[dY] : 1.0f / (static_cast<float>(dY) * 0.03125f);
        const int32_t step = PB_FloatToFixed((v.x - p.x) * r * 4096.0f);
        // The x at the first line's centre in integers, from the upper end's x and the step.
        const int64_t offset = int64_t{first} * 32 + 16 - upperY;
        // Bits 5 to 36 of the product are the same whether or not it wrapped.
        const uint64_t product = static_cast<uint64_t>(offset) * static_cast<uint64_t>(int64_t{step});
        const int32_t x =
            PB_WrapAdd(static_cast<int32_t>(static_cast<uint32_t>(product >> 5)), PB_FloatToFixed(upper.x * 4096.0f));
        const int e = edges++;
        mEdgeX[e] = x;
        mEdgeStep[e] = step;
        mEdgeTop[e] = first;
        mEdgeBottom[e] = end;
        // On a tie the earlier edge stays the top one.
        if (e == 0 || first < mEdgeTop[mTopEdge])
            mTopEdge = e;
    }
    return allLeft || allRight ? 0 : edges;
}

void CPB_Scanner3d::ConvexScanEdges(unsigned edgeCount) {
    // Works on the edges left by the last SetUpScanner, and needs the count that it returned.
    PB_WalkEdgePairs(*this, edgeCount,
                     [this](unsigned a, unsigned b, int first, int end) { return ScanTwoEdges(a, b, first, end); });
}

int CPB_Scanner3d::ScanTwoEdges(unsigned a, unsigned b, int first, int end) {
    const bool depth = mDrawFlags == 14;
    const bool drawable = (mDrawFlags == 2 || (depth && mZBuffer)) && mBucket.mDepth == 32 && mBucket.mRow0;
    if (!drawable)
        return PB_WalkEdgeSpans<EPB_LeftEdge::kExclusive>(this, a, b, first, end, [](int32_t, int32_t, int32_t) {});
    const CPB_PlaneGradients& p = mPlanes;
    // Unsigned arithmetic lets pixels left of or above the anchor wrap: an offset of -1 times a
    // gradient of 5 comes out as -5 modulo 2^32. The sum is right whenever the true value fits in
    // 32 bits.
    auto at = [&p](int32_t q0, int32_t dqdx, int32_t dqdy, int32_t x, int32_t y) {
        return static_cast<uint32_t>(q0) + (static_cast<uint32_t>(x) - static_cast<uint32_t>(p.mX0)) * dqdx +
               (static_cast<uint32_t>(y) - static_cast<uint32_t>(p.mY0)) * dqdy;
    };
    return PB_WalkEdges<EPB_LeftEdge::kExclusive>(this, a, b, first, end, [&](const SPB_Run& run) {
        auto* row = reinterpret_cast<uint32_t*>(mBucket.mRow0 + ptrdiff_t{run.y} * mBucket.mRowStride);
        uint32_t r = at(p.mR, p.mDrDx, p.mDrDy, run.x0, run.y);
        uint32_t g = at(p.mG, p.mDgDx, p.mDgDy, run.x0, run.y);
        uint32_t bl = at(p.mB, p.mDbDx, p.mDbDy, run.x0, run.y);
        uint32_t z = at(p.mZ, p.mDzDx, p.mDzDy, run.x0, run.y) + static_cast<uint32_t>(mZTranslate);
        // Depth rows are mWidth entries apart while pixel rows follow the stride in bytes, so the
        // depth buffer must be as wide as the bucket.
        int32_t* zRow = depth ? mZBuffer + ptrdiff_t{run.y} * mBucket.mWidth : nullptr;
        for (int32_t x = run.x0; x < run.x1; ++x) {
            if (!depth || static_cast<int32_t>(z) > zRow[x]) {
                if (depth)
                    zRow[x] = static_cast<int32_t>(z);
                // Arithmetic shifts, unmasked: channels kept in range stay in their bytes.
                auto channel = [](uint32_t c) { return static_cast<uint32_t>(static_cast<int32_t>(c) >> 17); };
                // A channel of 0.5 is held as 1 << 24 and gives 128. The colours must stay below
                // 1.0, since 1.0 gives 256 and reaches into the channel above.
                row[x] = channel(r) << 16 | channel(g) << 8 | channel(bl);
            }
            // Stepped for hidden pixels too, or the colours after them would lag.
            r += static_cast<uint32_t>(p.mDrDx);
            g += static_cast<uint32_t>(p.mDgDx);
            bl += static_cast<uint32_t>(p.mDbDx);
            z += static_cast<uint32_t>(p.mDzDx);
        }
    });
}

void CPB_Scanner3d::ScanPlane(const CPB_Point3d* points, const CPB_Point3d* colors, const unsigned* indices,
                              unsigned count) {
    const int edges = SetUpScanner(points, indices, count);
    if (edges < 2 || !colors)
        return;
    // For two vertices 2 % count is 0, which keeps the read inside the list. Further vertices add
    // no colour of their own: theirs is extrapolated from the first three.
    const unsigned i0 = indices[0], i1 = indices[1], i2 = indices[2 % count];
    mPlanes.ComputePlaneGradients(&points[i0], &points[i1], &points[i2], &colors[i0], &colors[i1], &colors[i2]);
    ConvexScanEdges(static_cast<unsigned>(edges));
}

void CPB_Scanner3d::ScanPlaneUV(const CPB_Point3d* points, const CPB_Point3d*, const CPB_Point2d*,
                                const unsigned* indices, const unsigned*, unsigned count) {
    const int edges = SetUpScanner(points, indices, count);
    if (edges >= 2)
        ConvexScanEdges(static_cast<unsigned>(edges));
}
