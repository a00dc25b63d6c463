/*
 * Draws lines coloured by an environment map, multiplied by a constant colour or by a texture.
 * Both RealLineTo forms go through DrawLine, which clips, orders the ends and fills the scanner's
 * depth, value and texture accumulators before a stepping loop, EnvLine, is run. The anti-aliased
 * path looks colours up in the map and multiplies them through the shared tables; the other path
 * writes the three interpolated values directly as a colour. EnvLine advances those members in
 * place, so each run uses up its set-up and DrawLine has to fill them again for the next line.
 */
#include "raster3d/pb_line_scanner_env.h"

#include <algorithm>
#include <cmath>

#include "raster3d/pb_line_pixels.h"
#include "raster3d/pb_mip_map.h"
#include "raster3d/pb_multiply_tables.h"

namespace {

constexpr double kDepthScale = 134217728.0;  // 2^27
constexpr double kValueScale = 33554432.0;   // 2^25

/// floor(log2 side).
int Log2(int32_t side) {
    int shift = 0;
    while (shift < 30 && (int32_t{2} << shift) <= side)
        ++shift;
    return shift;
}

}  // namespace

CPB_LineScannerEnv::CPB_LineScannerEnv() {
    const CPB_Point3d grey{0.5f, 0.5f, 0.5f};
    SetColor(&grey);
    mTexScaleU = mTexScaleV = 1.0f;
    mTint = false;
    CPB_LineScanner::UpdateTextureScale();
    // The loops read the multiply tables directly, so they are built before the first line can be
    // drawn.
    InitMultiplyTables(1);
}

// Turns the colour into table positions instead of storing it: the rows serve lines without a
// texture, the multipliers lines with one. Null leaves the previous colour in force.
void CPB_LineScannerEnv::SetColor(const CPB_Point3d* color) {
    if (!color)
        return;
    const float channels[3] = {color->x, color->y, color->z};
    int32_t* rows[3] = {&mTintRowR, &mTintRowG, &mTintRowB};
    int32_t* rows16[3] = {&mTintRow16R, &mTintRow16G, &mTintRow16B};
    int32_t* muls[3] = {&mTintMulR, &mTintMulG, &mTintMulB};
    for (int c = 0; c < 3; ++c) {
        // 1.0 gives 256 and is cut to 255. The top five bits select a table row of 256 entries, or
        // of 128 for 16-bit pixels: 0.5 gives 128, so row 16 starts at 4096 or 2048. With a tint,
        // the multiplier v + 1 makes full intensity 256, the same as no tint.
        const int32_t v = std::clamp(PB_LineFixed(channels[c], 65536.0) >> 8, 0, 255);
        *rows[c] = (v & ~7) * 32;
        *rows16[c] = *rows[c] / 2;
        *muls[c] = mTint ? v + 1 : 256;
    }
}

void CPB_LineScannerEnv::RealLineTo(const CPB_Point3d& p0, const CPB_Point3d& a0, const CPB_Point3d& p1,
                                    const CPB_Point3d& a1) {
    DrawLine(p0, a0, nullptr, p1, a1, nullptr);
}

void CPB_LineScannerEnv::RealLineTo(const CPB_Point3d& p0, const CPB_Point3d& a0, const CPB_Point2d& t0,
                                    const CPB_Point3d& p1, const CPB_Point3d& a1, const CPB_Point2d& t1) {
    DrawLine(p0, a0, &t0, p1, a1, &t1);
}

namespace {

/// The environment line's steps along its major axis; kVertical swaps the roles of x and y.
template <class P, bool kVertical>
void EnvLine(CPB_LineScannerEnv& s, int32_t slope, int32_t major0, int32_t minor0, int32_t major1) {
    const SPB_LineTarget t = SPB_LineTarget::Of(s);
    const CPB_PixelBucket* map = s.mEnvMap;
    if (!t.row0 || !PB_Readable(map, 32))
        return;
    const SPB_LineRun<kVertical> run = SPB_LineRun<kVertical>::Of(t, major0, major1);
    if (run.Empty())
        return;
    // Skipped pixels move only the minor coordinate.
    const uint32_t skipped = static_cast<uint32_t>(run.from - run.c0);
    // Two minor positions run side by side: `minor` for single pixels and `k` for the anti-aliased
    // band. Both advance on each column, though a given line uses only one.
    uint32_t minor = run.Advance(minor0, skipped, slope);
    uint32_t k = run.Advance(s.mAAMinorStart - (slope >> 2), skipped, slope);
    // The map is read within its own size: coordinates 0..1 cover it.
    const int shiftU = std::max(25 - Log2(map->mWidth), 0), shiftV = std::max(25 - Log2(map->mHeight), 0);
    const uint32_t maskU = static_cast<uint32_t>(map->mWidth - 1), maskV = static_cast<uint32_t>(map->mHeight - 1);
    const CPB_PixelBucket* texture = s.mCurTexture && s.mCurTexture->mDepth == 32 ? s.mCurTexture : nullptr;
    auto lineColor = [&]() -> typename P::Pixel {
        const uint32_t e = reinterpret_cast<const uint32_t*>(
            map->mRow0 + ptrdiff_t((static_cast<uint32_t>(s.mVal1) >> shiftV) & maskV) *
                             map->mRowStride)[(static_cast<uint32_t>(s.mVal0) >> shiftU) & maskU];
        const uint32_t env[3] = {(e >> 16) & 0xFF, (e >> 8) & 0xFF, e & 0xFF};
        uint32_t tex[3] = {};
        // Texture coordinates have accumulators of their own because mVal0 and mVal1 already hold
        // the position in the environment map.
        if (texture) {
            const uint32_t texel = reinterpret_cast<const uint32_t*>(
                texture->mRow0 + ptrdiff_t((static_cast<uint32_t>(s.mTexV) >> 17) & s.mMaskV) *
                                     texture->mRowStride)[(static_cast<uint32_t>(s.mTexU) >> 17) & s.mMaskU];
            tex[0] = (texel >> 16) & 0xFF;
            tex[1] = (texel >> 8) & 0xFF;
            tex[2] = texel & 0xFF;
        }
        const uint32_t muls[3] = {static_cast<uint32_t>(s.mTintMulR), static_cast<uint32_t>(s.mTintMulG),
                                  static_cast<uint32_t>(s.mTintMulB)};
        if constexpr (P::kDepth == 32) {
            const int32_t rows[3] = {s.mTintRowR, s.mTintRowG, s.mTintRowB};
            uint32_t c[3];
            for (int i = 0; i < 3; ++i) {
                // The environment byte is the column and the other factor the row. A texel channel
                // of 200 with multiplier 256 gives 6400, which is row 25 times 256; the mask
                // clears the low bits so that the environment byte fits in below.
                const uint32_t index = texture ? env[i] | (((tex[i] * muls[i]) >> 3) & 0x1FFFFF00u)
                                               : env[i] + static_cast<uint32_t>(rows[i]);
                // One table serves all three channels, and the results are shifted into place
                // afterwards.
                c[i] = static_cast<uint32_t>(bm_32[index]);
            }
            return c[0] << 16 | c[1] << 8 | c[2];
        } else {
            const int32_t rows[3] = {s.mTintRow16R, s.mTintRow16G, s.mTintRow16B};
            const int32_t* tables[3] = {rm_16, gm_16, bm_16};
            uint32_t out = 0;
            for (int i = 0; i < 3; ++i) {
                // Here a row has 128 entries and the environment byte is cut to six bits: the same
                // texel channel of 200 gives 3200, again row 25.
                const uint32_t index = texture ? (env[i] >> 2) | (((tex[i] * muls[i]) >> 4) & 0x0FFFFF80u)
                                               : (env[i] >> 2) + static_cast<uint32_t>(rows[i]);
                // The results are combined without a shift, so each table has to hold its channel
                // already placed in the 16-bit pixel.
                out |= static_cast<uint32_t>(tables[i][index]);
            }
            return static_cast<typename P::Pixel>(out);
        }
    };
    auto plainColor = [&]() -> typename P::Pixel {
        // Clamped for each pixel, since the starts are held in range but the steps can carry a
        // value past either end.
        auto byte = [](int32_t v) { return static_cast<uint32_t>(std::clamp(v >> 17, 0, 255)); };
        if constexpr (P::kDepth == 32)
            return byte(s.mVal0) << 16 | byte(s.mVal1) << 8 | byte(s.mVal2);
        else
            return P::FromWord(byte(s.mVal0) << 16 | byte(s.mVal1) << 8 | byte(s.mVal2));
    };
    for (int32_t c = run.from; c < run.to; ++c) {
        const bool stippled = s.mStippleMask & static_cast<uint32_t>(c - run.c0);
        if (!s.mAntiAlias) {
            const int32_t m = static_cast<int32_t>(minor) >> 16;
            const int32_t x = run.X(c, m), row = run.Y(c, m);
            // The stored depth is read only once the row is known to be inside and the column is
            // not a gap.
            if (run.InRange(m) && !stippled && (!t.zBuffer || t.Depth(x, row) <= s.mZ)) {
                if (s.mPlotProc)
                    s.mPlotProc(x, row, s.mAlphaRamp[255], s.mPlotData);
                else
                    t.At<P>(x, row) = plainColor();
                if (t.zBuffer && s.mZWrite)
                    t.Depth(x, row) = s.mZ;
            }
            // Only plainColor uses the third value, so the anti-aliased branch leaves it alone. It
            // moves on stippled columns as well, to stay level with the other two.
            s.mVal2 = PB_WrapAdd(s.mVal2, s.mStep2);
        } else if (!stippled) {
            SPB_BandCoverage cov = SPB_BandCoverage::Of(static_cast<int32_t>(k), s.mAAHalfWidth, slope);
            if (c == run.c0)
                cov.Scale(run.FirstShare(major0));
            if (c == run.last - 1)
                cov.Scale(run.LastShare(major1));
            PB_DrawBandColumn<P>(s, t, run, c, cov, lineColor(), t.zBuffer != nullptr, s.mZ);
        }
        minor += static_cast<uint32_t>(slope);
        k += static_cast<uint32_t>(slope);
        s.mZ = PB_WrapAdd(s.mZ, s.mDz);
        s.mVal0 = PB_WrapAdd(s.mVal0, s.mStep0);
        s.mVal1 = PB_WrapAdd(s.mVal1, s.mStep1);
        s.mTexU = PB_WrapAdd(s.mTexU, s.mTexDu);
        s.mTexV = PB_WrapAdd(s.mTexV, s.mTexDv);
    }
}

}  // namespace

// Without a readable 32-bit environment map nothing is drawn, not even a line without
// anti-aliasing, which wouldn't look at the map. The texture is used only when both coordinate
// records are given.
void CPB_LineScannerEnv::DrawLine(const CPB_Point3d& p0, const CPB_Point3d& a0, const CPB_Point2d* t0,
                                  const CPB_Point3d& p1, const CPB_Point3d& a1, const CPB_Point2d* t1) {
    if (!PB_Readable(mEnvMap, 32) || !mDest)
        return;
    const bool textured = t0 && t1;
    CPB_Point3d r0 = a0, r1 = a1, q0{}, q1{};
    if (textured) {
        q0 = {t0->x, t0->y, 0};
        q1 = {t1->x, t1->y, 0};
    }
    CPB_Point3d *pa0 = &r0, *pa1 = &r1, *pb0 = &q0, *pb1 = &q1;
    float x0 = p0.x, y0 = p0.y, z0 = p0.z, x1 = p1.x, y1 = p1.y, z1 = p1.z;
    // Set after the early return above, so that it can't stay set and loosen the clip of some
    // later line.
    gClipOutsideHack = 1;
    // The second pair of records is passed only for textured lines; otherwise the nulls tell the
    // clipper to leave it out.
    if (!ClipRealLine(x0, y0, z0, x1, y1, z1, &pa0, &pa1, textured ? &pb0 : nullptr, textured ? &pb1 : nullptr))
        return;
    // Tested after the clip, so in pick mode a textured line is still reported when no 32-bit
    // texture is bound.
    if (textured && !(mCurTexture && mCurTexture->mDepth == 32))
        return;
    const SPB_LineMajor m = PB_OrderLineEnds(x0, y0, z0, x1, y1, z1, false, &pa0, &pa1, &pb0, &pb1);
    if (!m.drawable)
        return;
    const double g = 1.0 / (m.horizontal ? double(x1) - x0 : double(y1) - y0);
    const float slope = static_cast<float>((m.horizontal ? double(y1) - y0 : double(x1) - x0) * g);
    mZ = PB_WrapAdd(PB_LineFixed(z0, kDepthScale), mZOffset);
    mDz = PB_LineFixed((double(z1) - z0) * g, kDepthScale);
    // Starts are held in 0..0x1FFFFFF so that 1.0 stays on the last texel. Steps keep their sign:
    // 0 to 1 over eight columns adds 2^22, which is 32 texels of a map 256 wide.
    auto value = [](float v) { return std::clamp(PB_LineFixed(v, kValueScale), 0, 0x1FFFFFF); };
    auto step = [g](float v0, float v1) { return PB_LineFixed((double(v1) - v0) * g, kValueScale); };
    mVal0 = value(pa0->x);
    mVal1 = value(pa0->y);
    mVal2 = value(pa0->z);
    mStep0 = step(pa0->x, pa1->x);
    mStep1 = step(pa0->y, pa1->y);
    mStep2 = step(pa0->z, pa1->z);
    if (textured) {
        // Scaling by the texture's size and unit turns coordinates into texels with 17 fraction
        // bits: with a unit of 1/256, 1.0 on a side of 128 becomes 2^24, or 128 texels.
        const double w = double(mTexUnitU) * mCurTexture->mWidth, h = double(mTexUnitV) * mCurTexture->mHeight;
        mTexU = PB_LineFixed(w * (mTexOffsetU + double(pb0->x)), kValueScale);
        mTexV = PB_LineFixed(h * (mTexOffsetV + double(pb0->y)), kValueScale);
        mTexDu = PB_LineFixed(w * (double(pb1->x) - pb0->x) * g, kValueScale);
        mTexDv = PB_LineFixed(h * (double(pb1->y) - pb0->y) * g, kValueScale);
        // Comes after all four texture values are set, because it chooses the level from the steps
        // and then scales every one of them.
        if (mMipMap)
            SelectMIPLight(mMipMap, this, slope);
    }
    // The 16-bit tables follow a layout set since they were built.
    InitMultiplyTables(0);
    PB_RunAttributeLine(*this, m.horizontal, x0 - x1, y0 - y1, slope, m.horizontal ? x0 : y0, m.horizontal ? y0 : x0,
                        m.horizontal ? x1 : y1);
    // Undoes the level choice, so the next line starts from the full-size texture and masks.
    if (textured)
        RestoreTexture();
}

// The base class declares these names non-virtual, so a call reaches these versions only through a
// CPB_LineScannerEnv, not through a base reference.
void CPB_LineScannerEnv::LowLevelHorizontalLineColor(int32_t slope, int32_t x0, int32_t y0, int32_t x1) {
    EnvLine<SPB_LinePixel32, false>(*this, slope, x0, y0, x1);
}
void CPB_LineScannerEnv::LowLevelVerticalLineColor(int32_t slope, int32_t y0, int32_t x0, int32_t y1) {
    EnvLine<SPB_LinePixel32, true>(*this, slope, y0, x0, y1);
}
void CPB_LineScannerEnv::LowLevelHorizontalLineColor16(int32_t slope, int32_t x0, int32_t y0, int32_t x1) {
    EnvLine<SPB_LinePixel16, false>(*this, slope, x0, y0, x1);
}
void CPB_LineScannerEnv::LowLevelVerticalLineColor16(int32_t slope, int32_t y0, int32_t x0, int32_t y1) {
    EnvLine<SPB_LinePixel16, true>(*this, slope, y0, x0, y1);
}

// Does for mTexU and mTexV what SelectMIP does for the values in the base scanner. A null or
// invalid map leaves the line on the full-size texture.
void SelectMIPLight(CPB_MipMap* map, CPB_LineScannerEnv* s, float slope) {
    if (!map || !s || !map->Valid())
        return;
    const int level = PB_SelectLineMip(*map, s->mTexDu, s->mTexDv, slope);
    // Has to come before mCurrent is read, which then gives the texture of the chosen level.
    map->PickMip(level);
    s->mCurTexture = map->mCurrent;
    // Each level halves the coordinates: at level 2, texel 200 becomes 50. The steps shrink
    // equally and keep their sign, and the masks have to change with them or lookups would run
    // past the smaller texture.
    s->mTexU >>= level;
    s->mTexV >>= level;
    s->mTexDu >>= level;
    s->mTexDv >>= level;
    s->mMaskU = static_cast<uint32_t>(map->MaskU(level));
    s->mMaskV = static_cast<uint32_t>(map->MaskV(level));
}
