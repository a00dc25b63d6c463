/*
 * Turns polygon outlines into edges, walks those edges in pairs down the lines, and sets up the
 * depth plane their pixels share. A caller sets the bucket and clip rectangle, has UpdateScanner
 * pick the span function, and then calls ScanPlane, which runs SetUpScanner, ComputePlaneGradients
 * and ScanEdgesProc in that order. The set-up leaves its edges in the scanner itself, so a polygon
 * has to be scanned before the next one is set up. Outlines reaching far off the screen are first
 * cut into mGuardScratch, so that edge positions fit their fixed-point format.
 */
#include "raster3d/pb_scanner.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "raster3d/pb_fixed.h"
#include "raster3d/pb_flat_spans.h"
#include "raster3d/pb_pixel_rows.h"
#include "raster3d/pb_plane_math.h"
#include "raster3d/pb_span_template.h"

// 32 / dY for dY from -1024 to 1023, stored at dY + 1024: the reciprocal of an edge's height in
// lines, with 0 for dY = 0.
float _scandivtable[2048];
float* _scandivptr = nullptr;
// k / 256 for k from -255 to 255, stored at k + 256; BuildTables leaves entry 0 alone.
float gByte2Real[512];
int32_t gRemapByte[256];
uint8_t gAlphaTable[256];
uint8_t gAlphaTableInv[256];

namespace {

/// Fills the shared tables; runs once, before any scanner of any thread reads them.
bool BuildTables() {
    for (int k = 1; k < 1024; ++k) {
        _scandivtable[1024 + k] = 1.0f / (static_cast<float>(k) * 0.03125f);
        _scandivtable[1024 - k] = -_scandivtable[1024 + k];
    }
    _scandivtable[1024] = 0;
    _scandivtable[0] = -0.03125f;
    _scandivptr = _scandivtable + 1024;
    for (int k = -255; k <= 255; ++k)
        gByte2Real[256 + k] = static_cast<float>(k) * 0.00390625f;
    for (int i = 0; i < 256; ++i) {
        gRemapByte[i] = i < 2 ? 2 : i == 255 ? 254 : i;
        gAlphaTable[i] = static_cast<uint8_t>(i);
        gAlphaTableInv[i] = static_cast<uint8_t>(255 - i);
    }
    return true;
}

/// A vertex's y in 1/32 of a line, widened so that the set-up's sums cannot overflow.
int64_t SubLineY(float y) {
    return PB_FloatToFixed(y * 32.0f);
}

/// floor(v / 32) clamped into int32: the line whose centre a y in 1/32 units reaches.
int32_t LineOf(int64_t units) {
    return static_cast<int32_t>(std::clamp<int64_t>((units + 16) >> 5, INT32_MIN, INT32_MAX));
}

}  // namespace

void PB_BuildScannerTables() {
    // A function-local static is initialised once, and every later caller on any thread sees it done.
    static const bool built = BuildTables();
    (void)built;
}

// Draws nothing through mScanProc until UpdateScanner has chosen a span function.
CPB_Scanner::CPB_Scanner() : mScanProc(ScanTwoEdgesNULL), mAlphaTable(gAlphaTableInv) {
    PB_BuildScannerTables();
}

// The clip rectangle can only shrink here: after a move to a larger bucket, SetClipRect with a
// null pointer opens it to the whole bucket again. A null bucket leaves it as it was.
void CPB_Scanner::SetBucket(const CPB_PixelBucket* bucket) {
    if (!bucket) {
        mBucket = {};
        return;
    }
    mBucket = *bucket;
    mClipRect = PB_IntersectRect(mClipRect, PB_BucketBounds(mBucket));
}

void CPB_Scanner::SetAlphaTableInvert(unsigned char invert) {
    mAlphaTable = invert ? gAlphaTableInv : gAlphaTable;
}

void CPB_Scanner::SetClipRect(const CPB_Rect* rect) {
    SetClipRect(rect ? *rect : PB_BucketBounds(mBucket));
}

void CPB_Scanner::SetClipRect(CPB_Rect r) {
    mClipRect = PB_IntersectRect(r, PB_BucketBounds(mBucket));
}

// The choice is stored, so it has to be made again after a change to the bucket's depth, the draw
// flags, the depth buffer or mAlpha. A hook that returns true replaces the choice below.
void CPB_Scanner::UpdateScanner() {
    if (mUpdateHook && mUpdateHook(this))
        return;
    const SPB_SpanTable* table = PB_FlatSpanTable(mBucket.mDepth);
    const int slot = PB_SelectSlot(mDrawFlags, mZBuffer != nullptr, mAlpha);
    mScanProc = table && slot != kPB_NoSlot ? table->procs[slot] : ScanTwoEdgesNULL;
}

// Edges have to be entered from 0 upwards, as edge 0 resets mTopEdge. x is where the edge crosses
// the centre of line first, with 12 fraction bits: 10.5 is stored as 43008.
void CPB_Scanner::EnterEdge(int e, float x, float slope, int32_t first, int32_t end) {
    mEdgeX[e] = PB_FloatToFixed(x * 4096.0f);
    mEdgeStep[e] = PB_FloatToFixed(slope * 4096.0f);
    mEdgeTop[e] = first;
    mEdgeBottom[e] = end;
    // Ties keep the earlier edge.
    if (e == 0 || first < mEdgeTop[mTopEdge])
        mTopEdge = e;
}

namespace {

/// How far past the clip rectangle an outline may reach before it is cut: edge x has 12 fraction bits in 32, so
/// every edge position and per-line step must stay well inside 2^19 pixels.
constexpr double kGuardBand = 65536;
// 2^18 pixels: with 12 fraction bits this comes to 2^30, still within int32_t.
constexpr double kGuardLimit = 262144;

/// One pass of polygon clipping against a line: keeps the side where `inside(p)` holds, and puts the crossing of
/// each edge that passes the line at `cross(p, v)`.
template <class Inside, class Cross>
void ClipOutline(const std::vector<CPB_Point3d>& in, std::vector<CPB_Point3d>& out, Inside inside, Cross cross) {
    // in and out have to be different vectors. cross is called only where p and v lie on different
    // sides, which keeps its division from meeting a zero.
    out.clear();
    for (size_t i = 0; i < in.size(); ++i) {
        const CPB_Point3d& p = in[i];
        const CPB_Point3d& v = in[(i + 1) % in.size()];
        if (inside(p))
            out.push_back(p);
        if (inside(p) != inside(v))
            out.push_back(cross(p, v));
    }
}

}  // namespace

// True means that mGuardScratch now holds the outline to use, possibly an empty one; false means
// that the given points stand, also when an x or y is infinite or NaN.
bool CPB_Scanner::CutToGuardBand(const CPB_Point3d* points, const unsigned* indices, unsigned count) {
    const double left = std::max(double(mClipRect.left) - kGuardBand, -kGuardLimit);
    const double right = std::min(double(mClipRect.right) + kGuardBand, kGuardLimit);
    const double top = std::max(double(mClipRect.top) - kGuardBand, -kGuardLimit);
    const double bottom = std::min(double(mClipRect.bottom) + kGuardBand, kGuardLimit);
    auto at = [&](unsigned i) -> const CPB_Point3d& { return points[indices ? indices[i] : i]; };
    bool past = false;
    for (unsigned i = 0; i < count; ++i) {
        const CPB_Point3d& p = at(i);
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            return false;
        past = past || p.x < left || p.x > right || p.y < top || p.y > bottom;
    }
    if (!past)
        return false;
    // In doubles, so that a crossing near the screen is as exact as its corners allow, however far they lie.
    std::vector<CPB_Point3d> a(count), b;
    for (unsigned i = 0; i < count; ++i)
        a[i] = at(i);
    const auto along = [](const CPB_Point3d& p, const CPB_Point3d& v, double t) {
        return CPB_Point3d{float(p.x + (double(v.x) - p.x) * t), float(p.y + (double(v.y) - p.y) * t),
                           float(p.z + (double(v.z) - p.z) * t)};
    };
    const auto vertical = [&](double x) {
        return [&, x](const CPB_Point3d& p, const CPB_Point3d& v) {
            CPB_Point3d c = along(p, v, (x - p.x) / (double(v.x) - p.x));
            // Set outright, since the rounded interpolation could land just beside the line.
            c.x = float(x);
            return c;
        };
    };
    const auto horizontal = [&](double y) {
        return [&, y](const CPB_Point3d& p, const CPB_Point3d& v) {
            CPB_Point3d c = along(p, v, (y - p.y) / (double(v.y) - p.y));
            c.y = float(y);
            return c;
        };
    };
    ClipOutline(
        a, b, [&](const CPB_Point3d& p) { return p.x >= left; }, vertical(left));
    ClipOutline(
        b, a, [&](const CPB_Point3d& p) { return p.x <= right; }, vertical(right));
    ClipOutline(
        a, b, [&](const CPB_Point3d& p) { return p.y >= top; }, horizontal(top));
    ClipOutline(
        b, mGuardScratch, [&](const CPB_Point3d& p) { return p.y <= bottom; }, horizontal(bottom));
    return true;
}

// 0 stands for an outline that cannot be set up: cut down to fewer than two points, or grown past
// kMaxEdges by the new corners.
unsigned CPB_Scanner::GuardedCount() const {
    const size_t n = mGuardScratch.size();
    return n >= 2 && n <= static_cast<size_t>(kMaxEdges) ? static_cast<unsigned>(n) : 0;
}

int CPB_Scanner::SetUpScanner(const CPB_Point3d* points, const unsigned* indices, unsigned count) {
    mTopEdge = 0;
    if (!points || !indices || count < 2 || count > static_cast<unsigned>(kMaxEdges))
        return 0;
    if (CutToGuardBand(points, indices, count))
        return GuardedCount() ? EnterOutline(mGuardScratch.data(), nullptr, GuardedCount()) : 0;
    return EnterOutline(points, indices, count);
}

int CPB_Scanner::EnterOutline(const CPB_Point3d* points, const unsigned* indices, unsigned count) {
    auto at = [&](unsigned i) -> const CPB_Point3d* { return &points[indices ? indices[i] : i]; };
    const float clipLeft = static_cast<float>(mClipRect.left), clipRight = static_cast<float>(mClipRect.right);
    bool allLeft = true, allRight = true;
    int edges = 0;
    const CPB_Point3d* p = at(count - 1);
    int64_t pY = SubLineY(p->y);
    for (unsigned i = 0; i < count; ++i) {
        const CPB_Point3d* v = at(i);
        const int64_t vY = SubLineY(v->y);
        allLeft = allLeft && v->x < clipLeft;
        allRight = allRight && v->x > clipRight;
        const int64_t dY = vY - pY;
        if (dY != 0) {
            const CPB_Point3d* upper = dY > 0 ? p : v;
            const int64_t upperY = dY > 0 ? pY : vY, lowerY = dY > 0 ? vY : pY;
            const int32_t first = std::max(LineOf(upperY), mClipRect.top);
            const int32_t end = std::min(LineOf(lowerY), mClipRect.bottom);
            if (first < end) {
                // dY keeps its sign, and so does v->x - p->x, so the slope is the change of x per
                // line downwards whichever way the edge runs. Heights within the table's range
                // save the division.
                const float r = dY >= -1024 && dY < 1024 ? _scandivptr[dY] : 1.0f / (static_cast<float>(dY) * 0.03125f);
                const float slope = (v->x - p->x) * r;
                const float offset = static_cast<float>(int64_t{first} * 32 + 16 - upperY) * 0.03125f;
                const float x = upper->x + offset * slope;
                EnterEdge(edges++, x, slope, first, end);
            }
        }
        p = v;
        pY = vY;
    }
    // An outline wholly beyond one side counts as no edges, whatever was entered on the way.
    return allLeft || allRight ? 0 : edges;
}

int CPB_Scanner::SetUpScannerClipped(const CPB_Point3d* points, const unsigned* indices, unsigned count) {
    mTopEdge = 0;
    if (!points || count < 2 || count > static_cast<unsigned>(kMaxEdges))
        return 0;
    if (CutToGuardBand(points, indices, count)) {
        if (!GuardedCount())
            return 0;
        // The cut outline is already in drawing order, so the index list no longer applies.
        points = mGuardScratch.data();
        indices = nullptr;
        count = GuardedCount();
    }
    auto at = [&](unsigned i) -> const CPB_Point3d& { return points[indices ? indices[i] : i]; };
    const float clipLeft = static_cast<float>(mClipRect.left);
    unsigned leftCount = 0;
    for (unsigned i = 0; i < count; ++i)
        leftCount += at(i).x < clipLeft;
    if (leftCount == count)
        return 0;
    if (leftCount > 0)
        return ClipEdges(points, indices, count);

    auto lineOf = [](float y) { return PB_FloatToFixed(y + 0.5f); };
    int edges = 0;
    for (unsigned i = 0; i < count; ++i) {
        const CPB_Point3d& p = at(i);
        const CPB_Point3d& v = at((i + 1) % count);
        const int32_t pLine = lineOf(p.y), vLine = lineOf(v.y);
        if (pLine == vLine)
            continue;
        const CPB_Point3d& upper = pLine < vLine ? p : v;
        const int32_t first = std::max(std::min(pLine, vLine), mClipRect.top);
        const int32_t end = std::min(std::max(pLine, vLine), mClipRect.bottom);
        if (first >= end)
            continue;
        // The divisor is not zero here, since equal heights would have given equal lines above.
        const float slope = (v.x - p.x) / (v.y - p.y);
        const float x = upper.x + ((static_cast<float>(first) + 0.5f) - upper.y) * slope;
        EnterEdge(edges++, x, slope, first, end);
    }
    return edges;
}

int CPB_Scanner::ClipEdges(const CPB_Point3d* points, const unsigned* indices, unsigned count) {
    if (!points || count < 2 || count > static_cast<unsigned>(kMaxEdges))
        return 0;
    auto at = [&](unsigned i) -> const CPB_Point3d& { return points[indices ? indices[i] : i]; };
    const float lines[2] = {static_cast<float>(mClipRect.left), static_cast<float>(mClipRect.right)};
    // Each edge gives at most its start and two crossings. The scratch keeps its room from polygon to polygon.
    std::vector<CPB_Point3d>& out = mClipScratch;
    out.clear();
    out.reserve(size_t{count} * 3);
    for (unsigned i = 0; i < count; ++i) {
        const CPB_Point3d& p = at(i);
        const CPB_Point3d& v = at((i + 1) % count);
        if (p.x >= lines[0] && p.x <= lines[1])
            out.push_back(p);
        // Crossings in the order in which the edge meets the two lines.
        const int order[2] = {v.x >= p.x ? 0 : 1, v.x >= p.x ? 1 : 0};
        for (int k : order) {
            const float line = lines[k];
            const bool pIn = k == 0 ? p.x >= line : p.x <= line;
            const bool vIn = k == 0 ? v.x >= line : v.x <= line;
            if (pIn == vIn)
                continue;
            // From x = -10 to 30 with the side at 0, t is 10 / 40 = 0.25. A corner exactly on a
            // side can appear twice; the edge between the two copies spans no line, and the set-up
            // skips it.
            const float t = (line - p.x) / (v.x - p.x);
            out.push_back({line, p.y + (v.y - p.y) * t, p.z + (v.z - p.z) * t});
        }
    }
    if (out.size() < 2 || out.size() > static_cast<size_t>(kMaxEdges))
        return 0;
    const CPB_Rect keep = mClipRect;
    // The clipped outline lies between the sides, so its set-up does not clip again.
    const int edges = [&] {
        // With the left side opened, SetUpScannerClipped does not call ClipEdges again, which
        // would clear mClipScratch while it is being read. The rectangle is put back before the
        // count is returned.
        mClipRect.left = INT32_MIN;
        const int n = SetUpScannerClipped(out.data(), nullptr, static_cast<unsigned>(out.size()));
        mClipRect = keep;
        return n;
    }();
    return edges;
}

void CPB_Scanner::ComputePlaneGradients(const CPB_Point3d* p0, const CPB_Point3d* p1, const CPB_Point3d* p2) {
    const float dx0 = p0->x - p2->x, dy0 = p0->y - p2->y, dz0 = p0->z - p2->z;
    const float dx1 = p1->x - p2->x, dy1 = p1->y - p2->y, dz1 = p1->z - p2->z;
    const float det = dy0 * dx1 - dx0 * dy1;
    const float inv = det == 0 ? 0.0f : 1.0f / det;
    // With p2 at the origin and depth 0, p0 = (0, 10) at depth 0 and p1 = (10, 0) at depth 0.5,
    // det is 100 and the gradient along x is 10 * 0.5 / 100 = 0.05.
    mDzDxF = (dy0 * dz1 - dy1 * dz0) * inv;
    mDzDyF = (dz0 * dx1 - dx0 * dz1) * inv;
    mDzDx = PB_FloatToFixed(mDzDxF * 134217728.0f);
    mDzDy = PB_FloatToFixed(mDzDyF * 134217728.0f);
    // Anchored as the smooth scanners' planes are: inside the clip rectangle, wrapping where it leaves the triangle.
    const SPB_TrianglePlanes t = SPB_TrianglePlanes::From(*p0, *p1, *p2, &mClipRect);
    mPlaneX = t.anchorX;
    mPlaneY = t.anchorY;
    mZ0 = PB_FloatToFixedWrapped((p0->z + t.oy * mDzDyF + t.ox * mDzDxF) * 134217728.0f);
}

int32_t CPB_Scanner::DepthAt(int32_t x, int32_t y) const {
    return PB_WrapAdd(PB_PlaneAt(*this, mZ0, mDzDx, mDzDy, x, y), mZTranslate);
}

// Walks with the member function ScanTwoEdges, where ScanEdgesProc uses the function stored in
// mScanProc.
void CPB_Scanner::ScanEdges(unsigned edgeCount) {
    PB_WalkEdgePairs(*this, edgeCount,
                     [this](unsigned a, unsigned b, int first, int end) { return ScanTwoEdges(a, b, first, end); });
}

void CPB_Scanner::ScanEdgesProc(unsigned edgeCount) {
    PB_WalkEdgePairs(*this, edgeCount,
                     [this](unsigned a, unsigned b, int first, int end) { return mScanProc(this, a, b, first, end); });
}

void CPB_Scanner::ScanPlane(const CPB_Point3d* points, const unsigned* indices, unsigned count, unsigned color) {
    // The set-up comes first because it turns down null points, null indices and a bad count
    // before they are used below.
    const int edges = SetUpScanner(points, indices, count);
    if (edges < 2)
        return;
    mColor = color;
    // The plane comes from the corners as given, not as cut. With two points, 2 % 2 names the
    // first again, so the determinant is 0 and the depth stays flat.
    ComputePlaneGradients(&points[indices[0]], &points[indices[1]], &points[indices[2 % count]]);
    ScanEdgesProc(static_cast<unsigned>(edges));
}

int CPB_Scanner::ScanTwoEdges(unsigned, unsigned, int, int end) {
    return end;
}

namespace {

// Writes depth and no colour. With kTest a pixel passes only if its depth is greater than the
// stored one, so equal depths leave the buffer alone.
template <bool kTest>
int DepthOnly(CPB_Scanner* s, unsigned a, unsigned b, int first, int end) {
    return PB_WalkEdges(s, a, b, first, end, [s](const SPB_Run& run) {
        int32_t* zRow = PB_DepthRow(*s, run.y);
        uint32_t z = static_cast<uint32_t>(s->DepthAt(run.x0, run.y));
        // Stepped as unsigned, where overflow wraps instead of being undefined; the test casts
        // back so that it compares signed depths.
        for (int32_t x = run.x0; x < run.x1; ++x, z += static_cast<uint32_t>(s->mDzDx))
            if (!kTest || static_cast<int32_t>(z) > zRow[x])
                zRow[x] = static_cast<int32_t>(z);
    });
}

}  // namespace

int CPB_Scanner::ScanTwoEdgesZOnly(CPB_Scanner* s, unsigned a, unsigned b, int first, int end) {
    return DepthOnly<true>(s, a, b, first, end);
}

int CPB_Scanner::ScanTwoEdgesZWrite(CPB_Scanner* s, unsigned a, unsigned b, int first, int end) {
    return DepthOnly<false>(s, a, b, first, end);
}

int CPB_Scanner::ScanTwoEdgesNULL(CPB_Scanner*, unsigned, unsigned, int, int end) {
    return end;
}
