/*
 * Draws the pixels between two scanner edges row by row, handling several colour fields in one
 * 32-bit multiplication. LiteralSpan orders the edges, turns each row into a clipped run and hands
 * it to Span, which evaluates the depth and colour planes, gets texture coordinates from
 * Coordinates, tests the depth and calls the pixel function chosen by the loop. A Ctx carries the
 * scanner, template word, sampler and row through these calls. The arithmetic is unsigned, so
 * overflow wraps instead of being undefined. The scanner's edge positions move on before the
 * return, so successive calls must take the rows in order.
 */
#include "tests/raster3d/support/span_literal.h"

#include <utility>
#include <vector>

#include "media/support/pb_numeric.h"
#include "raster3d/pb_multiply_tables.h"
#include "raster3d/pb_scanner_gouraud.h"

namespace {

using u32 = uint32_t;

u32 W(int32_t v) {
    return static_cast<u32>(v);
}
// Back to signed for comparisons and for right shifts that must keep the sign, such as the shift
// to a mip level.
int32_t S(u32 v) {
    return static_cast<int32_t>(v);
}

// Fixed for one call of LiteralSpan except y, which is set for each row. t is null when the
// scanner is not a CPB_ScannerGouraud; the flat and Gouraud loops do not touch it.
struct Ctx {
    CPB_Scanner* s;
    CPB_ScannerGouraud* t;
    uint32_t F;
    EPB_Sampler sampler;
    LiteralLoop loop;
    int32_t y;
};

// ---- Two lanes to a multiplication.

u32 LaneBlend32(u32 S_, u32 D, u32 a) {
    // These two bytes stay scaled by 256, which already puts them at bits 8 and 24; the mask only
    // cuts off their fractions.
    const u32 odd = ((((S_ >> 8) & 0xFF00FF) - ((D >> 8) & 0xFF00FF)) * a + ((D >> 8) & 0xFF00FF) * 256) & 0xFF00FF00;
    // A negative difference borrows from the higher bits and the added D repays it. From 200
    // towards 100 with a = 128 the product is -12800, which shifts to 2^24 - 50; plus 200 that is
    // 2^24 + 150, and the mask leaves 150.
    const u32 even = ((D & 0xFF00FF) + ((((S_ & 0xFF00FF) - (D & 0xFF00FF)) * a) >> 8)) & 0xFF00FF;
    return odd | even;
}

u32 LaneBlend16(u32 S_, u32 D, u32 a5) {
    // M selects red and blue, which the gap left by green keeps apart. G cuts the green sum back
    // to the bits of the 16-bit word that M leaves free.
    const u32 M = static_cast<u32>(grbmask16), N = ~M, G = N & 0xFFE0;
    const u32 rb = ((D & M) + ((((S_ & M) - (D & M)) * a5) >> 5)) & M;
    // Green comes down by 5 and is then scaled by 32, so the sum lies in place without a shift: 10
    // towards 20 with a5 = 16 gives 160 + 320 = 480, which is 15 at bit 5.
    const u32 g = ((((S_ & N) >> 5) - ((D & N) >> 5)) * a5 + ((D & N) >> 5) * 32) & G;
    return rb | g;
}

u32 Dither(int32_t x, int32_t y) {
    return gDitherMatrix[y & 3][x & 3];
}
// Reduces an 8-bit weight to 32nds, with the position deciding the rounding. A weight of 100 is
// 12.5 of them: a matrix share of 0 to 3 gives 12, and 4 to 7 gives 13.
u32 QWeight(u32 a, int32_t x, int32_t y) {
    return (a + (gPB_QDitherMatrix[y & 3][x & 3] >> 5)) >> 3;
}

// Keeps the top five bits of the red, green and blue bytes and drops the alpha byte. The layout is
// fixed here, whereas LaneBlend16 follows the run-time mask, so the two fit together only while
// that mask describes 5-5-5.
u32 Pack555(u32 T) {
    return ((T >> 9) & 0x7C00) | ((T >> 6) & 0x03E0) | ((T >> 3) & 0x001F);
}

// ---- Destination access, rows by the signed pitch.

u32* Row32(const CPB_PixelBucket& b, int32_t y) {
    // The stride counts bytes and is halved twice to count words. The product is formed in
    // ptrdiff_t, so a negative stride walks upwards from row 0.
    return reinterpret_cast<u32*>(b.mRow0) + ptrdiff_t{y} * (b.mRowStride >> 2);
}
uint16_t* Row16(const CPB_PixelBucket& b, int32_t y) {
    return reinterpret_cast<uint16_t*>(b.mRow0) + ptrdiff_t{y} * (b.mRowStride >> 1);
}
// Tells 16 bit from 32 bit only. FlatPixel also draws 8-bit destinations and therefore goes by the
// bucket's depth instead.
bool Is16(u32 F) {
    return (F & kPB_EdgeDest16) != 0;
}
u32 ReadDest(const Ctx& c, int32_t x) {
    return Is16(c.F) ? Row16(c.s->mBucket, c.y)[x] : Row32(c.s->mBucket, c.y)[x];
}
void Store(const Ctx& c, int32_t x, u32 v) {
    if (Is16(c.F))
        Row16(c.s->mBucket, c.y)[x] = static_cast<uint16_t>(v);
    else
        Row32(c.s->mBucket, c.y)[x] = v;
}

// ---- Texels: the word index formed as an unsigned 32-bit value.

u32 Texel(const Ctx& c, u32 column, u32 row) {
    const u32* base = reinterpret_cast<const u32*>(c.t->mTexture->mRow0);
    // The index wraps at 32 bits and is widened without a sign, so it is a true offset only for a
    // stride that is not negative.
    return base[u32(column + row * u32(c.t->mTexture->mRowStride >> 2))];
}

// Each byte is cut to six bits so that weights adding up to 4 cannot carry into the next byte: 63
// * 4 = 252. The last sum is left undivided, which returns it to the 8-bit scale, so a byte of 255
// comes out as 252 and 203 as 200.
u32 Packed(u32 t00, u32 t10, u32 t01, u32 t11, u32 fu, u32 fv) {
    t00 = (t00 >> 2) & 0x3F3F3F3F, t10 = (t10 >> 2) & 0x3F3F3F3F;
    t01 = (t01 >> 2) & 0x3F3F3F3F, t11 = (t11 >> 2) & 0x3F3F3F3F;
    const u32 top = ((t00 * (4 - fu) + t10 * fu) >> 2) & 0x3F3F3F3F;
    const u32 bottom = ((t01 * (4 - fu) + t11 * fu) >> 2) & 0x3F3F3F3F;
    return top * (4 - fv) + bottom * fv;
}

// Coordinates have 17 fraction bits: bit 17 upwards is the texel, bits 15 and 16 the quarter, bits
// 9 to 16 the 256th. The masks serve as size less one, so they must belong to powers of two.
u32 Fetch(const Ctx& c, int32_t u, int32_t v) {
    const u32 mu = W(c.t->mTexMaskU), mv = W(c.t->mTexMaskV);
    const u32 uu = W(u), vv = W(v);
    switch (c.sampler) {
        case EPB_Sampler::kPoint: return Texel(c, (uu >> 17) & mu, (vv >> 17) & mv);
        case EPB_Sampler::kBilerp: {
            const u32 i = (uu >> 17) & mu, j = (vv >> 17) & mv;
            // The neighbour of the last texel is the first one, so the filter runs on across the
            // seam of a repeating texture.
            const u32 i1 = i == mu ? 0 : i + 1, j1 = j == mv ? 0 : j + 1;
            return Packed(Texel(c, i, j), Texel(c, i1, j), Texel(c, i, j1), Texel(c, i1, j1), (uu >> 15) & 3,
                          (vv >> 15) & 3);
        }
        case EPB_Sampler::kClampBilerp: {
            // The index is taken unsigned, so a negative coordinate becomes a very large one and
            // is held at the far edge when the mask is smaller. Once held, both neighbours are the
            // same texel and the fraction no longer matters.
            u32 ui = uu >> 17, vi = vv >> 17;
            if (ui & ~mu)
                ui = mu;
            if (vi & ~mv)
                vi = mv;
            const u32 right = ui < mu ? 1 : 0, down = vi < mv ? 1 : 0;
            return Packed(Texel(c, ui, vi), Texel(c, ui + right, vi), Texel(c, ui, vi + down),
                          Texel(c, ui + right, vi + down), (uu >> 15) & 3, (vv >> 15) & 3);
        }
        case EPB_Sampler::kBilerpA: {
            const u32 i = (uu >> 17) & mu, j = (vv >> 17) & mv;
            const u32 i1 = i == mu ? 0 : i + 1, j1 = j == mv ? 0 : j + 1;
            const int32_t fu = S((uu >> 9) & 0xFF), fv = S((vv >> 9) & 0xFF);
            const u32 T00 = Texel(c, i, j), T10 = Texel(c, i1, j), T01 = Texel(c, i, j1), T11 = Texel(c, i1, j1);
            u32 out = 0;
            for (int k = 0; k < 32; k += 8) {
                const int32_t p = S((T00 >> k) & 255), q = S((T10 >> k) & 255);
                const int32_t r = S((T01 >> k) & 255), s = S((T11 >> k) & 255);
                // The arithmetic is signed, so each step rounds down also when falling: from 20
                // towards 10 with fu = 1, -10 >> 8 is -1 and the result is 19.
                const int32_t top = p + (((q - p) * fu) >> 8), bottom = r + (((s - r) * fu) >> 8);
                out |= W(top + (((bottom - top) * fv) >> 8)) << k;
            }
            return out;
        }
        // Texel8Pixel reads its own 8-bit texels, so this case has nothing to fetch.
        case EPB_Sampler::kTexel8: break;
    }
    return 0;
}

// ---- Each family's pixel.

void GouraudPixel(const Ctx& c, int32_t x, int32_t R_, int32_t G_, int32_t B_) {
    const u32 R = W(R_), G = W(G_), B = W(B_);
    const u32 a = W(c.s->mAlpha);
    const bool blend = c.F & kPB_EdgeAlpha;
    if (blend && a == 0)
        return;
    u32 src;
    if (!Is16(c.F)) {
        // The channels have 17 fraction bits, and each shift moves bit 17 to the bottom of its
        // byte. Nothing is clamped: a channel above 255 would run into the next one.
        src = ((R >> 1) & 0x7FFF0000) | ((G >> 9) & 0x7FFF00) | (B >> 17);
    } else {
        const u32 d = Dither(x, c.y);
        // One 5-bit level is 2^20 here, so the dither is added at that scale before the fraction
        // is cut, and bit 20 then moves to bit 10, 5 or 0.
        src = blend ? (((R + d) >> 10) & 0x3FFC00) | (((G + d) >> 15) & 0x1FFE0) | ((B + d) >> 20)
                    : (((R + d) >> 10) & 0xFC00) | (((G + d) >> 15) & 0xFFE0) | ((B + d) >> 20);
    }
    // Full opacity needs its own path, because the blend at 255 stops short: white over black
    // would give 255 * 255 >> 8 = 254.
    if (!blend || a > 254)
        return Store(c, x, src);
    Store(c, x, Is16(c.F) ? LaneBlend16(src, ReadDest(c, x), QWeight(a, x, c.y)) : LaneBlend32(src, ReadDest(c, x), a));
}

void FlatPixel(const Ctx& c, int32_t x) {
    // The colour is used as it stands, so it must already be in the destination's format.
    const u32 K = c.s->mColor;
    const u32 a = W(c.s->mAlpha);
    const int depth = c.s->mBucket.mDepth;
    uint8_t* row8 = c.s->mBucket.mRow0 + ptrdiff_t{c.y} * c.s->mBucket.mRowStride;
    if (!(c.F & kPB_EdgeAlpha)) {
        if (depth == 8)
            row8[x] = static_cast<uint8_t>(K);
        else if (depth == 16)
            Row16(c.s->mBucket, c.y)[x] = static_cast<uint16_t>(K);
        else
            Row32(c.s->mBucket, c.y)[x] = K;
        return;
    }
    if (depth == 8) {
        const u32 k = K & 0xFF, old = row8[x];
        row8[x] = static_cast<uint8_t>(k + (((old - k) * a) >> 8));
    } else if (depth == 16) {
        const u32 k = K & 0xFFFF, old = Row16(c.s->mBucket, c.y)[x];
        // The weight is not dithered and 255 has no shortcut, so it becomes 31 thirty-seconds: a
        // field going from 0 to 31 stops at 961 >> 5 = 30.
        Row16(c.s->mBucket, c.y)[x] = static_cast<uint16_t>(LaneBlend16(k, old, a >> 3));
    } else {
        Row32(c.s->mBucket, c.y)[x] = LaneBlend32(K, Row32(c.s->mBucket, c.y)[x], a);
    }
}

void Texel8Pixel(const Ctx& c, int32_t x, int32_t u, int32_t v) {
    const u32 d = Dither(x, c.y) >> 3;
    // Half a texel is taken off and a dither smaller than a texel put back, so a position between
    // two texel centres falls on one or the other depending on the pixel.
    const u32 column = ((W(u) - 0x10000 + d) >> 17) & W(c.t->mTexMaskU);
    const u32 row = ((W(v) - 0x10000 + d) >> 17) & W(c.t->mTexMaskV);
    const uint8_t texel = c.t->mTexture->mRow0[u32(row * u32(c.t->mTexture->mRowStride) + column)];
    // Table entry times opacity, a weight in 65536ths. 255 * 255 = 65025 still blends with weight
    // 254, while 255 * 256 = 65280 passes 0xFEFF and gives the plain colour.
    const u32 coverage = u32{c.s->mAlphaTable[texel]} * W(c.s->mAlpha);
    const CPB_PixelBucket& aux = c.t->mAuxBucket;
    if (!Is16(c.F)) {
        const u32 e = Row32(aux, c.y)[x], k = c.s->mColor;
        // The background is the auxiliary bucket, not the destination, so even a pixel without
        // coverage is copied across. Both buckets are addressed by the same x and y.
        if (coverage < 256)
            return Store(c, x, e);
        if (coverage > 0xFEFF)
            return Store(c, x, k);
        const u32 a = coverage >> 8;
        const u32 eH = (e >> 8) & 0x00FF00FF, eL = e & 0x00FF00FF, kH = (k >> 8) & 0x00FF00FF, kL = k & 0x00FF00FF;
        return Store(c, x, (((eH << 8) + (kH - eH) * a) & 0xFF00FF00) | ((eL + (((kL - eL) * a) >> 8)) & 0x00FF00FF));
    }
    const u32 e = Row16(aux, c.y)[x], k = c.s->mColor & 0xFFFF;
    if (coverage < 256)
        return Store(c, x, e);
    if (coverage > 0xFEFF)
        return Store(c, x, k);
    const u32 a5 = QWeight(coverage >> 8, x, c.y);
    const u32 m = W(grbmask16), n = ~m;
    const u32 eRB = e & m, eG = (e & n) >> 5, kG = (k & n) >> 5;
    // Green is scaled by 32 and needs no shift back. The complement of the red and blue mask also
    // has bits above 15, which 0xFFE0 removes.
    Store(c, x, ((eRB + (((k & m) - eRB) * a5 >> 5)) & m) | (((eG << 5) + (kG - eG) * a5) & n & 0xFFE0));
}

/// The texture scanner's store or blend of a texel word T by the scanner's alpha (or, with texel alpha, by its own).
void TexelPixel(const Ctx& c, int32_t x, u32 T) {
    u32 a = W(c.s->mAlpha);
    const bool perTexel = c.F & kPB_EdgeTexelAlpha;
    if (perTexel) {
        // The texel's top byte goes through the alpha table before the scanner's opacity scales
        // it, so the table decides what a texel alpha means.
        const u32 cv = u32{c.s->mAlphaTable[T >> 24]} * a;
        a = cv >> 8;
    } else if (!(c.F & kPB_EdgeAlpha)) {
        return Store(c, x, Is16(c.F) ? Pack555(T) : T);
    }
    if (a == 0)
        return;
    const u32 src = Is16(c.F) ? Pack555(T) : T;
    // For a weight from the table this is the same limit as a product above 0xFEFF, since 0xFF00
    // >> 8 is 255.
    if (a > 254)
        return Store(c, x, src);
    Store(c, x, Is16(c.F) ? LaneBlend16(src, ReadDest(c, x), QWeight(a, x, c.y)) : LaneBlend32(src, ReadDest(c, x), a));
}

void RGBPixel(const Ctx& c, int32_t x, u32 t, int32_t R_, int32_t G_, int32_t B_) {
    const u32 r = W(R_), g = W(G_), b = W(B_);
    u32 n;
    if (!Is16(c.F)) {
        // A multiply table has 256 columns to a row: the top five bits of the texel channel choose
        // the row and the 8-bit level the column.
        n = (W(bm_32[((t >> 11) & 0x1f00) + (r >> 17)]) << 16) | (W(bm_32[((t >> 3) & 0x1f00) + (g >> 17)]) << 8) |
            W(bm_32[((t << 5) & 0x1f00) + (b >> 17)]);
    } else {
        const u32 d = Dither(x, c.y);
        // The 16-bit tables have rows of 128 columns. The shift by 19 leaves half steps of a 5-bit
        // level, and the dither is added before it.
        n = W(rm_16[((t >> 12) & 0xf80) + ((r + d) >> 19)]) | W(gm_16[((t >> 4) & 0xf80) + ((g + d) >> 19)]) |
            W(bm_16[((t << 4) & 0xf80) + ((b + d) >> 19)]);
    }
    u32 a = W(c.s->mAlpha);
    if (c.F & kPB_EdgeTexelAlpha) {
        const u32 cv = u32{c.s->mAlphaTable[t >> 24]} * a;
        if ((cv >> 8) == 0)
            return;
        if (cv > 0xfeff)
            return Store(c, x, n);
        a = cv >> 8;
    } else if (!(c.F & kPB_EdgeAlpha)) {
        return Store(c, x, n);
    } else {
        if (a == 0)
            return;
        if (a > 254)
            return Store(c, x, n);
    }
    const u32 p = ReadDest(c, x);
    if (!Is16(c.F)) {
        const u32 lo = ((((n & 0xff00ff) - (p & 0xff00ff)) * a) >> 8) + (p & 0xff00ff);
        const u32 hi = (((p >> 8) & 0xff00ff) << 8) + ((((n >> 8) & 0xff00ff) - ((p >> 8) & 0xff00ff)) * a);
        return Store(c, x, (hi & 0xff00ff00) | (lo & 0xff00ff));
    }
    const u32 w = (a + (gPB_QDitherMatrix[c.y & 3][x & 3] >> 5)) >> 3;
    const u32 m = W(grbmask16);
    const u32 rb = ((((n & m) - (p & m)) * w) >> 5) + (p & m);
    const u32 sg = (n & ~m) >> 5, dg = (p & ~m) >> 5;
    const u32 gr = (dg << 5) + (sg - dg) * w;
    Store(c, x, (rb & m) | (gr & ~m & 0xffe0));
}

/// Four texels in 256ths, all four bytes, two bytes to a multiplication: across, then down.
u32 PairBlend(u32 P, u32 Q, u32 f) {
    // Gives P exactly for f = 0 and never quite Q, since f ends at 255. Bytes 0 and 2 are shifted
    // down here; bytes 1 and 3 below stay scaled by 256.
    const u32 E = (((((Q & 0x00ff00ff) - (P & 0x00ff00ff)) * f) >> 8) + (P & 0x00ff00ff)) & 0x00ff00ff;
    const u32 O = ((((Q >> 8) & 0x00ff00ff) - ((P & 0xff00ff00) >> 8)) * f + (P & 0xff00ff00)) & 0xff00ff00;
    return O | E;
}
// The same positions and fractions as the kBilerpA case of Fetch, worked two bytes at a time;
// rounding down at each step makes the results agree.
u32 PairsA(const Ctx& c, int32_t u, int32_t v) {
    const u32 mu = W(c.t->mTexMaskU), mv = W(c.t->mTexMaskV);
    const u32 x0 = (W(u) >> 17) & mu, y0 = (W(v) >> 17) & mv;
    const u32 x1 = x0 == mu ? 0 : x0 + 1, y1 = y0 == mv ? 0 : y0 + 1;
    const u32 fx = (W(u) >> 9) & 255, fy = (W(v) >> 9) & 255;
    const u32 top = PairBlend(Texel(c, x0, y0), Texel(c, x1, y0), fx);
    const u32 bottom = PairBlend(Texel(c, x0, y1), Texel(c, x1, y1), fx);
    return PairBlend(top, bottom, fy);
}

// ---- The environment map alone: the texel under the dithered coordinates, lit through the multiply tables.

void EnvPixel(const Ctx& c, int32_t x, u32 u, u32 v, int32_t tu, int32_t tv) {
    const CPB_Scanner& s = *c.s;
    const CPB_ScannerGouraud& t = *c.t;
    // The fraction bits of an environment coordinate. With an mEnvShift of 8 this is 17, and a
    // coordinate of 3 << 17 is column 3.
    const u32 sh = W(25 - s.mEnvShift) & 31;
    const u32 d = gEnvDitherMatrix[c.y & 3][x & 3] >> 3;
    const u32 column = ((u + d) >> sh) & 255, row = ((v + d) >> sh) & 255;
    const u32 T = *(reinterpret_cast<const u32*>(t.mEnvBucket.mRow0) + S(row * W(t.mEnvBucket.mRowStride >> 2)) +
                    ptrdiff_t(column));
    const u32 R = (T >> 16) & 0xFF, G = (T >> 8) & 0xFF, B = T & 0xFF, A = T >> 24;
    // The whole pattern is compared, because a word holding only some of its bits must not count
    // as textured.
    const bool textured = (c.F & kPB_EdgeTextured) == kPB_EdgeTextured;
    const bool pairs = c.loop == LiteralLoop::kEnvAlphaTable && c.sampler == EPB_Sampler::kBilerpA;
    const u32 X = !textured ? 0 : pairs ? PairsA(c, tu, tv) : Fetch(c, tu, tv);
    u32 p;
    if (textured) {
        // Under a texture the row is the lit texel channel, L t / 2048.
        const u32 Lr = t.mEnvTint ? W(t.mEnvR) : 256, Lg = t.mEnvTint ? W(t.mEnvG) : 256,
                  Lb = t.mEnvTint ? W(t.mEnvB) : 256;
        // A light of 256 is neutral and leaves the channel's top five bits as the row: 256 * 200
        // >> 11 = 25 = 200 >> 3.
        const u32 rr = (Lr * ((X >> 16) & 0xFF)) >> 11, rg = (Lg * ((X >> 8) & 0xFF)) >> 11,
                  rb = (Lb * (X & 0xFF)) >> 11;
        if (Is16(c.F)) {
            const u32 e = Dither(x, c.y) >> sh;
            p = W(rm_16[rr * 128 + ((R + e) >> 2)]) | W(gm_16[rg * 128 + ((G + e) >> 2)]) |
                W(bm_16[rb * 128 + ((B + e) >> 2)]);
        } else {
            p = W(bm_32[rr * 256 + R]) << 16 | W(bm_32[rg * 256 + G]) << 8 | W(bm_32[rb * 256 + B]);
        }
    } else if (Is16(c.F)) {
        const u32 e = Dither(x, c.y) >> sh;
        // Without a texture the lit row is the same for the whole span, so the scanner holds it as
        // a ready offset into the table and only the column is added.
        p = W(gm_16[t.mEnvG16Half + S((G + e) >> 2)]) | W(rm_16[t.mEnvR16Half + S((R + e) >> 2)]) |
            W(bm_16[t.mEnvB16Half + S((B + e) >> 2)]);
    } else {
        p = W(bm_32[t.mEnvR16 + S(R)]) << 16 | W(bm_32[t.mEnvG16 + S(G)]) << 8 | W(bm_32[t.mEnvB16 + S(B)]);
    }
    u32 w;
    if (c.loop == LiteralLoop::kEnvMapAlpha || c.loop == LiteralLoop::kEnvAlphaTable) {
        // Without a texture X is 0, so kEnvAlphaTable reads entry 0 of the table.
        const u32 a = u32{s.mAlphaTable[c.loop == LiteralLoop::kEnvMapAlpha ? A : X >> 24]} * W(s.mAlpha);
        if ((a >> 8) == 0)
            return;
        if (a > 0xFEFF) {
            Store(c, x, p);
            return;
        }
        w = a >> 8;
    } else {
        if (!(c.F & kPB_EdgeAlpha)) {
            Store(c, x, p);
            return;
        }
        w = W(s.mAlpha);
        if (w == 0)
            return;
        if (w > 254) {
            Store(c, x, p);
            return;
        }
    }
    const u32 D = ReadDest(c, x);
    Store(c, x, Is16(c.F) ? LaneBlend16(p, D, QWeight(w, x, c.y)) : LaneBlend32(p, D, w));
}

// ---- Bump-mapped: the bump texel under the texel moves the environment lookup by its nibbles' offsets.

/// One nibble of four bump texels in 256ths, rounding down at each step.
int32_t BumpHalf(int32_t h00, int32_t h01, int32_t h10, int32_t h11, int32_t fs, int32_t ft) {
    // Mixes across, then down. Falling from 15 to 0 halfway gives -1920 >> 8 = -8 and so 7, not
    // 7.5 rounded up.
    const int32_t upper = h00 + (((h01 - h00) * fs) >> 8);
    const int32_t lower = h10 + (((h11 - h10) * fs) >> 8);
    return upper + (((lower - upper) * ft) >> 8);
}

void EnvBumpPixel(const Ctx& c, int32_t x, u32 u, u32 v, u32 s, u32 t) {
    const CPB_Scanner& sc = *c.s;
    const CPB_ScannerGouraud& g = *c.t;
    const u32 E = W(25 - sc.mEnvShift) & 31;
    const u32 mS = W(g.mTexMaskU), mT = W(g.mTexMaskV);
    const uint8_t* bump = g.mTexture2->mRow0;
    const u32 bp = u32(g.mTexture2->mRowStride);
    const u32 c0 = (s >> 17) & mS, r0 = (t >> 17) & mT;
    u32 X, high, low;
    if (c.sampler == EPB_Sampler::kPoint) {
        X = Texel(c, c0, r0);
        const u32 b = bump[u32(r0 * bp + c0)];
        high = b >> 4, low = b & 15;
    } else {
        // The texture's neighbours wrap to the first column and row, while the bump map's below
        // stay at the last; the two must not share indices.
        const u32 c1 = c0 < mS ? c0 + 1 : 0, r1 = r0 < mT ? r0 + 1 : 0;
        X = Packed(Texel(c, c0, r0), Texel(c, c1, r0), Texel(c, c0, r1), Texel(c, c1, r1), (s >> 15) & 3,
                   (t >> 15) & 3);
        const u32 bc = c0 == mS ? c0 : c0 + 1, br = r0 == mT ? r0 : r0 + 1;
        const int32_t b00 = bump[u32(r0 * bp + c0)], b01 = bump[u32(r0 * bp + bc)];
        const int32_t b10 = bump[u32(br * bp + c0)], b11 = bump[u32(br * bp + bc)];
        const int32_t fs = S((s >> 9) & 255), ft = S((t >> 9) & 255);
        high = W(BumpHalf(b00 >> 4, b01 >> 4, b10 >> 4, b11 >> 4, fs, ft));
        low = W(BumpHalf(b00 & 15, b01 & 15, b10 & 15, b11 & 15, fs, ft));
    }
    const u32 d = gEnvDitherMatrix[c.y & 3][x & 3] >> 3;
    // The offset is added as an unsigned byte and the sum taken modulo 256, so a negative one
    // steps back: column 1 with -3, read as 253, gives 254.
    const u32 column = (((u + d) >> E) + u32{static_cast<uint8_t>(g.mBumpOffsets[high])}) & 255;
    const u32 row = (((v + d) >> E) + u32{static_cast<uint8_t>(g.mBumpOffsets[low])}) & 255;
    const u32 T = *(reinterpret_cast<const u32*>(g.mEnvBucket.mRow0) + S(row * W(g.mEnvBucket.mRowStride >> 2)) +
                    ptrdiff_t(column));
    const u32 lR = g.mEnvTint ? W(g.mEnvR) : 256, lG = g.mEnvTint ? W(g.mEnvG) : 256,
              lB = g.mEnvTint ? W(g.mEnvB) : 256;
    const u32 rr = (((X >> 16) & 255) * lR) >> 11, rg = (((X >> 8) & 255) * lG) >> 11, rb = ((X & 255) * lB) >> 11;
    u32 P;
    if (Is16(c.F)) {
        const u32 dv = Dither(x, c.y) >> E;
        P = (W(rm_16[rr * 128 + ((((T >> 16) & 255) + dv) >> 2)]) |
             W(gm_16[rg * 128 + ((((T >> 8) & 255) + dv) >> 2)]) | W(bm_16[rb * 128 + (((T & 255) + dv) >> 2)])) &
            0xFFFF;
    } else {
        P = W(bm_32[rr * 256 + ((T >> 16) & 255)]) << 16 | W(bm_32[rg * 256 + ((T >> 8) & 255)]) << 8 |
            W(bm_32[rb * 256 + (T & 255)]);
    }
    // The screen door has chosen the pixel already; only the translucent spans weigh it.
    if (!(c.F & kPB_EdgeAlpha))
        return Store(c, x, P);
    const u32 a = W(sc.mAlpha);
    if (a == 0)
        return;
    if (a > 254)
        return Store(c, x, P);
    const u32 D = ReadDest(c, x);
    Store(c, x, Is16(c.F) ? LaneBlend16(P, D, QWeight(a, x, c.y)) : LaneBlend32(P, D, a));
}

// ---- Coordinates: affine, or perspective in runs of 2^k pixels.

int32_t T(float p) {
    // Wrapped into 32 bits, as texture coordinates wrap; the most negative value past 2^62 and for NaN.
    const double v = static_cast<double>(p) * 33554432.0;
    // The cast goes through int64_t because converting an out-of-range double straight to 32 bits
    // is undefined. NaN fails both comparisons and takes the other branch.
    return v >= -0x1p62 && v < 0x1p62 ? static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(v)))
                                      : INT32_MIN;
}

std::vector<std::pair<int32_t, int32_t>> Coordinates(const Ctx& c, int32_t xs, int32_t xe) {
    const CPB_Scanner& s = *c.s;
    const int L = s.mMipLevel & 31;
    // Filters sample between texel centres and need the half texel taken off. kTexel8 is not among
    // them because Texel8Pixel subtracts it later, together with its dither.
    const bool filtered =
        c.loop == LiteralLoop::kBilerp || c.loop == LiteralLoop::kClampBilerp ||
        ((c.loop == LiteralLoop::kRGB || c.loop == LiteralLoop::kEnvAlphaTable || c.loop == LiteralLoop::kEnvBump) &&
         c.sampler != EPB_Sampler::kPoint);
    const u32 K = filtered ? 0x10000 : 0;
    const u32 dx = W(xs) - W(s.mPlaneX), dy = W(c.y) - W(s.mPlaneY);
    std::vector<std::pair<int32_t, int32_t>> out;
    if (!(c.F & kPB_EdgePerspective)) {
        int32_t u = S(W(s.mDuDx) * dx + W(s.mU0) + W(s.mDuDy) * dy - K) >> L;
        int32_t v = S(W(s.mDvDx) * dx + W(s.mV0) + W(s.mDvDy) * dy - K) >> L;
        // The step is rounded down to the level once and then added up, so the pixels follow that
        // rounded step and not the exact plane.
        for (int32_t x = xs; x < xe; ++x, u = S(W(u) + W(s.mDuDx >> L)), v = S(W(v) + W(s.mDvDx >> L)))
            out.emplace_back(u, v);
        return out;
    }
    const u32 mag = s.mDzDx < 0 ? 0u - W(s.mDzDx) : W(s.mDzDx);
    // The steeper the depth, the shorter the run between exact divisions: a slope of 1000 gives 32
    // pixels, one of 2048 gives 16.
    const int k = mag < 32 ? 6 : mag < 2048 ? 5 : mag < 524288 ? 4 : 3;
    const int n = 1 << k;
    const float Dq = float(n) * s.mDzDxF, Du = float(n) * s.mDuDxF, Dv = float(n) * s.mDvDxF;
    const float fx = float(S(dx)), fy = float(S(dy));
    float q = (fx * s.mDzDxF + s.mZ0F) + fy * s.mDzDyF;
    float uq = (fx * s.mDuDxF + s.mU0F) + fy * s.mDuDyF;
    float vq = (fx * s.mDvDxF + s.mV0F) + fy * s.mDvDyF;
    // At constant depth the coordinates are linear, so one run covers the span, though its slope
    // is still measured over n pixels.
    const int m = s.mDzDx == 0 ? xe - xs : n;
    float r = 1 / q;
    int32_t us = S(W(T(uq * r)) - K) >> L, vs = S(W(T(vq * r)) - K) >> L;
    // From here on r belongs to the end of the current run, which is why the sums are advanced
    // before the loop starts.
    q += Dq, uq += Du, vq += Dv, r = 1 / q;
    for (int32_t x = xs; x < xe;) {
        const int32_t ue = S(W(T(uq * r)) - K) >> L, ve = S(W(T(vq * r)) - K) >> L;
        const int32_t du = S(W(ue) - W(us)) >> k, dv = S(W(ve) - W(vs)) >> k;
        const int32_t e = std::min(x + m, xe);
        if (e < xe)
            q += Dq, uq += Du, vq += Dv, r = 1 / q;
        for (int32_t i = 0; i < e - x; ++i)
            out.emplace_back(S(W(us) + W(du) * W(i)), S(W(vs) + W(dv) * W(i)));
        // The next run starts from the stepped value and not from ue: a distance of 100 over 8
        // pixels has a step of 12 and arrives at 96.
        us = S(W(us) + W(du) * W(e - x)), vs = S(W(vs) + W(dv) * W(e - x));
        x = e;
    }
    return out;
}

void Span(const Ctx& c, int32_t xs, int32_t xe) {
    const CPB_Scanner& s = *c.s;
    const u32 dx = W(xs) - W(s.mPlaneX), dy = W(c.y) - W(s.mPlaneY);
    u32 z = W(s.mDzDx) * dx + W(s.mZ0) + W(s.mDzDy) * dy + W(s.mZTranslate);
    u32 R = W(s.mR0) + dx * W(s.mDrDx) + dy * W(s.mDrDy);
    u32 G = W(s.mG0) + dx * W(s.mDgDx) + dy * W(s.mDgDy);
    u32 B = W(s.mB0) + dx * W(s.mDbDx) + dy * W(s.mDbDy);
    const bool env = c.loop == LiteralLoop::kEnvMapAlpha || c.loop == LiteralLoop::kEnvConstant ||
                     c.loop == LiteralLoop::kEnvAlphaTable || c.loop == LiteralLoop::kEnvBump;
    if (env) {
        // A coordinate that does not change along the span loses its fraction, so only the dither
        // is left below the texel boundary.
        const u32 whole = ~0u << ((25 - s.mEnvShift) & 31);
        if (s.mDrDx == 0)
            R &= whole;
        if (s.mDgDx == 0)
            G &= whole;
    }
    const bool textured = c.loop != LiteralLoop::kGouraud && c.loop != LiteralLoop::kFlat &&
                          (!env || (c.F & kPB_EdgeTextured) == kPB_EdgeTextured);
    const auto uv = textured ? Coordinates(c, xs, xe) : std::vector<std::pair<int32_t, int32_t>>(size_t(xe - xs));
    // Depth rows are mWidth entries apart, without padding. A word that tests or writes depth
    // needs a buffer here.
    int32_t* Z = s.mZBuffer ? s.mZBuffer + ptrdiff_t{c.y} * s.mBucket.mWidth : nullptr;
    const bool colour = c.F != kPB_EdgeZWrite && c.F != (kPB_EdgeZWrite | kPB_EdgeZTest);
    // Larger depths win. Flat spans lose against an equal depth, the other loops draw over it.
    const bool strict = c.loop == LiteralLoop::kFlat;
    for (int32_t x = xs; x < xe; ++x, z += W(s.mDzDx), R += W(s.mDrDx), G += W(s.mDgDx), B += W(s.mDbDx)) {
        // A pixel rejected here must not reach the depth write below, or it would hide later ones
        // without having been drawn. The loop header steps the planes, so skipping keeps them in
        // line.
        if ((c.F & kPB_EdgeAlphaDither) && !(Dither(x, c.y) < (W(s.mAlpha) << 12)))
            continue;
        if ((c.F & kPB_EdgeZTest) && (strict ? !(S(z) > Z[x]) : Z[x] > S(z)))
            continue;
        if (c.F & kPB_EdgeZWrite)
            Z[x] = S(z);
        if (!colour)
            continue;
        const auto [u, v] = uv[size_t(x - xs)];
        switch (c.loop) {
            case LiteralLoop::kGouraud: GouraudPixel(c, x, S(R), S(G), S(B)); break;
            case LiteralLoop::kFlat: FlatPixel(c, x); break;
            case LiteralLoop::kTexel8: Texel8Pixel(c, x, u, v); break;
            case LiteralLoop::kPoint:
            case LiteralLoop::kTexelAlpha:
            case LiteralLoop::kBilerp:
            case LiteralLoop::kClampBilerp: TexelPixel(c, x, Fetch(c, u, v)); break;
            case LiteralLoop::kRGB: RGBPixel(c, x, Fetch(c, u, v), S(R), S(G), S(B)); break;
            case LiteralLoop::kEnvMapAlpha:
            case LiteralLoop::kEnvConstant:
            case LiteralLoop::kEnvAlphaTable: EnvPixel(c, x, R, G, u, v); break;
            case LiteralLoop::kEnvBump: EnvBumpPixel(c, x, R, G, W(u), W(v)); break;
        }
    }
}

}  // namespace

int LiteralSpan(LiteralLoop loop, uint32_t word, EPB_Sampler sampler, CPB_Scanner* s, unsigned a, unsigned b, int first,
                int end) {
    if (end <= first)
        return end;
    unsigned l = a, r = b;
    // Edges that start at the same x are ordered by their steps, since the one with the smaller
    // step is on the left from the next row on.
    if (s->mEdgeX[a] > s->mEdgeX[b] || (s->mEdgeX[a] == s->mEdgeX[b] && s->mEdgeStep[a] > s->mEdgeStep[b]))
        l = b, r = a;
    u32 xl = W(s->mEdgeX[l]), xr = W(s->mEdgeX[r]);
    // Only these three loops obey the caller's sampler; the others bring their own.
    const EPB_Sampler own =
        loop == LiteralLoop::kBilerp        ? EPB_Sampler::kBilerp
        : loop == LiteralLoop::kClampBilerp ? EPB_Sampler::kClampBilerp
        : loop == LiteralLoop::kRGB || loop == LiteralLoop::kEnvAlphaTable || loop == LiteralLoop::kEnvBump
            ? sampler
            : EPB_Sampler::kPoint;
    Ctx c{s, dynamic_cast<CPB_ScannerGouraud*>(s), word, own, loop, 0};
    for (int y = first; y < end; ++y) {
        // Edges have 12 fraction bits and a pixel's centre lies at 0x800. An edge at 2.5, or
        // 0x2800, gives start 2 and, as the right edge, stop 3, so a centre on either edge is
        // drawn.
        int32_t start = S(xl + 0x7ff) >> 12, stop = S(xr + 0x800) >> 12;
        // Only the left and right sides are clipped, so the rows must already lie within the
        // destination.
        if (start < s->mClipRect.left)
            start = s->mClipRect.left;
        if (stop > s->mClipRect.right)
            stop = s->mClipRect.right;
        c.y = y;
        if (start < stop)
            Span(c, start, stop);
        xl += W(s->mEdgeStep[l]), xr += W(s->mEdgeStep[r]);
    }
    // Leaves the edges where the next call continues. One multiplication equals the repeated
    // additions because both wrap modulo 2^32.
    s->mEdgeX[l] = S(W(s->mEdgeX[l]) + W(s->mEdgeStep[l]) * W(end - first));
    s->mEdgeX[r] = S(W(s->mEdgeX[r]) + W(s->mEdgeStep[r]) * W(end - first));
    return end;
}
