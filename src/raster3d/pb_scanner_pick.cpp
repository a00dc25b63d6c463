#include "raster3d/pb_scanner_pick.h"

#include <algorithm>

#include "raster3d/pb_fixed.h"
#include "raster3d/pb_span_template.h"

CPB_ScannerPick::CPB_ScannerPick() = default;

CPB_ScannerPick::~CPB_ScannerPick() {
    mSpans.Free();
    mPixelHits.Free();
    mHits.Free();
}

void CPB_ScannerPick::UpdateScanner() {
    if (mUpdateHook && mUpdateHook(this))
        return;
    mScanProc = mPickMode == kModeShadow ? ShadowScanProc : mPickMode != kModeSpans ? FlatScanProcID : CheckScanProcID;
}

void CPB_ScannerPick::ScanPlane(const CPB_Point3d* points, const unsigned* indices, unsigned count, unsigned color) {
    const int edges = SetUpScanner(points, indices, count);
    if (edges >= 2) {
        mColor = color;
        ComputePlaneGradients(&points[indices[0]], &points[indices[1]], &points[indices[2 % count]]);
        ScanEdgesProc(static_cast<unsigned>(edges));
        return;
    }
    if (mPickMode != kModePick || !points || !indices || count == 0)
        return;
    // Too small to cover a pixel centre: the first vertex stands for it, without a depth test.
    const CPB_Point3d& p = points[indices[0]];
    const int32_t x = PB_FloatToFixed(p.x + 0.5f), y = PB_FloatToFixed(p.y + 0.5f);
    if (x < mClipRect.left || x >= mClipRect.right || y < mClipRect.top || y >= mClipRect.bottom)
        return;
    const int32_t z = PB_FloatToFixed(p.z * 134217728.0f);
    if (mPickPixels)
        mPixelHits.Add(sZIDXY{mPickID, z, x, y});
    else
        mHits.Add(sZID{mPickID, z, x, y});
}

int CPB_ScannerPick::FlatScanProcID(CPB_Scanner* scanner, unsigned a, unsigned b, int first, int end) {
    auto* s = static_cast<CPB_ScannerPick*>(scanner);
    if (s->mPickPixels && s->mZBuffer) {
        // Every pixel nearer than what is drawn already leaves a hit, and becomes what is drawn.
        return PB_WalkEdges<EPB_LeftEdge::kExclusive>(s, a, b, first, end, [s](const SPB_Run& run) {
            int32_t* zRow = PB_DepthRow(*s, run.y);
            uint32_t z = static_cast<uint32_t>(s->DepthAt(run.x0, run.y));
            for (int32_t x = run.x0; x < run.x1; ++x, z += static_cast<uint32_t>(s->mDzDx)) {
                if (static_cast<int32_t>(z) <= zRow[x])
                    continue;
                zRow[x] = static_cast<int32_t>(z);
                s->mPixelHits.Add(sZIDXY{s->mPickID, static_cast<int32_t>(z), x, run.y});
            }
        });
    }
    // One hit, at the start of the first line reached (an empty span of one point counts); the edges still go on to
    // the end line, so that the polygon's next pair starts from the right place.
    bool recorded = false;
    return PB_WalkEdgeSpans<EPB_LeftEdge::kExclusive>(s, a, b, first, end, [&](int32_t y, int32_t xs, int32_t xe) {
        if (recorded || xs > xe)
            return;
        recorded = true;
        const int32_t z = s->DepthAt(xs, y);
        if (s->mPickPixels)
            s->mPixelHits.Add(sZIDXY{s->mPickID, z, xs, y});
        else
            s->mHits.Add(sZID{s->mPickID, z, xs, y});
    });
}

int CPB_ScannerPick::CheckScanProcID(CPB_Scanner* scanner, unsigned a, unsigned b, int first, int end) {
    auto* s = static_cast<CPB_ScannerPick*>(scanner);
    if (end <= first)
        return end;
    // Indexed by line: the count only grows, so that spans recorded lower down by earlier polygons stay.
    if (end > s->mSpans.Count() && !s->mSpans.SetCount(end))
        return PB_WalkEdgeSpans<EPB_LeftEdge::kExclusive>(s, a, b, first, end, [](int32_t, int32_t, int32_t) {});
    s->mSpanTop = std::min(s->mSpanTop, first);
    s->mSpanBottom = std::max(s->mSpanBottom, end);
    return PB_WalkEdgeSpans<EPB_LeftEdge::kExclusive>(s, a, b, first, end, [s](int32_t y, int32_t xs, int32_t xe) {
        s->mSpans[y] = SScanX{xs, xe};
    });
}

int CPB_ScannerPick::ShadowScanProc(CPB_Scanner* scanner, unsigned a, unsigned b, int first, int end) {
    auto* s = static_cast<CPB_ScannerPick*>(scanner);
    const CPB_PixelBucket* shadow = s->mShadowBuffer;
    const bool usable = shadow && shadow->mValid && shadow->mRow0 && shadow->mPixelBytes == 8;
    // Kept to the shadow buffer's own size, whatever the destination's.
    const int32_t width = usable ? shadow->mWidth : 0, height = usable ? shadow->mHeight : 0;
    return PB_WalkEdges<EPB_LeftEdge::kExclusive>(s, a, b, first, end, [&](const SPB_Run& run) {
        if (run.y >= height)
            return;
        auto* row = reinterpret_cast<int32_t*>(shadow->mRow0 + ptrdiff_t{run.y} * shadow->mRowStride);
        const int32_t x1 = std::min(run.x1, width);
        uint32_t z = static_cast<uint32_t>(s->DepthAt(run.x0, run.y));
        for (int32_t x = run.x0; x < x1; ++x, z += static_cast<uint32_t>(s->mDzDx)) {
            int32_t& nearest = row[2 * x];
            int32_t& second = row[2 * x + 1];
            const int32_t d = static_cast<int32_t>(z);
            if (nearest < d) {
                second = nearest;
                nearest = d;
            } else if (second < d && d < nearest) {
                second = d;
            }
        }
    });
}
