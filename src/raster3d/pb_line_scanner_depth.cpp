/*
 * Draws depth-tested lines in one colour, and lines that carry a colour or texture coordinates
 * along them with an optional depth test. The float entry points clip the segment, order its ends
 * along the major axis, convert to fixed point and pick a stepping loop by pixel depth and axis.
 * Plain depth lines pass everything as arguments; attribute lines leave depth, values and steps in
 * the scanner's members, which AttributeLine copies before walking the columns. An attribute loop
 * therefore needs its set-up just before it, and RestoreTexture afterwards because SelectMIP
 * changes the texture and masks.
 */
#include <algorithm>
#include <cmath>

#include "raster3d/pb_line_pixels.h"
#include "raster3d/pb_line_scanner.h"
#include "raster3d/pb_span_template.h"

// The depth-tested lines and the lines that interpolate a colour or texture coordinates.

namespace {

// A depth of 1.0 becomes 2^27, so a signed 32-bit depth spans -16 up to just below 16.
constexpr double kDepthScale = 134217728.0;  // 2^27
// A value of 1.0 becomes 2^25, which shifted right by 17 is 256; the highest channel value kept,
// 0x1FFFFFF, gives 255.
constexpr double kValueScale = 33554432.0;   // 2^25

}  // namespace

namespace {

/// Steps a clipped depth-tested line: the reciprocal of its major difference from the table, or divided when
/// `exact`.
void DepthTestedLine(CPB_LineScanner& s, float x0, float y0, float z0, float x1, float y1, float z1, bool exact) {
    const SPB_LineMajor m = PB_OrderLineEnds(x0, y0, z0, x1, y1, z1, false);
    if (!m.drawable)
        return;
    const float d = m.horizontal ? x1 - x0 : y1 - y0;
    // The table divides by the middle of a bin: a difference just above 10 counts as 10.03125, so
    // a diagonal that long ends about 0.03 pixel short. Exact division avoids that error.
    const double r = exact ? 1.0 / double(d) : double(CPB_LineScanner::Reciprocal(d));
    const double slope = double(m.horizontal ? y1 - y0 : x1 - x0) * r, dz = double(z1 - z0) * r;
    // The values are now named by role: minor step, major start, minor start, major end. With
    // exact division, (2, 3) to (6, 5) gives k = 32768, a = 131072, b = 196608 and e = 393216.
    const int32_t k = PB_LineFixed(slope, 65536), a = PB_LineFixed(m.horizontal ? x0 : y0, 65536);
    const int32_t b = PB_LineFixed(m.horizontal ? y0 : x0, 65536), e = PB_LineFixed(m.horizontal ? x1 : y1, 65536);
    const int32_t zs = PB_LineFixed(dz, kDepthScale), z = PB_LineFixed(z0, kDepthScale);
    if (s.mDest->mDepth == 32)
        m.horizontal ? s.LowLevelHorizontalLine(k, a, b, e, zs, z) : s.LowLevelVerticalLine(k, a, b, e, zs, z);
    else if (s.mDest->mDepth == 16)
        m.horizontal ? s.LowLevelHorizontalLine16(k, a, b, e, zs, z) : s.LowLevelVerticalLine16(k, a, b, e, zs, z);
}

}  // namespace

// Clips only when an end is near or past an edge, and accepts the table's small slope error in
// return for speed.
void CPB_LineScanner::RealLineTo(const CPB_Point3d& p0, const CPB_Point3d& p1) {
    if (!mZBuffer) {
        RealLineTo(p0.x, p0.y, p1.x, p1.y);
        return;
    }
    if (mPickMode) {
        PickClipRealLine(p0.x, p0.y, p0.z, p1.x, p1.y, p1.z);
        return;
    }
    float x0 = p0.x, y0 = p0.y, z0 = p0.z, x1 = p1.x, y1 = p1.y, z1 = p1.z;
    if (!PB_AllFinite(x0, y0, z0, x1, y1, z1) || !mDest)
        return;
    const CPB_Rect r = ClipBounds();
    // In a bucket 100 wide the last x accepted unclipped is 98, so the second pixel of a steep
    // line's pair, at 99, still lies in the row.
    const float right = std::min(float(mDest->mWidth - 2), float(r.right));
    const float bottom = std::min(float(mDest->mHeight - 2), float(r.bottom));
    auto acceptX = [&](float x) { return x >= 1.0f && x >= float(r.left) && x <= right; };
    auto acceptY = [&](float y) { return y >= 1.0f && y >= float(r.top) && y <= bottom; };
    // Lines well inside need no clipping; the loops still keep every pixel inside.
    if (!(acceptX(x0) && acceptX(x1) && acceptY(y0) && acceptY(y1)) && !ClipRealLine(x0, y0, z0, x1, y1, z1))
        return;
    DepthTestedLine(*this, x0, y0, z0, x1, y1, z1, false);
}

// Needs no pick branch of its own once there is a depth buffer: in pick mode the clipper reports
// the segment and answers false, which also ends the drawing here.
void CPB_LineScanner::RealLineTo(float x0, float y0, float z0, float x1, float y1, float z1) {
    if (!mZBuffer) {
        RealLineTo(x0, y0, x1, y1);
        return;
    }
    if (ClipRealLine(x0, y0, z0, x1, y1, z1) && mDest)
        DepthTestedLine(*this, x0, y0, z0, x1, y1, z1, true);
}

namespace {

/// A depth-tested line's steps: one pixel a column, or Wu's pair of a pixel and the one below (beside, for steep
/// lines); a pixel is drawn where the stored depth is at most the line's.
template <class P, bool kVertical>
void DepthLine(CPB_LineScanner& s, int32_t slope, int32_t major0, int32_t minor0, int32_t major1, int32_t dz,
               int32_t z0) {
    const SPB_LineTarget t = SPB_LineTarget::Of(s);
    if (!t.row0 || !t.zBuffer)
        return;
    const auto color = P::FromWord(s.mColor);
    // Offset and bias go in once, before the first step. The sums are unsigned so that they wrap
    // instead of overflowing a signed integer; the depth test converts back to signed.
    uint32_t z = static_cast<uint32_t>(z0) + static_cast<uint32_t>(s.mZOffset) + P::kZBias;
    uint32_t y = static_cast<uint32_t>(minor0);
    const int32_t c0 = major0 >> 16;
    // weight < 0: written unblended.
    auto draw = [&](int32_t major, int32_t minor, int weight) {
        const int32_t x = kVertical ? minor : major, row = kVertical ? major : minor;
        // Has to come before the depth is read, since Depth and At address memory from these
        // coordinates.
        if (!t.Inside(x, row))
            return;
        int32_t& stored = t.Depth(x, row);
        // Larger depths win and a tie passes, so a line at exactly the stored depth is still
        // drawn.
        if (stored > static_cast<int32_t>(z))
            return;
        auto& p = t.At<P>(x, row);
        p = weight < 0 ? color : P::Blend(p, color, static_cast<uint8_t>(weight));
        if (s.mZWrite)
            stored = static_cast<int32_t>(z);
    };
    auto step = [&] {
        y += static_cast<uint32_t>(slope);
        z += static_cast<uint32_t>(dz);
    };
    if (!s.mAntiAlias) {
        // From 2.5 to 5.25 the difference is 2.75, which gives 2 + 1 = 3 columns: 2, 3 and 4. A
        // negative difference gives no columns.
        const int32_t count = ((major1 - major0) >> 16) + 1;
        for (int32_t j = 0; j < count; ++j, step())
            draw(c0 + j, static_cast<int32_t>(y) >> 16, -1);
        return;
    }
    // Coverage of a pixel pair, 0..256 in 32 bits and 0..32 in 16, looked up in the matching table.
    constexpr int kShift = P::kDepth == 32 ? 20 : 23;
    // The 32-bit table is indexed 0..256 and the 16-bit one 0..32. Its entries are unsigned bytes,
    // so a weight from here can't be taken for the negative "unblended" mark.
    auto table = [&](uint32_t coverage) { return P::kDepth == 32 ? s.mAlphaRamp[coverage] : s.mAlphaRamp5[coverage]; };
    auto pair = [&](int32_t column, uint32_t upper, uint32_t lower) {
        const int32_t row = static_cast<int32_t>(y) >> 16;
        draw(column, row, table(upper));
        draw(column, row + 1, table(lower));
    };
    // Distance from the start to the next whole column: 2.25 gives 0.75 (0xC000), and a start
    // exactly on a column gives a full 0x10000.
    const uint32_t gap = ((static_cast<uint32_t>(major0) + 0x10000u) & ~0xFFFFu) - static_cast<uint32_t>(major0);
    uint32_t fy = y & 0xFFFF;
    // Both factors lose two bits so that their product fits in 32 bits: 1.0 times 1.0 is 2^28, and
    // >> 20 makes it 256. A gap of 0.75 with the line halfway between two rows gives 96 to each
    // pixel.
    pair(c0, ((gap >> 2) * ((0x10000 - fy) >> 2)) >> kShift, ((gap >> 2) * (fy >> 2)) >> kShift);
    step();
    // The columns between the two partly covered ends. For c0 = 2 and an end at 6.5 it is 3:
    // columns 3, 4 and 5, leaving 6 for the last pair.
    const int32_t middle = std::max((major1 >> 16) - (c0 + 1), 0);
    // The count runs down, so the dash pattern is anchored to the far end of the line, and the two
    // end columns are outside its reach. A skipped column still passes through step(), which keeps
    // y and z in place.
    for (int32_t n = middle; n >= 1; --n, step()) {
        const int32_t column = c0 + 1 + (middle - n);
        if (s.mStippleMask & static_cast<uint32_t>(n))
            continue;
        if constexpr (P::kDepth == 32) {
            // The row's fraction in 8 bits splits the column between two pixels whose indices add
            // up to 255; a quarter of the way down gives 191 and 64.
            const uint32_t f = (y >> 8) & 0xFF;
            pair(column, 255 - f, f);
        } else {
            const uint32_t f = (y >> 11) & 31;
            pair(column, 31 - f, f);
        }
    }
    // The last column is covered only up to the end's fraction: an end at 6.5 halves both weights.
    const uint32_t e = static_cast<uint32_t>(major1) & 0xFFFF;
    fy = y & 0xFFFF;
    pair(c0 + 1 + middle, (((0x10000 - fy) >> 2) * (e >> 2)) >> kShift, ((e >> 2) * (fy >> 2)) >> kShift);
}

}  // namespace

// These four fix the pixel format and axis at compile time. The vertical ones pass y as the major
// coordinate, and DepthLine turns the pair back into x and row when it draws.
void CPB_LineScanner::LowLevelHorizontalLine(int32_t slope, int32_t x0, int32_t y0, int32_t x1, int32_t dz,
                                             int32_t z0) {
    DepthLine<SPB_LinePixel32, false>(*this, slope, x0, y0, x1, dz, z0);
}
void CPB_LineScanner::LowLevelVerticalLine(int32_t slope, int32_t y0, int32_t x0, int32_t y1, int32_t dz, int32_t z0) {
    DepthLine<SPB_LinePixel32, true>(*this, slope, y0, x0, y1, dz, z0);
}
void CPB_LineScanner::LowLevelHorizontalLine16(int32_t slope, int32_t x0, int32_t y0, int32_t x1, int32_t dz,
                                               int32_t z0) {
    DepthLine<SPB_LinePixel16, false>(*this, slope, x0, y0, x1, dz, z0);
}
void CPB_LineScanner::LowLevelVerticalLine16(int32_t slope, int32_t y0, int32_t x0, int32_t y1, int32_t dz,
                                             int32_t z0) {
    DepthLine<SPB_LinePixel16, true>(*this, slope, y0, x0, y1, dz, z0);
}

// Attribute lines.

void CPB_LineScanner::RealLineTo(const CPB_Point3d& p0, const CPB_Point3d& a0, const CPB_Point3d& p1,
                                 const CPB_Point3d& a1) {
    // The clipper moves the attributes along with the ends, so it works on copies and the caller's
    // records stay as they were. The pointers follow any swap of the ends, so pa0 belongs to the
    // start of the line.
    CPB_Point3d r0 = a0, r1 = a1;
    CPB_Point3d *pa0 = &r0, *pa1 = &r1;
    float x0 = p0.x, y0 = p0.y, z0 = p0.z, x1 = p1.x, y1 = p1.y, z1 = p1.z;
    gClipOutsideHack = 1;
    if (!ClipRealLine(x0, y0, z0, x1, y1, z1, &pa0, &pa1, nullptr, nullptr) || !mDest)
        return;
    const bool textured = mCurTexture && mCurTexture->mDepth == 32;
    const SPB_LineMajor m = PB_OrderLineEnds(x0, y0, z0, x1, y1, z1, true, &pa0, &pa1);
    if (!m.drawable)
        return;
    const double v = 1.0 / (m.horizontal ? double(x1) - x0 : double(y1) - y0);
    const float slope = m.horizontal ? (y1 - y0) / (x1 - x0) : (x1 - x0) / (y1 - y0);
    // Only the offset is added here; AttributeLine adds the pixel format's bias.
    mZ = PB_WrapAdd(PB_LineFixed(z0, kDepthScale), mZOffset);
    mDz = PB_LineFixed((double(z1) - z0) * v, kDepthScale);
    const CPB_Point3d &c0 = *pa0, &c1 = *pa1;
    if (textured) {
        // With a unit of 1/256, a coordinate of 1.0 on a texture 64 wide becomes 0.25 * 2^25, and
        // >> 17 gives 64 texels: one full width.
        const double w = mCurTexture->mWidth * double(mTexUnitU), h = mCurTexture->mHeight * double(mTexUnitV);
        mVal0 = PB_LineFixed((mTexOffsetU + double(c0.x)) * w, kValueScale);
        mVal1 = PB_LineFixed((mTexOffsetV + double(c0.y)) * h, kValueScale);
        mStep0 = PB_LineFixed((double(c1.x) - c0.x) * v * w, kValueScale);
        mStep1 = PB_LineFixed((double(c1.y) - c0.y) * v * h, kValueScale);
        // Has to follow the steps above, because the level is chosen from them and they are then
        // scaled to it.
        if (mMipMap)
            SelectMIP(mMipMap, this, slope);
    } else {
        // Full intensity would be 0x2000000, one past eight bits after the shift, so it is cut to
        // 0x1FFFFFF. Steps stay signed and uncut: 0 to 1 over four columns adds 2^23, or 64
        // levels, a column.
        auto start = [](float c) { return std::clamp(PB_LineFixed(c * kValueScale + 0.5, 1), 0, 0x1FFFFFF); };
        auto step = [v](float c0, float c1) { return PB_LineFixed((double(c1) - c0) * v * kValueScale + 0.5, 1); };
        mVal0 = start(c0.x);
        mVal1 = start(c0.y);
        mVal2 = start(c0.z);
        mStep0 = step(c0.x, c1.x);
        mStep1 = step(c0.y, c1.y);
        mStep2 = step(c0.z, c1.z);
    }
    PB_RunAttributeLine(*this, m.horizontal, x0 - x1, y0 - y1, slope, m.horizontal ? x0 : y0, m.horizontal ? y0 : x0,
                        m.horizontal ? x1 : y1);
    RestoreTexture();
}

namespace {

/// An attribute line's steps: the colour of a column is the texel at its coordinates, or the interpolated colour
/// (dithered into 16-bit pixels).
template <class P, bool kVertical>
void AttributeLine(CPB_LineScanner& s, int32_t slope, int32_t major0, int32_t minor0, int32_t major1) {
    const SPB_LineTarget t = SPB_LineTarget::Of(s);
    const SPB_LineRun<kVertical> run = SPB_LineRun<kVertical>::Of(t, major0, major1);
    if (!t.row0 || run.Empty())
        return;
    // Without a 32-bit texture the three values are colour channels. With one, the third value is
    // left from earlier use and is not read.
    const CPB_PixelBucket* texture = s.mCurTexture && s.mCurTexture->mDepth == 32 ? s.mCurTexture : nullptr;
    // The accumulators at column `from`.
    const uint32_t skipped = static_cast<uint32_t>(run.from - run.c0);
    // Jumps each accumulator over the columns before `from`, so the first drawn column has the
    // depth and colour it would have had if the line had been walked from c0.
    uint32_t y = run.Advance(minor0, skipped, slope);
    uint32_t z = run.Advance(s.mZ, skipped, s.mDz) + P::kZBias;
    uint32_t v0 = run.Advance(s.mVal0, skipped, s.mStep0);
    uint32_t v1 = run.Advance(s.mVal1, skipped, s.mStep1);
    uint32_t v2 = run.Advance(s.mVal2, skipped, s.mStep2);
    auto colorAt = [&](int32_t x, int32_t row) -> typename P::Pixel {
        if (texture) {
            // Unsigned shifting and masking make the texture repeat, below zero too: one texel
            // left of 0 is 0xFFFE0000, which gives 0x7FFF, and a mask of 63 turns that into 63.
            const uint32_t u = (v0 >> 17) & s.mMaskU, v = (v1 >> 17) & s.mMaskV;
            const auto* texels = reinterpret_cast<const uint32_t*>(texture->mRow0 + ptrdiff_t(v) * texture->mRowStride);
            return P::FromWord(texels[u]);
        }
        auto channel = [](uint32_t acc) { return static_cast<uint32_t>(static_cast<int32_t>(acc) >> 17); };
        if constexpr (P::kDepth == 32) {
            (void)x;
            (void)row;
            return channel(v0) << 16 | channel(v1) << 8 | channel(v2);
        } else {
            // Dithered to five bits, saturated so that a channel near full never spills into the next field.
            const int64_t d = gDitherMatrix[row & 3][x & 3];
            // The sum is 64-bit so that adding the dither value can't overflow. An accumulator of
            // 0x1FFFFFF plus 1 would give level 32, which is cut to 31.
            auto level = [d](uint32_t acc) {
                return static_cast<uint32_t>(
                    std::clamp<int64_t>((int64_t{static_cast<int32_t>(acc)} + d) >> 20, 0, 31));
            };
            return SPB_Layout16::Current().Pack(level(v0), level(v1), level(v2));
        }
    };
    for (int32_t c = run.from; c < run.to; ++c) {
        // Counted from c0 rather than `from`, so skipped columns don't shift the dashes. A mask of
        // 4 draws four columns and leaves out the next four.
        if (!(s.mStippleMask & static_cast<uint32_t>(c - run.c0))) {
            if (!s.mAntiAlias) {
                const int32_t m = static_cast<int32_t>(y) >> 16;
                const int32_t x = run.X(c, m), row = run.Y(c, m);
                // The range test comes first so that the depth buffer is read only inside the
                // bucket; without a depth buffer, being in range is enough.
                if (run.InRange(m) && (!t.zBuffer || t.Depth(x, row) <= static_cast<int32_t>(z))) {
                    if (s.mPlotProc)
                        s.mPlotProc(x, row, s.mAlphaRamp[255], s.mPlotData);
                    else
                        t.At<P>(x, row) = colorAt(x, row);
                    if (t.zBuffer && s.mZWrite)
                        t.Depth(x, row) = static_cast<int32_t>(z);
                }
            } else {
                // Computed afresh from the line's start for this column, not taken from y, which
                // serves the branch without anti-aliasing.
                const int32_t yA = static_cast<int32_t>(
                    run.Advance(s.mAAMinorStart - (slope >> 2), static_cast<uint32_t>(c - run.c0), slope));
                SPB_BandCoverage cov = SPB_BandCoverage::Of(yA, s.mAAHalfWidth, slope);
                // A line that begins and ends in one column gets both shares, one after the other.
                if (c == run.c0)
                    cov.Scale(run.FirstShare(major0));
                if (c == run.last - 1) {
                    cov.Scale(run.LastShare(major1));
                    // Rounded steps can carry a channel slightly past its range by the last
                    // column, where a negative value would spread into its neighbours' bits when
                    // packed. Texture coordinates are left alone because they are masked.
                    if (!texture)
                        for (uint32_t* acc : {&v0, &v1, &v2})
                            *acc = static_cast<uint32_t>(std::clamp(static_cast<int32_t>(*acc), 0, 0x1FFFFFF));
                }
                // One colour a column, dithered at the middle row, or the lower of two.
                const int32_t m = cov.hasMiddle ? cov.middle : cov.bottom;
                PB_DrawBandColumn<P>(s, t, run, c, cov, colorAt(run.X(c, m), run.Y(c, m)), t.zBuffer != nullptr,
                                     static_cast<int32_t>(z));
            }
        }
        // Runs for stippled and rejected columns too; otherwise depth and colour would lag behind
        // after each gap.
        y += static_cast<uint32_t>(slope);
        z += static_cast<uint32_t>(s.mDz);
        v0 += static_cast<uint32_t>(s.mStep0);
        v1 += static_cast<uint32_t>(s.mStep1);
        v2 += static_cast<uint32_t>(s.mStep2);
    }
}

}  // namespace

// These four read mZ, the mVal members and their steps as well as their arguments, so they draw
// correctly only right after a set-up such as the attribute RealLineTo.
void CPB_LineScanner::LowLevelHorizontalLineColor(int32_t slope, int32_t x0, int32_t y0, int32_t x1) {
    AttributeLine<SPB_LinePixel32, false>(*this, slope, x0, y0, x1);
}
void CPB_LineScanner::LowLevelVerticalLineColor(int32_t slope, int32_t y0, int32_t x0, int32_t y1) {
    AttributeLine<SPB_LinePixel32, true>(*this, slope, y0, x0, y1);
}
void CPB_LineScanner::LowLevelHorizontalLineColor16(int32_t slope, int32_t x0, int32_t y0, int32_t x1) {
    AttributeLine<SPB_LinePixel16, false>(*this, slope, x0, y0, x1);
}
void CPB_LineScanner::LowLevelVerticalLineColor16(int32_t slope, int32_t y0, int32_t x0, int32_t y1) {
    AttributeLine<SPB_LinePixel16, true>(*this, slope, y0, x0, y1);
}
