/*
 * Draws plain lines and large points into 16- or 32-bit pixels, or reports them to a callback in
 * pick mode. A plain line is clipped in floating point, ordered along its major axis, converted to
 * 16.16 and handed to one templated loop that serves both depths and both axes. The alpha setters
 * fill two weight tables which that loop indexes by coverage, so they must have run before it.
 * Clipping, picking and point drawing take their limits from ClipBounds, and the clippers write
 * their results back through the caller's variables. SelectMIP replaces the scanner's current
 * texture until RestoreTexture puts the saved one back.
 */
#include "raster3d/pb_line_scanner.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "raster3d/pb_line_pixels.h"
#include "raster3d/pb_mip_map.h"

// One-shot and per thread: DepthClipBox reads it and clears it, and ClipWithDepth clears it on its
// early exits too, so a setting cannot leak into a later line.
thread_local uint8_t gClipOutsideHack = 0;

namespace {

// Entry i is the reciprocal of the middle of a sixteenth-wide step, (i - 1023.5) / 16. The half
// keeps the divisor off zero for every i.
constexpr std::array<float, 2048> DivTable() {
    std::array<float, 2048> table{};
    for (int i = 0; i < 2048; ++i)
        table[size_t(i)] = 16.0f / (static_cast<float>(i) - 1023.5f);
    return table;
}

bool IsPowerOfTwo(int32_t v) {
    return v > 0 && (v & (v - 1)) == 0;
}

}  // namespace

constinit const std::array<float, 2048> gDivTable = DivTable();

float CPB_LineScanner::Reciprocal(float d) {
    // Written as a negated comparison so that a NaN also takes the plain division and never
    // reaches the table index.
    if (!(std::fabs(d) < 64.0f))
        return 1.0f / d;
    // d + 192 lies in [128, 256): its top eleven mantissa bits count sixteenths of d + 64.
    const uint32_t bits = std::bit_cast<uint32_t>(d + 192.0f);
    // For d = 2 the sum is 194, the index (194 - 128) * 16 = 1056 and the result 16 / 32.5, about
    // 0.492 instead of 0.5. A d of 0 gives index 1024 and the finite value 32.
    return gDivTable[(bits >> 12) & 0x7FF];
}

// SetAlpha returns early when its argument equals mAlpha, so the tables get built here only while
// that member's initial value differs from 256.
CPB_LineScanner::CPB_LineScanner() {
    SetAlpha(256u);
}

// The units are derived values: call this after changing mTexScaleU or mTexScaleV, or they keep
// the old scale.
void CPB_LineScanner::UpdateTextureScale() {
    mTexUnitU = mTexScaleU / 256.0f;
    mTexUnitV = mTexScaleV / 256.0f;
}

// The word stays 0x00RRGGBB whatever the destination; the drawing code packs it for the depth in
// use.
void CPB_LineScanner::SetColor(unsigned color) {
    mColor = color;
}

void CPB_LineScanner::SetColor(const CPB_Point3d* color) {
    if (!color)
        return;
    // Scales a channel by 256 and clamps: 0.5 gives 128, 1.0 gives 256 and so 255, and negative
    // values give 0. The clamp keeps a channel from spilling into its neighbour's bits.
    auto channel = [](float c) {
        const int32_t v = PB_FloatToFixed(c * 65536.0f) >> 8;
        return static_cast<uint32_t>(std::clamp(v, 0, 255));
    };
    mColor = channel(color->x) << 16 | channel(color->y) << 8 | channel(color->z);
}

void CPB_LineScanner::SetAlpha(unsigned alpha) {
    if (alpha == mAlpha)
        return;
    // Both tables scale a coverage by this alpha: at 128, a coverage of 64 gets weight 32. At 256
    // the table is the identity, up to its last entry.
    const uint32_t a = std::min(alpha, 256u);
    mAlphaRamp[0] = 0;
    for (uint32_t i = 1; i < 256; ++i)
        mAlphaRamp[i] = static_cast<uint8_t>((i * a) >> 8);
    // Full coverage has its own entry, index 256, capped because 256 does not fit a byte.
    mAlphaRamp[256] = static_cast<uint8_t>(std::min(a, 255u));
    mAlphaRamp5[0] = 0;
    for (uint32_t i = 1; i < 32; ++i)
        mAlphaRamp5[i] = static_cast<uint8_t>((i * (a >> 3)) >> 5);
    // Index 32 is full coverage shifted down by 3; its weight is capped at 31, the largest
    // five-bit value.
    mAlphaRamp5[32] = static_cast<uint8_t>(a >= 248 ? 31 : a >> 3);
    mAlpha = a;
}

// Takes the alpha per coverage from a table that must hold 256 entries. The result is still
// multiplied by the coverage, so an entry of 128 at index 128 gives 64, not 128.
void CPB_LineScanner::SetAlpha(const uint8_t* p) {
    if (!p)
        return;
    mAlphaRamp[0] = mAlphaRamp5[0] = 0;
    for (uint32_t i = 1; i < 256; ++i)
        mAlphaRamp[i] = static_cast<uint8_t>((i * p[i]) >> 8);
    for (uint32_t i = 1; i < 32; ++i)
        mAlphaRamp5[i] = static_cast<uint8_t>(((p[8 * i] >> 3) * i) >> 5);
    mAlphaRamp[256] = p[255];
    mAlphaRamp5[32] = static_cast<uint8_t>(p[255] >> 3);
    // The table's last entry stands for the overall alpha, which the lines without anti-aliasing
    // use to choose between overwriting and blending.
    mAlpha = p[255];
}

// Keeps the pointer, not a copy, so the bucket must outlive its use here. An unusable bucket
// clears the slot, and a kind other than 0 or 2 changes nothing.
void CPB_LineScanner::SetTexture(const CPB_PixelBucket* b, unsigned kind) {
    const bool usable = b && b->mValid && b->mRow0 && IsPowerOfTwo(b->mWidth) && IsPowerOfTwo(b->mHeight);
    if (kind == 2) {
        mEnvMap = usable ? b : nullptr;
    } else if (kind == 0) {
        // Sizes are powers of two, so size - 1 serves as a wrap mask: a width of 256 gives 255.
        // The saved copies let RestoreTexture undo a mip choice.
        mCurTexture = mSavedTexture = usable ? b : nullptr;
        mMaskU = mSavedMaskU = usable ? static_cast<uint32_t>(b->mWidth - 1) : 0;
        mMaskV = mSavedMaskV = usable ? static_cast<uint32_t>(b->mHeight - 1) : 0;
    }
}

// Brings back the texture and masks only; the coordinates and steps that SelectMIP shifted stay
// shifted.
void CPB_LineScanner::RestoreTexture() {
    mCurTexture = mSavedTexture;
    mMaskU = mSavedMaskU;
    mMaskV = mSavedMaskV;
}

CPB_Rect CPB_LineScanner::ClipBounds() const {
    // The size limit keeps positions within 16.16: 32000 * 65536 is 2097152000, just under 2^31.
    if (!mDest || !mDest->mValid || mDest->mWidth > kPB_LineMaxSide || mDest->mHeight > kPB_LineMaxSide)
        return {};
    CPB_Rect r{std::max(mClipRect.left, 0), std::max(mClipRect.top, 0), std::min(mClipRect.right, mDest->mWidth),
               std::min(mClipRect.bottom, mDest->mHeight)};
    // A crossed or empty intersection becomes the one empty rectangle, which callers detect by
    // right <= left.
    if (r.left >= r.right || r.top >= r.bottom)
        return {};
    return r;
}

// Clipping.

namespace {

/// One end of a segment being clipped, with the records that follow it.
struct SEnd {
    // Pointers into the caller's variables: clipping moves the caller's own end.
    float* x;
    float* y;
    float* z;
    // Doubly indirect so that swapping the ends exchanges the record pointers and leaves the
    // records in place. Null means there is no record to carry along.
    CPB_Point3d** a;
    CPB_Point3d** b;
};

// Edges are inclusive: a point exactly on one counts as inside.
struct SBox {
    float left, top, right, bottom;
};

// Bits 1 and 2 mean right and left, 4 and 8 above and below. A NaN fails every comparison and
// would pass as inside, hence the finite checks before clipping.
int Outcode(float x, float y, const SBox& box) {
    int code = x > box.right ? 1 : x < box.left ? 2 : 0;
    code |= y > box.bottom ? 8 : y < box.top ? 4 : 0;
    return code;
}

void Interpolate(float& v0, float v1, float t) {
    v0 += (v1 - v0) * t;
}

// Writes into the record the first pointer refers to, so a record shared with other lines would
// change for them as well.
void InterpolateRecord(CPB_Point3d** r0, CPB_Point3d** r1, float t) {
    if (!r0 || !r1 || !*r0 || !*r1)
        return;
    Interpolate((*r0)->x, (*r1)->x, t);
    Interpolate((*r0)->y, (*r1)->y, t);
    Interpolate((*r0)->z, (*r1)->z, t);
}

/// Cohen-Sutherland in at most eight passes; the records of both ends follow the moved end, and the ends (and
/// their record pointers) swap whenever the first one is inside.
bool ClipSegment(SEnd e0, SEnd e1, const SBox& box) {
    int c0 = Outcode(*e0.x, *e0.y, box), c1 = Outcode(*e1.x, *e1.y, box);
    for (int pass = 0; pass < 8; ++pass) {
        if (c0 == 0 && c1 == 0)
            return true;
        // Both ends lie beyond the same edge, so no part of the segment can cross the box.
        if (c0 & c1)
            return false;
        // Only the first end is ever moved, so the outside one is brought there. The ends can
        // therefore return exchanged, and callers must order them afterwards.
        if (c0 == 0) {
            std::swap(*e0.x, *e1.x);
            std::swap(*e0.y, *e1.y);
            if (e0.z && e1.z)
                std::swap(*e0.z, *e1.z);
            if (e0.a && e1.a)
                std::swap(*e0.a, *e1.a);
            if (e0.b && e1.b)
                std::swap(*e0.b, *e1.b);
            std::swap(c0, c1);
        }
        // Left and right are settled before top and bottom; a corner case needs another pass for
        // the second edge.
        const bool vertical = c0 & 3;
        const float edge = (c0 & 2) ? box.left : (c0 & 1) ? box.right : (c0 & 8) ? box.bottom : box.top;
        float& along = vertical ? *e0.x : *e0.y;
        const float alongEnd = vertical ? *e1.x : *e1.y;
        if (along != alongEnd) {
            // From (-10, 0) to (30, 40) with the left edge at 0, t is 10 / 40 = 0.25 and y becomes
            // 10.
            const float t = (edge - along) / (alongEnd - along);
            Interpolate(vertical ? *e0.y : *e0.x, vertical ? *e1.y : *e1.x, t);
            if (e0.z && e1.z)
                Interpolate(*e0.z, *e1.z, t);
            InterpolateRecord(e0.a, e1.a, t);
            InterpolateRecord(e0.b, e1.b, t);
        }
        // Assigned exactly, not interpolated, so that rounding cannot leave the end just outside
        // the edge. It comes last because t was computed from the old value.
        along = edge;
        c0 = Outcode(*e0.x, *e0.y, box);
    }
    return c0 == 0 && c1 == 0;
}

}  // namespace

bool CPB_LineScanner::ClipRealLine(float& x0, float& y0, float& x1, float& y1) {
    // In pick mode the line is reported and false returned, so the caller draws nothing.
    if (mPickMode) {
        PickClipRealLine(x0, y0, 0, x1, y1, 0);
        return false;
    }
    if (!PB_AllFinite(x0, y0, x1, y1))
        return false;
    const CPB_Rect r = ClipBounds();
    if (r.right <= r.left)
        return false;
    const SBox box{float(r.left), float(r.top), float(r.right), float(r.bottom)};
    return ClipSegment({&x0, &y0, nullptr, nullptr, nullptr}, {&x1, &y1, nullptr, nullptr, nullptr}, box);
}

namespace {

/// The depth clippers' box: the clip rectangle (one pixel inside for the depth-tested line), kept off the bucket's
/// border unless the attribute lines asked otherwise.
SBox DepthClipBox(const CPB_Rect& r, const CPB_PixelBucket& dest, float inset) {
    SBox box{float(r.left) + inset, float(r.top) + inset, float(r.right) - inset, float(r.bottom) - inset};
    // In a bucket 100 wide with a full clip rectangle, x is held to 1..98 whichever inset is used.
    // With the flag set, only the inset applies.
    if (!gClipOutsideHack) {
        box.left = std::max(box.left, 1.0f);
        box.top = std::max(box.top, 1.0f);
        box.right = std::min(box.right, float(dest.mWidth - 2));
        box.bottom = std::min(box.bottom, float(dest.mHeight - 2));
    }
    gClipOutsideHack = 0;
    return box;
}

/// Both depth clippers: the depth-tested line's box lies one pixel inside the clip rectangle, the attribute lines'
/// on it.
bool ClipWithDepth(CPB_LineScanner& s, float inset, float& x0, float& y0, float& z0, float& x1, float& y1, float& z1,
                   CPB_Point3d** a0, CPB_Point3d** a1, CPB_Point3d** b0, CPB_Point3d** b1) {
    if (s.mPickMode) {
        gClipOutsideHack = 0;
        s.PickClipRealLine(x0, y0, z0, x1, y1, z1);
        return false;
    }
    const CPB_Rect r = s.ClipBounds();
    if (r.right <= r.left || !PB_AllFinite(x0, y0, z0, x1, y1, z1)) {
        gClipOutsideHack = 0;
        return false;
    }
    // A pair of records is carried only if both ends have one; otherwise the whole pair is
    // dropped.
    const bool records = a0 && a1 && *a0 && *a1, second = b0 && b1 && *b0 && *b1;
    const SBox box = DepthClipBox(r, *s.mDest, inset);
    return ClipSegment({&x0, &y0, &z0, records ? a0 : nullptr, second ? b0 : nullptr},
                       {&x1, &y1, &z1, records ? a1 : nullptr, second ? b1 : nullptr}, box);
}

}  // namespace

bool CPB_LineScanner::ClipRealLine(float& x0, float& y0, float& z0, float& x1, float& y1, float& z1) {
    return ClipWithDepth(*this, 1.0f, x0, y0, z0, x1, y1, z1, nullptr, nullptr, nullptr, nullptr);
}

bool CPB_LineScanner::ClipRealLine(float& x0, float& y0, float& z0, float& x1, float& y1, float& z1, CPB_Point3d** a0,
                                   CPB_Point3d** a1, CPB_Point3d** b0, CPB_Point3d** b1) {
    return ClipWithDepth(*this, 0.0f, x0, y0, z0, x1, y1, z1, a0, a1, b0, b1);
}

// Picking.

void CPB_LineScanner::PickClipRealPoint(float x, float y, float z) {
    if (!mPickProc || !PB_AllFinite(x, y, z))
        return;
    const CPB_Rect r = ClipBounds();
    // The point is widened by one on both sides and compared strictly: with a clip from 10 to 20,
    // whole columns 10 to 20 pass, the right edge included.
    if (r.left < PB_FloatToFixed(x + 1) && PB_FloatToFixed(x - 1) < r.right && r.top < PB_FloatToFixed(y + 1) &&
        PB_FloatToFixed(y - 1) < r.bottom)
        mPickProc(PB_WrapAdd(PB_LineFixed(z, 134217728.0), mZOffset), mPickID, PB_FloatToFixed(x), PB_FloatToFixed(y),
                  mPickData);
}

void CPB_LineScanner::PickClipRealLine(float x0, float y0, float z0, float x1, float y1, float z1) {
    if (!mPickProc || !PB_AllFinite(x0, y0, z0, x1, y1, z1))
        return;
    const CPB_Rect r = ClipBounds();
    if (r.right <= r.left)
        return;
    const SBox box{float(r.left), float(r.top), float(r.right), float(r.bottom)};
    if (!ClipSegment({&x0, &y0, &z0, nullptr, nullptr}, {&x1, &y1, &z1, nullptr, nullptr}, box))
        return;
    // Clipping may have exchanged the ends, so a line that starts inside and leaves the box
    // reports the point where it leaves. One wholly inside reports its first end.
    mPickProc(PB_WrapAdd(PB_LineFixed(z0, 134217728.0), mZOffset), mPickID, PB_FloatToFixed(x0), PB_FloatToFixed(y0),
              mPickData);
}

// Large points.

namespace {

// Writes a 3 by 3 core and four arms two pixels out without a bounds check, so the caller must
// have left that margin. Neither part uses the alpha tables.
template <class P>
void DrawPoint(CPB_LineScanner& s, const SPB_LineTarget& t, int32_t xi, int32_t yi) {
    const auto color = P::FromWord(s.mColor);
    for (int32_t y = yi - 1; y <= yi + 1; ++y)
        for (int32_t x = xi - 1; x <= xi + 1; ++x)
            t.At<P>(x, y) = color;
    // The arms: a quarter of the way in 32 bits, nine thirty-seconds in 16, when anti-aliased.
    const uint8_t armWeight = P::kDepth == 32 ? 64 : 9;
    const int32_t arms[4][2] = {{xi, yi - 2}, {xi - 2, yi}, {xi + 2, yi}, {xi, yi + 2}};
    for (const auto& arm : arms) {
        auto& pixel = t.At<P>(arm[0], arm[1]);
        pixel = s.mAntiAlias ? P::Blend(pixel, color, armWeight) : color;
    }
}

}  // namespace

void CPB_LineScanner::PlotPoint(float x, float y, float z) {
    if (mPickMode) {
        PickClipRealPoint(x, y, z);
        return;
    }
    if (!PB_AllFinite(x, y, z))
        return;
    const SPB_LineTarget t = SPB_LineTarget::Of(*this);
    const int32_t xi = PB_FloatToFixed(x), yi = PB_FloatToFixed(y);
    const CPB_Rect& r = t.bounds;
    // Keeps the two-pixel arms inside: bounds of 0 to 100 allow centres 2 to 97. Empty bounds
    // reject every centre.
    if (!t.row0 || xi < r.left + 2 || xi > r.right - 3 || yi < r.top + 2 || yi > r.bottom - 3)
        return;
    // Depth is z * 2^27, which fits for z from -16 up to but not including 16; beyond that
    // PB_LineFixed returns INT32_MIN. The additions wrap instead of overflowing.
    const int32_t d = PB_WrapAdd(PB_WrapAdd(PB_LineFixed(z, 134217728.0), mZOffset), 600);
    if (t.zBuffer) {
        // A larger depth is nearer. One visible core pixel is enough to draw the whole point, and
        // then all nine core depths become d; the arms are neither tested nor stored.
        bool visible = false;
        for (int32_t v = yi - 1; v <= yi + 1; ++v)
            for (int32_t u = xi - 1; u <= xi + 1; ++u)
                visible = visible || t.Depth(u, v) <= d;
        if (!visible)
            return;
        for (int32_t v = yi - 1; v <= yi + 1; ++v)
            for (int32_t u = xi - 1; u <= xi + 1; ++u)
                t.Depth(u, v) = d;
    }
    // The callback replaces the pixel writes, but the depths above have been updated already. Core
    // and arms report the same weight.
    if (mPlotProc) {
        for (int32_t v = yi - 1; v <= yi + 1; ++v)
            for (int32_t u = xi - 1; u <= xi + 1; ++u)
                mPlotProc(u, v, mAlphaRamp[255], mPlotData);
        const int32_t arms[4][2] = {{xi, yi - 2}, {xi, yi + 2}, {xi - 2, yi}, {xi + 2, yi}};
        for (const auto& arm : arms)
            mPlotProc(arm[0], arm[1], mAlphaRamp[255], mPlotData);
        return;
    }
    if (mDest->mDepth == 32)
        DrawPoint<SPB_LinePixel32>(*this, t, xi, yi);
    else if (mDest->mDepth == 16)
        DrawPoint<SPB_LinePixel16>(*this, t, xi, yi);
}

void CPB_LineScanner::PlotPoint(float x, float y) {
    // A null depth buffer makes the point skip both the test and the writes; the pointer is put
    // back once the point is done.
    int32_t* keep = mZBuffer;
    mZBuffer = nullptr;
    PlotPoint(x, y, 0.0f);
    mZBuffer = keep;
}

void CPB_LineScanner::PlotPoint(const CPB_Point3d* v, unsigned i) {
    if (v)
        PlotPoint(v[i]);
}

void CPB_LineScanner::PlotPoint(const CPB_Point3d& p) {
    PlotPoint(p.x, p.y, p.z);
}

// Index wrappers.

namespace {

CPB_Point3d Widen(const CPB_Point2d& t) {
    return {t.x, t.y, 0};
}

}  // namespace

void CPB_LineScanner::RealLineTo(const CPB_Point3d* v, unsigned a, unsigned b) {
    if (v)
        RealLineTo(v[a], v[b]);
}

void CPB_LineScanner::RealLineTo(const CPB_Point3d* v, const CPB_Point3d* c, unsigned a, unsigned b) {
    if (v && c)
        RealLineTo(v[a], c[a], v[b], c[b]);
}

void CPB_LineScanner::RealLineTo(const CPB_Point3d* v, const CPB_Point2d* t, unsigned a, unsigned b) {
    if (v && t)
        RealLineTo(v[a], Widen(t[a]), v[b], Widen(t[b]));
}

void CPB_LineScanner::RealLineTo(const CPB_Point3d* v, const CPB_Point3d* n, const CPB_Point2d* t, unsigned a,
                                 unsigned b) {
    if (v && n && t)
        RealLineTo(v[a], n[a], t[a], v[b], n[b], t[b]);
}

// Positions and their attributes have separate index pairs, so a vertex can carry different
// attributes in different lines.
void CPB_LineScanner::RealLineTo(const CPB_Point3d* v, const CPB_Point3d* c, const unsigned* i, const unsigned* j) {
    if (v && c && i && j)
        RealLineTo(v[i[0]], c[j[0]], v[i[1]], c[j[1]]);
}

void CPB_LineScanner::RealLineTo(const CPB_Point3d* v, const CPB_Point2d* t, const unsigned* i, const unsigned* j) {
    if (v && t && i && j)
        RealLineTo(v[i[0]], Widen(t[j[0]]), v[i[1]], Widen(t[j[1]]));
}

void CPB_LineScanner::RealLineTo(const CPB_Point3d* v, const CPB_Point3d* n, const CPB_Point2d* t, const unsigned* i,
                                 const unsigned* j, const unsigned* k) {
    if (v && n && t && i && j && k)
        RealLineTo(v[i[0]], n[j[0]], t[k[0]], v[i[1]], n[j[1]], t[k[1]]);
}

void CPB_LineScanner::RealLineTo(const CPB_Point3d&, const CPB_Point3d&, const CPB_Point2d&, const CPB_Point3d&,
                                 const CPB_Point3d&, const CPB_Point2d&) {}

// Plain lines.

void CPB_LineScanner::RealLineTo(float x0, float y0, float x1, float y1) {
    if (!ClipRealLine(x0, y0, x1, y1) || !mDest)
        return;
    const float dx = x0 - x1, dy = y0 - y1;
    // A tie, such as 3 across and 3 down, counts as vertical. The chosen axis has the larger
    // difference, so it can be zero only when both are.
    const bool horizontal = dx * dx > dy * dy;
    if ((horizontal ? dx : dy) == 0)
        return;
    if (horizontal ? x0 > x1 : y0 > y1) {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    const float s = horizontal ? x0 : y0, t = horizontal ? y0 : x0, end = horizontal ? x1 : y1;
    // Taken from differences made before the swap, which is harmless: reversing both signs leaves
    // the ratio alone. Its size is at most 1, so the minor coordinate moves at most a pixel per
    // step.
    const float m = horizontal ? dy / dx : dx / dy;
    // The loop reads these two members, so they must be set before it runs. The half-height is
    // 32768, half a pixel, for a level line and about 46341 at 45 degrees.
    if (mAntiAlias) {
        const SPB_BandSetUp band = SPB_BandSetUp::Of(dx, dy, horizontal ? dx : dy, m, s, t);
        mAAHalfWidth = band.halfWidth;
        mAAMinorStart = band.minorStart;
    }
    const int32_t slope = PB_FloatToFixed(m * 65536.0f), major0 = PB_FloatToFixed(s * 65536.0f);
    const int32_t minor0 = PB_FloatToFixed(t * 65536.0f), major1 = PB_FloatToFixed(end * 65536.0f);
    if (mDest->mDepth == 32)
        horizontal ? LowLevelHorizontalLine(slope, major0, minor0, major1)
                   : LowLevelVerticalLine(slope, major0, minor0, major1);
    else if (mDest->mDepth == 16)
        horizontal ? LowLevelHorizontalLine16(slope, major0, minor0, major1)
                   : LowLevelVerticalLine16(slope, major0, minor0, major1);
}

namespace {

/// A plain line's steps along its major axis; kVertical swaps the roles of x and y.
template <class P, bool kVertical>
void PlainLine(CPB_LineScanner& s, int32_t slope, int32_t major0, int32_t minor0, int32_t major1) {
    const SPB_LineTarget t = SPB_LineTarget::Of(s);
    const SPB_LineRun<kVertical> run = SPB_LineRun<kVertical>::Of(t, major0, major1);
    if (!t.row0 || run.Empty())
        return;
    const auto color = P::FromWord(s.mColor);
    if (!s.mAntiAlias) {
        // Translucent lines blend by the table at the stored alpha, which is alpha squared over 256.
        const bool opaque = s.mAlpha >= 255;
        // The callback gets the same table entry that a 32-bit blend would use: 64 for an alpha of
        // 128.
        const uint8_t reported = opaque ? s.mAlphaRamp[255] : s.mAlphaRamp[s.mAlpha];
        // Counted from the unclipped first column, so cutting the run at the bounds does not shift
        // the remaining pixels.
        uint32_t minor = run.Advance(minor0, static_cast<uint32_t>(run.from - run.c0), slope);
        for (int32_t c = run.from; c < run.to; ++c, minor += static_cast<uint32_t>(slope)) {
            const int32_t m = static_cast<int32_t>(minor) >> 16;
            // The mask is tested against the distance from the first column: 0 draws a solid line,
            // 1 every other pixel, and 4 alternates four drawn with four skipped.
            if ((s.mStippleMask & static_cast<uint32_t>(c - run.c0)) || !run.InRange(m))
                continue;
            const int32_t x = run.X(c, m), y = run.Y(c, m);
            if (s.mPlotProc) {
                s.mPlotProc(x, y, reported, s.mPlotData);
                continue;
            }
            auto& p = t.At<P>(x, y);
            p = opaque ? color : P::Blend(p, color, P::Weight(s, static_cast<int32_t>(s.mAlpha)));
        }
        return;
    }
    for (int32_t c = run.from; c < run.to; ++c) {
        if (s.mStippleMask & static_cast<uint32_t>(c - run.c0))
            continue;
        // The stored start lies on the first column's far boundary; a quarter of the slope back is
        // the sample at three quarters. With a start of 10.5 and a slope of 0.5 the first centre
        // is 10.375, the next 10.875.
        const int32_t yA =
            static_cast<int32_t>(run.Advance(s.mAAMinorStart - (slope >> 2), static_cast<uint32_t>(c - run.c0), slope));
        // With slope 0, half-height 0.5 and centre 10.75, row 10 gets 192 and row 11 gets 64,
        // together one full pixel.
        SPB_BandCoverage cov = SPB_BandCoverage::Of(yA, s.mAAHalfWidth, slope);
        // A start at 3.25 covers three quarters of column 3, a share of 192. Comparing with c0 and
        // not `from` keeps a run cut at the bounds from fading there.
        if (c == run.c0)
            cov.Scale(run.FirstShare(major0));
        // An end at 7.5 gives column 7 a share of 128; an end exactly on 8 gives column 8 a share
        // of 0. A line within one column is scaled by both shares.
        if (c == run.last - 1)
            cov.Scale(run.LastShare(major1));
        PB_DrawBandColumn<P>(s, t, run, c, cov, color, false, 0);
    }
}

}  // namespace

void CPB_LineScanner::LowLevelHorizontalLine(int32_t slope, int32_t x0, int32_t y0, int32_t x1) {
    PlainLine<SPB_LinePixel32, false>(*this, slope, x0, y0, x1);
}
// The major coordinate comes first, so the vertical versions take y before x. The start must not
// lie beyond the end, since the loop only steps forward.
void CPB_LineScanner::LowLevelVerticalLine(int32_t slope, int32_t y0, int32_t x0, int32_t y1) {
    PlainLine<SPB_LinePixel32, true>(*this, slope, y0, x0, y1);
}
void CPB_LineScanner::LowLevelHorizontalLine16(int32_t slope, int32_t x0, int32_t y0, int32_t x1) {
    PlainLine<SPB_LinePixel16, false>(*this, slope, x0, y0, x1);
}
void CPB_LineScanner::LowLevelVerticalLine16(int32_t slope, int32_t y0, int32_t x0, int32_t y1) {
    PlainLine<SPB_LinePixel16, true>(*this, slope, y0, x0, y1);
}

// The position of the highest set bit, not the number of set bits: 0 gives 0, 5 gives 3 and 256
// gives 9.
uint32_t LLameCountBits(uint32_t v) {
    return static_cast<uint32_t>(std::bit_width(v));
}

// Mip levels for lines.

void SelectMIP(CPB_MipMap* map, CPB_LineScanner* s, float slope) {
    if (!map || !s || !map->Valid())
        return;
    // The level must be chosen from the unshifted steps, before they are scaled below.
    const int level = PB_SelectLineMip(*map, s->mStep0, s->mStep1, slope);
    map->PickMip(level);
    s->mCurTexture = map->mCurrent;
    // Coordinates and steps shrink with the texture: at level 2, 1024 becomes 256. They change in
    // place, so a second call without fresh values would shift them again.
    s->mVal0 >>= level;
    s->mVal1 >>= level;
    s->mStep0 >>= level;
    s->mStep1 >>= level;
    // The masks must match the chosen level's size, or coordinates would wrap at the wrong width
    // and height.
    s->mMaskU = static_cast<uint32_t>(map->MaskU(level));
    s->mMaskV = static_cast<uint32_t>(map->MaskV(level));
}
