#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "media/support/pb_numeric.h"
#include "raster3d/pb_fixed.h"
#include "raster3d/pb_line_scanner.h"
#include "raster3d/pb_span_pixels.h"

// What the line loops share: the destination's pixels, their blends by the scanner's weight tables, the 16-bit
// packing in the current layout, the anti-aliased band's coverage of a column, and the lines' set-up numbers.

/// 32-bit destinations: weights from the 8-bit table.
struct SPB_LinePixel32 {
    using Pixel = uint32_t;
    static constexpr int kDepth = 32;
    static constexpr int kZBias = 600;  ///< added to the depth-tested and attribute lines' depths
    static Pixel FromWord(uint32_t word) { return word; }
    /// The weight for a coverage 0..256.
    static uint8_t Weight(const CPB_LineScanner& s, int32_t coverage) { return s.mAlphaRamp[coverage]; }
    static Pixel Blend(Pixel old, Pixel k, uint8_t weight) { return CPB_ScanPixel32::Blend(old, k, weight); }
};

/// 16-bit destinations in the current layout: weights from the 5-bit table.
struct SPB_LinePixel16 {
    using Pixel = uint16_t;
    static constexpr int kDepth = 16;
    static constexpr int kZBias = 0;
    /// A colour word 0x00RRGGBB packed by the current shifts.
    static Pixel FromWord(uint32_t word) {
        return SPB_Layout16::Current().Pack((word >> 19) & 31, (word >> 11) & 31, (word >> 3) & 31);
    }
    static uint8_t Weight(const CPB_LineScanner& s, int32_t coverage) { return s.mAlphaRamp5[coverage >> 3]; }
    /// old + floor((k - old) w / 32) in each field.
    static Pixel Blend(Pixel old, Pixel k, uint8_t w) {
        return static_cast<Pixel>(PB_BlendField(old, k, static_cast<uint32_t>(grmask16), w, 5) |
                                  PB_BlendField(old, k, static_cast<uint32_t>(ggmask16), w, 5) |
                                  PB_BlendField(old, k, static_cast<uint32_t>(gbmask16), w, 5));
    }
};

/// The pixels and depths a line may touch: inside the clip rectangle and the bucket.
struct SPB_LineTarget {
    uint8_t* row0 = nullptr;
    int32_t stride = 0;
    int32_t* zBuffer = nullptr;
    int32_t zPitch = 0;
    CPB_Rect bounds{};

    static SPB_LineTarget Of(const CPB_LineScanner& s) {
        SPB_LineTarget t;
        if (!s.mDest || !s.mDest->mRow0)
            return t;
        t.row0 = s.mDest->mRow0;
        t.stride = s.mDest->mRowStride;
        t.zBuffer = s.mZBuffer;
        t.zPitch = s.mDest->mWidth;
        t.bounds = s.ClipBounds();
        return t;
    }
    bool Inside(int32_t x, int32_t y) const {
        return x >= bounds.left && x < bounds.right && y >= bounds.top && y < bounds.bottom;
    }
    template <class P>
    typename P::Pixel& At(int32_t x, int32_t y) const {
        return reinterpret_cast<typename P::Pixel*>(row0 + ptrdiff_t{y} * stride)[x];
    }
    int32_t& Depth(int32_t x, int32_t y) const { return zBuffer[ptrdiff_t{y} * zPitch + x]; }
};

/// Where the anti-aliased band crosses a column: two samples of half-height w, at three quarters (centre yA) and
/// one quarter (yA - slope / 2) across it; the rows they reach and their coverage in 1/256 of a pixel. Rows between
/// the top and bottom other than the middle one are left out.
struct SPB_BandCoverage {
    int32_t top, bottom, middle;
    int32_t covTop, covBottom, covMiddle;
    bool hasMiddle;

    static SPB_BandCoverage Of(int32_t yA, int32_t w, int32_t slope) {
        auto up = [](int32_t v) {
            return static_cast<int32_t>(((static_cast<uint32_t>(v) + 0x10000u) & ~0xFFFFu) -
                                        static_cast<uint32_t>(v)) >>
                   9;
        };
        auto fr = [](int32_t v) { return (v >> 9) & 0x7F; };
        const int32_t yG = yA - (slope >> 1);
        // The upper of the two samples starts the band, the lower one ends it.
        const bool descends = yA - w > yG - w;
        const int32_t hi = descends ? yG : yA, lo = descends ? yA : yG;
        SPB_BandCoverage c{};
        c.top = (hi - w) >> 16;
        c.bottom = (lo + w) >> 16;
        c.covTop = up(hi - w);
        c.covBottom = fr(lo + w);
        if (c.bottom == c.top + 1) {
            c.covTop += up(lo - w);
            c.covBottom += fr(hi + w);
            c.hasMiddle = false;
        } else {
            c.middle = (c.top + c.bottom) >> 1;
            c.covMiddle = std::min(256, ((hi + w) - (lo - w)) >> 8);
            c.hasMiddle = true;
        }
        return c;
    }
    /// Scales every coverage by an end column's share of it, 0..256.
    void Scale(int32_t share) {
        covTop = (covTop * share) >> 8;
        covBottom = (covBottom * share) >> 8;
        covMiddle = (covMiddle * share) >> 8;
    }
};

/// The anti-aliased band's half-height and its minor coordinate at the first pixel boundary after the start, from
/// a line's differences, slope and start (major s, minor t).
struct SPB_BandSetUp {
    int32_t halfWidth;
    int32_t minorStart;

    static SPB_BandSetUp Of(float dx, float dy, float major, float slope, float s, float t) {
        const float length = std::sqrt(dx * dx + dy * dy);
        const int32_t half = PB_FloatToFixed(65536.0f * length / (2.0f * std::fabs(major)));
        return {std::max(half == INT32_MIN ? INT32_MAX : std::abs(half), 0x8000),
                PB_FloatToFixed(65536.0f * ((std::trunc(s) + 1.0f - s) * slope + t))};
    }
};

/// A value times 2^k in double, truncated: the lines' fixed-point conversions.
inline int32_t PB_LineFixed(double value, double scale) {
    const double v = value * scale;
    if (!(v >= -2147483648.0 && v < 2147483648.0))
        return INT32_MIN;
    return static_cast<int32_t>(v);
}

/// Whether every coordinate given is finite.
template <class... T>
inline bool PB_AllFinite(T... values) {
    return (std::isfinite(values) && ...);
}

/// The largest bucket side whose positions, one past the end included, fit 16.16.
inline constexpr int32_t kPB_LineMaxSide = 32000;

/// What PB_OrderLineEnds found: whether the line is mostly horizontal, and whether it has a length along that axis.
struct SPB_LineMajor {
    bool horizontal;
    bool drawable;
};

/// Orders a line's ends, and the records that go with them, so that its major coordinate grows. `squares` judges
/// the axis by squared differences, else by absolute ones; either way a tie makes the line vertical.
inline SPB_LineMajor PB_OrderLineEnds(float& x0, float& y0, float& z0, float& x1, float& y1, float& z1, bool squares,
                                      CPB_Point3d** a0 = nullptr, CPB_Point3d** a1 = nullptr,
                                      CPB_Point3d** b0 = nullptr, CPB_Point3d** b1 = nullptr) {
    const float dx = x0 - x1, dy = y0 - y1;
    const bool horizontal = squares ? dx * dx > dy * dy : std::fabs(dx) > std::fabs(dy);
    if ((horizontal ? dx : dy) == 0)
        return {horizontal, false};
    if (horizontal ? x0 > x1 : y0 > y1) {
        std::swap(x0, x1);
        std::swap(y0, y1);
        std::swap(z0, z1);
        if (a0 && a1)
            std::swap(*a0, *a1);
        if (b0 && b1)
            std::swap(*b0, *b1);
    }
    return {horizontal, true};
}

/// A line's columns along its major axis (rows, for steep lines): from its first column c0 to one before `last`,
/// of which `from` to `to` - 1 lie inside the target, and the test of a minor coordinate against the target.
template <bool kVertical>
struct SPB_LineRun {
    int32_t c0, last, from, to;
    int32_t minorLo, minorHi;

    static SPB_LineRun Of(const SPB_LineTarget& t, int32_t major0, int32_t major1) {
        const CPB_Rect& r = t.bounds;
        SPB_LineRun run;
        run.c0 = major0 >> 16;
        run.last = (major1 + 0x10000) >> 16;
        run.from = std::max(run.c0, kVertical ? r.top : r.left);
        run.to = std::min(run.last, kVertical ? r.bottom : r.right);
        run.minorLo = kVertical ? r.left : r.top;
        run.minorHi = kVertical ? r.right : r.bottom;
        return run;
    }
    bool Empty() const { return from >= to; }
    bool InRange(int32_t minor) const {
        return static_cast<uint32_t>(minor - minorLo) < static_cast<uint32_t>(minorHi - minorLo);
    }
    static int32_t X(int32_t major, int32_t minor) { return kVertical ? minor : major; }
    static int32_t Y(int32_t major, int32_t minor) { return kVertical ? major : minor; }
    /// 16.16 `start` advanced by `steps` of `step`, wrapping.
    static uint32_t Advance(int32_t start, uint32_t steps, int32_t step) {
        return static_cast<uint32_t>(start) + steps * static_cast<uint32_t>(step);
    }
    /// The shares of the first and last columns that the line covers, 0..256.
    static int32_t FirstShare(int32_t major0) {
        return static_cast<int32_t>(((static_cast<uint32_t>(major0) + 0x10000u) & ~0xFFFFu) -
                                    static_cast<uint32_t>(major0)) >>
               8;
    }
    static int32_t LastShare(int32_t major1) { return (major1 >> 8) & 0xFF; }
};

/// Writes an anti-aliased column's two or three pixels in `color`. With `depthTest` a pixel is blended where its
/// stored depth is at most z, and no callback is made and no depth written; otherwise the callback gets the pixel,
/// or it is blended.
template <class P, bool kVertical>
void PB_DrawBandColumn(const CPB_LineScanner& s, const SPB_LineTarget& t, const SPB_LineRun<kVertical>& run,
                       int32_t column, const SPB_BandCoverage& cov, typename P::Pixel color, bool depthTest,
                       int32_t z) {
    auto draw = [&](int32_t minor, int32_t coverage) {
        if (!run.InRange(minor))
            return;
        const int32_t x = run.X(column, minor), y = run.Y(column, minor);
        if (depthTest ? t.Depth(x, y) > z : s.mPlotProc != nullptr) {
            if (!depthTest)
                s.mPlotProc(x, y, s.mAlphaRamp[coverage], s.mPlotData);
            return;
        }
        auto& p = t.At<P>(x, y);
        p = P::Blend(p, color, P::Weight(s, coverage));
    };
    draw(cov.top, cov.covTop);
    if (cov.hasMiddle && cov.covMiddle != 0)
        draw(cov.middle, cov.covMiddle);
    draw(cov.bottom, cov.covBottom);
}

/// The end of an attribute line's set-up, for the plain and the environment lines alike: the anti-aliased band from
/// the ends' differences, then the loop for the destination's depth and the major axis, with the slope and the
/// start (major s, minor t) and end in 16.16.
template <class Lines>
void PB_RunAttributeLine(Lines& lines, bool horizontal, float dx, float dy, float slope, float s, float t, float end) {
    if (lines.mAntiAlias) {
        const SPB_BandSetUp band = SPB_BandSetUp::Of(dx, dy, horizontal ? dx : dy, slope, s, t);
        lines.mAAHalfWidth = band.halfWidth;
        lines.mAAMinorStart = band.minorStart;
    }
    const int32_t k = PB_LineFixed(slope, 65536), a = PB_LineFixed(s, 65536);
    const int32_t b = PB_LineFixed(t, 65536), e = PB_LineFixed(end, 65536);
    if (lines.mDest->mDepth == 32)
        horizontal ? lines.LowLevelHorizontalLineColor(k, a, b, e) : lines.LowLevelVerticalLineColor(k, a, b, e);
    else if (lines.mDest->mDepth == 16)
        horizontal ? lines.LowLevelHorizontalLineColor16(k, a, b, e) : lines.LowLevelVerticalLineColor16(k, a, b, e);
}
