/*
 * Turns one interpolated intensity into a colour at each pixel, through a ramp or, for the sketch
 * scanner, through a few tones and optional hatching tiles. ScanPlane sets up the edges, fits the
 * depth and intensity planes to the first three corners, then scans the edges; the spans read
 * those planes, so they must be computed first. A span evaluates both planes at its first pixel
 * and steps them along the line. The tiles and the pattern's offset are globals that the sketch
 * scanners share.
 */
#include "raster3d/pb_scanner_intensity.h"

#include <algorithm>

#include "media/support/pb_offscreen.h"
#include "raster3d/pb_pixel_blend.h"
#include "raster3d/pb_plane_math.h"
#include "raster3d/pb_span_pixels.h"
#include "raster3d/pb_span_template.h"
#include "raster3d/pb_window.h"

// The offscreens are what UnloadSketchTiles deletes, and the buckets are what the hatching reads;
// the two sets are cleared together.
CPB_Offscreen* gtestoff = nullptr;
CPB_Offscreen* gtestoff2 = nullptr;
CPB_Offscreen* gtestoff3 = nullptr;
CPB_PixelBucket gtestbucket;
CPB_PixelBucket gtestbucket2;
CPB_PixelBucket gtestbucket3;
// Added to the pixel's position before it wraps at 256: with gshiftx = 10, pixel 250 reads column
// 260 & 255 = 4.
int32_t gshiftx = 0;
int32_t gshifty = 0;

// Dropping 16 of the 25 fraction bits leaves 512 steps for each 1.0: 0.5 is held as 1 << 24 and
// gives entry 256, while 1.0 gives 512 and is clamped to 511. A negative intensity shifts to a
// negative index and takes entry 0.
int CPB_ScannerIntensity::RampIndex(int32_t intensity) {
    // Intensity 1.0, extrapolation past a vertex and slivers all reach beyond the ramp.
    return std::clamp(intensity >> 16, 0, kRampSize - 1);
}

namespace {

/// The intensity spans for one destination, with or without the depth buffer; strict depth test.
template <class Pixel, bool kDepth>
int IntensitySpans(CPB_ScannerIntensity* s, unsigned a, unsigned b, int first, int end) {
    // The branch is taken at compile time because the two ramps have different entry types; each
    // entry is stored as a pixel without conversion.
    const auto* ramp = [s]() {
        if constexpr (Pixel::kDepth == 32)
            return s->mRamp32;
        else
            return s->mRamp16;
    }();
    // With nothing to draw from, the edges are still walked to the end line, so that the polygon's
    // next edge pair starts from the right x.
    if (!ramp || (kDepth && !s->mZBuffer))
        return PB_WalkEdgeSpans<EPB_LeftEdge::kExclusive>(s, a, b, first, end, [](int32_t, int32_t, int32_t) {});
    return PB_WalkEdges<EPB_LeftEdge::kExclusive>(s, a, b, first, end, [s, ramp](const SPB_Run& run) {
        typename Pixel::Pixel* row = Pixel::Row(s->mBucket, run.y);
        // Evaluated afresh for each run, so the rounding of the step builds up only along one
        // line. The sums are unsigned because extrapolation may wrap, which signed arithmetic must
        // not do.
        uint32_t i = static_cast<uint32_t>(PB_PlaneAt(*s, s->mI0, s->mDiDx, s->mDiDy, run.x0, run.y));
        if constexpr (kDepth) {
            int32_t* zRow = PB_DepthRow(*s, run.y);
            uint32_t z = static_cast<uint32_t>(s->DepthAt(run.x0, run.y));
            // Both steps sit in the loop header, so that a hidden pixel, left by continue, still
            // advances intensity and depth.
            for (int32_t x = run.x0; x < run.x1;
                 ++x, i += static_cast<uint32_t>(s->mDiDx), z += static_cast<uint32_t>(s->mDzDx)) {
                // Larger is nearer, and equal depth is rejected: of two coplanar polygons the
                // first one drawn stays.
                if (static_cast<int32_t>(z) <= zRow[x])
                    continue;
                zRow[x] = static_cast<int32_t>(z);
                row[x] = ramp[CPB_ScannerIntensity::RampIndex(static_cast<int32_t>(i))];
            }
        } else {
            for (int32_t x = run.x0; x < run.x1; ++x, i += static_cast<uint32_t>(s->mDiDx))
                row[x] = ramp[CPB_ScannerIntensity::RampIndex(static_cast<int32_t>(i))];
        }
    });
}

}  // namespace

// This and the three procedures below are static so that mScanProc can hold them. The cast is
// valid only for a CPB_ScannerIntensity or a class derived from it.
int CPB_ScannerIntensity::IntensityScanProc32_Z(CPB_Scanner* s, unsigned a, unsigned b, int first, int end) {
    return IntensitySpans<CPB_ScanPixel32, true>(static_cast<CPB_ScannerIntensity*>(s), a, b, first, end);
}
int CPB_ScannerIntensity::IntensityScanProc16_Z(CPB_Scanner* s, unsigned a, unsigned b, int first, int end) {
    return IntensitySpans<CPB_ScanPixel16, true>(static_cast<CPB_ScannerIntensity*>(s), a, b, first, end);
}
int CPB_ScannerIntensity::IntensityScanProc32(CPB_Scanner* s, unsigned a, unsigned b, int first, int end) {
    return IntensitySpans<CPB_ScanPixel32, false>(static_cast<CPB_ScannerIntensity*>(s), a, b, first, end);
}
int CPB_ScannerIntensity::IntensityScanProc16(CPB_Scanner* s, unsigned a, unsigned b, int first, int end) {
    return IntensitySpans<CPB_ScanPixel16, false>(static_cast<CPB_ScannerIntensity*>(s), a, b, first, end);
}

void CPB_ScannerIntensity::UpdateScanner() {
    // A hook that returns true has dealt with the update, and mScanProc is left as the hook set
    // it.
    if (mUpdateHook && mUpdateHook(this))
        return;
    const bool depth = mZBuffer != nullptr;
    switch (mBucket.mDepth) {
        case 32: mScanProc = depth ? IntensityScanProc32_Z : IntensityScanProc32; break;
        case 16: mScanProc = depth ? IntensityScanProc16_Z : IntensityScanProc16; break;
        default: mScanProc = ScanTwoEdgesNULL; break;
    }
}

int CPB_ScannerIntensity::ScanTwoEdges(unsigned a, unsigned b, int first, int end) {
    // The procedure for the current state, whether or not UpdateScanner has run since it changed.
    const bool depth = mZBuffer != nullptr;
    if (mBucket.mDepth == 32)
        return depth ? IntensityScanProc32_Z(this, a, b, first, end) : IntensityScanProc32(this, a, b, first, end);
    if (mBucket.mDepth == 16)
        return depth ? IntensityScanProc16_Z(this, a, b, first, end) : IntensityScanProc16(this, a, b, first, end);
    return ScanTwoEdgesNULL(this, a, b, first, end);
}

// The depth plane is set up first because its triangle, t, also yields the intensity gradients.
// Those are kept as floats per pixel and in fixed point: a rise of 1/256 a pixel becomes 1 << 17,
// or two ramp entries. mI0 is the value that the spans offset from.
void CPB_ScannerIntensity::ComputePlanes(const CPB_Point3d* p0, const CPB_Point3d* p1, const CPB_Point3d* p2, float i0,
                                         float i1, float i2) {
    const SPB_TrianglePlanes t = PB_DepthPlane(*this, *p0, *p1, *p2);
    const SPB_TrianglePlanes::SGradient i = t.Of(i0, i1, i2);
    mDiDxF = i.dx;
    mDiDyF = i.dy;
    mDiDx = PB_FloatToFixed(i.dx * kPB_ColorScale);
    mDiDy = PB_FloatToFixed(i.dy * kPB_ColorScale);
    mI0 = t.AtAnchor(i, i0, kPB_ColorScale);
}

// The planes come from the first three listed vertices alone, so intensities at further vertices
// are not read; the polygon should be flat and its intensity linear for them to match.
// ScanPlane_NP is for the rest.
void CPB_ScannerIntensity::ScanPlane(const CPB_Point3d* points, const float* intensities, const unsigned* indices,
                                     const unsigned* intensityIndices, unsigned count) {
    const int edges = SetUpScanner(points, indices, count);
    // The planes need three corners; fewer cover no pixel anyway.
    if (edges < 2 || !intensities || count < 3)
        return;
    const unsigned* ii = intensityIndices ? intensityIndices : indices;
    ComputePlanes(&points[indices[0]], &points[indices[1]], &points[indices[2]], intensities[ii[0]], intensities[ii[1]],
                  intensities[ii[2]]);
    ScanEdges(static_cast<unsigned>(edges));
}

void CPB_ScannerIntensity::ScanPlane_NP(const CPB_Point3d* points, const float* intensities, const unsigned* indices,
                                        const unsigned* intensityIndices, unsigned count) {
    if (!indices || count < 3)
        return;
    // Each triangle goes through ScanPlane with its own planes, so a bent polygon or an uneven
    // intensity is met at every vertex, at the cost of one edge set-up a triangle.
    PB_FanTriangles(
        indices, intensityIndices, nullptr, count,
        [&](const unsigned* v, const unsigned* i, const unsigned*) { ScanPlane(points, intensities, v, i, 3); });
}

// The sketch.

CPB_ScannerSketch::~CPB_ScannerSketch() {
    // The tiles are global, so destroying one sketch scanner drops them for the others too, which
    // then draw flat tones.
    UnloadSketchTiles();
}

void CPB_ScannerSketch::UpdateScanner() {
    if (mUpdateHook && mUpdateHook(this))
        return;
    // A developer's chord that drops the hatching tiles, so that the flat tones can be compared.
    constexpr int kUnloadTilesKey = 29;
    if (PB_KeyDown(kUnloadTilesKey) && PB_ShiftKeyDown() && PB_AltKeyDown())
        UnloadSketchTiles();
    CPB_ScannerIntensity::UpdateScanner();
}

// One step of k is 1/8 of full intensity: below 0.25 is dark, from there to 0.5 middle. White
// starts at ramp index 400, about 0.78. So 0.3 gives k = 2 and the middle tone, 0.6 gives k = 4
// and index 307, the light tone, and 0.8 gives index 409, white.
uint32_t CPB_ScannerSketch::Tone(int32_t intensity) const {
    const int32_t k = intensity >> 22;
    if (k == 0 || k == 1)
        return mSketchColor0;
    if (k == 2 || k == 3)
        return mSketchColor1;
    if ((intensity >> 16) > 0x18F)
        return 0x00FFFFFF;
    return mSketchColor2;
}

// Uses the same bands as Tone, but each blends two colours by a tile's byte: black to dark, dark
// to middle, and light to middle. Bytes 0 and 255 return an end colour without the cost of a
// blend.
uint32_t CPB_ScannerSketch::HatchedTone(int32_t intensity, uint8_t t1, uint8_t t2, uint8_t t3) const {
    const int32_t k = intensity >> 22;
    if (k == 0 || k == 1)
        return t1 == 0 ? 0 : t1 == 255 ? mSketchColor0 : PB_LerpBytes(0, mSketchColor0, t1, 0xFFFFFFFF);
    if (k == 2) {
        // Multiplying the two tiles lays both hatchings over each other in the band between dark
        // and middle: t2 = 200 and t1 = 128 give 25600 >> 8 = 100. The product peaks at 254, so no
        // case for 255 is needed.
        const uint32_t m = (uint32_t{t2} * t1) >> 8;
        return m == 0 ? mSketchColor0 : PB_LerpBytes(mSketchColor0, mSketchColor1, m, 0xFFFFFFFF);
    }
    if (k == 3)
        return t2 == 0     ? mSketchColor0
               : t2 == 255 ? mSketchColor1
                           : PB_LerpBytes(mSketchColor0, mSketchColor1, t2, 0xFFFFFFFF);
    if ((intensity >> 16) > 0x18F)
        return 0x00FFFFFF;
    return t3 == 0     ? mSketchColor2
           : t3 == 255 ? mSketchColor1
                       : PB_LerpBytes(mSketchColor2, mSketchColor1, t3, 0xFFFFFFFF);
}

namespace {

/// A tile's byte at pixel (x, y) of the pattern.
uint8_t TileByte(const CPB_PixelBucket& tile, int32_t x, int32_t y) {
    // The mask repeats the pattern every 256 pixels, and the cast before it makes negative
    // positions wrap as well: -1 becomes 255.
    const uint32_t row = static_cast<uint32_t>(y + gshifty) & 255, column = static_cast<uint32_t>(x + gshiftx) & 255;
    return tile.mRow0[ptrdiff_t{row} * tile.mRowStride + column];
}

bool TilesUsable() {
    // TileByte reads rows and columns 0 to 255 without a check of its own, so smaller tiles or
    // other depths must be refused here.
    for (const CPB_PixelBucket* tile : {&gtestbucket, &gtestbucket2, &gtestbucket3})
        if (!tile->mRow0 || tile->mWidth < 256 || tile->mHeight < 256 || tile->mDepth != 8)
            return false;
    return gtestoff != nullptr;
}

}  // namespace

int CPB_ScannerSketch::ScanTwoEdges(unsigned a, unsigned b, int first, int end) {
    const int depth = mBucket.mDepth;
    if (!mZBuffer || (depth != 32 && depth != 16))
        return ScanTwoEdgesNULL(this, a, b, first, end);
    // Decided once for the whole call, so the tiles must stay loaded until the walk ends. 16-bit
    // destinations get flat tones.
    const bool hatched = depth == 32 && TilesUsable();
    const uint16_t white16 = SPB_Layout16::Current().Pack(31, 31, 31);
    return PB_WalkEdges<EPB_LeftEdge::kExclusive>(this, a, b, first, end, [&](const SPB_Run& run) {
        int32_t* zRow = PB_DepthRow(*this, run.y);
        uint32_t i = static_cast<uint32_t>(PB_PlaneAt(*this, mI0, mDiDx, mDiDy, run.x0, run.y));
        uint32_t z = static_cast<uint32_t>(DepthAt(run.x0, run.y));
        for (int32_t x = run.x0; x < run.x1;
             ++x, i += static_cast<uint32_t>(mDiDx), z += static_cast<uint32_t>(mDzDx)) {
            if (static_cast<int32_t>(z) <= zRow[x])
                continue;
            zRow[x] = static_cast<int32_t>(z);
            const int32_t held = static_cast<int32_t>(i);
            if (depth == 16) {
                // The tones are the colours' low halves; white is white in the current layout.
                const uint32_t tone = Tone(held);
                // The low half of 0x00FFFFFF is not white in every 16-bit layout, hence the
                // separate value. A sketch colour set to 0x00FFFFFF takes this path too.
                CPB_ScanPixel16::Row(mBucket, run.y)[x] = tone == 0x00FFFFFF ? white16 : static_cast<uint16_t>(tone);
            } else if (hatched) {
                CPB_ScanPixel32::Row(mBucket, run.y)[x] =
                    HatchedTone(held, TileByte(gtestbucket, x, run.y), TileByte(gtestbucket2, x, run.y),
                                TileByte(gtestbucket3, x, run.y));
            } else {
                CPB_ScanPixel32::Row(mBucket, run.y)[x] = Tone(held);
            }
        }
    });
}

void LoadSketchTiles() {}

void UnloadSketchTiles() {
    // Nothing to release leaves the globals unwritten, so that sketch scanners on several threads can go.
    if (!gtestoff && !gtestoff2 && !gtestoff3 && !gtestbucket.mRow0 && !gtestbucket2.mRow0 && !gtestbucket3.mRow0)
        return;
    for (CPB_Offscreen** tile : {&gtestoff, &gtestoff2, &gtestoff3}) {
        delete *tile;
        *tile = nullptr;
    }
    // The buckets are reset along with the offscreens, so that no row pointer outlives the tiles;
    // TilesUsable then fails and the sketch goes back to flat tones.
    gtestbucket = gtestbucket2 = gtestbucket3 = CPB_PixelBucket{};
}

// The shift carries red from bits 16-23 to 24-31 and the mask drops green and blue: 0x00804020
// becomes 0x80000000. The second argument is ignored.
unsigned Lame_ChopRedToAlpha(unsigned color, unsigned) {
    return (color << 8) & 0xFF000000u;
}

bool PB_ConvertToGray(CPB_Offscreen*) {
    return false;
}
