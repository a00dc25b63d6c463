/*
 * Draws spans from a description of their behaviour, computing each colour field separately and in
 * plain arithmetic. ReferenceSpan walks the rows between two edges and gives each clipped run to a
 * RunPainter. Its Paint steps depth and colour, tests the pixel, and passes it to Pixel, which
 * samples the texture or environment map, forms the source colour and blends it as the switches
 * say. Signed sums go through helpers that wrap at 32 bits. The scanner's edges are moved on at
 * the end, so calls must take the rows in order, and the scanner must be of the type that the
 * switches call for.
 */
#include "tests/raster3d/support/span_reference.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "media/support/pb_numeric.h"
#include "raster3d/pb_scanner_gouraud.h"

namespace {

// The dither tables as they were always given, kept apart from the compiled ones so that those are checked too.
// Entries in units of 4096; the weight dither has 240 where the threshold has 248.
constexpr uint32_t kThreshold[16] = {8, 184, 104, 216, 152, 40, 248, 82, 200, 120, 168, 24, 88, 232, 56, 136};
constexpr uint32_t kWeightDither[16] = {8, 184, 104, 216, 152, 40, 240, 82, 200, 120, 168, 24, 88, 232, 56, 136};

constexpr int32_t kChannelTop = (1 << 25) - 1;  // the largest 8.17 channel
// Coordinates have 17 fraction bits, so a texel is 0x20000 wide.
constexpr int32_t kHalfTexel = 0x10000;

// The factor makes 2^20, one 5-bit level of an 8.17 channel, the limit: the largest entry gives
// 248 * 4096 = 1015808, just below it. The masks also fold negative positions into the table.
uint32_t Threshold(int32_t x, int32_t y) {
    return kThreshold[(y & 3) * 4 + (x & 3)] * 4096;
}
/// The environment dither entry: the threshold shifted by amount + 12, and 0 for a shift of 32 or more either way.
uint32_t EnvDither(int amount, int32_t x, int32_t y) {
    const uint32_t base = kThreshold[(y & 3) * 4 + (x & 3)];
    const int shift = amount + 12;
    // Shifting a 32-bit value by 32 or more is undefined, so those amounts are answered here. An
    // amount of 0 gives the same value as Threshold, and -15 turns an entry of 184 into 184 >> 3 =
    // 23.
    if (shift >= 32 || shift <= -32)
        return 0;
    return shift > 0 ? base << shift : base >> -shift;
}
/// The environment map's mask along a side of n texels: the largest power of two within it, at most 256, less one.
uint32_t EnvMask(int32_t n) {
    // A side of 100 gives 64 - 1 = 63. Zero and negative sides are raised to 1 and give mask 0, so
    // the lookup stays at the first texel.
    return n >= 256 ? 255u : std::bit_floor(static_cast<uint32_t>(std::max(n, 1))) - 1;
}
// Yields 0 to 7, the part of an 8-bit weight that is lost when it is reduced to 32nds.
uint32_t WeightDither(int32_t x, int32_t y) {
    return kWeightDither[(y & 3) * 4 + (x & 3)] >> 5;
}

// Signed overflow is undefined, so the sum is formed unsigned and wraps. Planes and coordinates do
// pass the ends of the range, and Sub and Times wrap for the same reason.
int32_t Add(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
int32_t Sub(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
int32_t Times(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}
// The value of a plane dx, dy pixels from its origin. Intermediate overflow does no harm, because
// the final sum is right modulo 2^32.
int32_t PlaneAt(int32_t q0, int32_t dqdx, int32_t dqdy, int32_t dx, int32_t dy) {
    return Add(Add(q0, Times(dx, dqdx)), Times(dy, dqdy));
}

/// A perspective product as a fixed-point coordinate: times 2^25 in double, truncated, and taken modulo 2^32; the
/// most negative value when it is not a number or past 2^62.
int32_t ToFixed(float product) {
    const double scaled = static_cast<double>(product) * 33554432.0;
    // Written as a negated range so that NaN, which fails both comparisons, also lands here.
    if (!(scaled >= -0x1p62 && scaled < 0x1p62))
        return INT32_MIN;
    // fmod is exact and keeps the sign, so one correction by 2^32 is enough. A product of 64
    // scales to 2^31 and comes out as -2^31.
    const double wrapped = std::fmod(std::trunc(scaled), 4294967296.0);
    const double signedValue = wrapped >= 2147483648.0   ? wrapped - 4294967296.0
                               : wrapped < -2147483648.0 ? wrapped + 4294967296.0
                                                         : wrapped;
    return static_cast<int32_t>(signedValue);
}

uint32_t Byte(uint32_t word, int lane) {
    return (word >> (8 * lane)) & 0xFF;
}

// ---- Pixels of a bucket, wherever its row 0 lies.

uint32_t ReadPixel(const CPB_PixelBucket& b, int depth, int32_t x, int32_t y) {
    switch (depth) {
        case 8: return b.mRow0[ptrdiff_t{y} * b.mRowStride + x];
        case 16: {
            uint16_t v;
            std::memcpy(&v, reinterpret_cast<const uint16_t*>(b.mRow0) + ptrdiff_t{y} * (b.mRowStride >> 1) + x, 2);
            return v;
        }
        default: {
            uint32_t v;
            std::memcpy(&v, reinterpret_cast<const uint32_t*>(b.mRow0) + ptrdiff_t{y} * (b.mRowStride >> 2) + x, 4);
            return v;
        }
    }
}

// Follows ReadPixel's addressing. Bits of the value above the depth are cut off, so callers need
// not mask it.
void WritePixel(const CPB_PixelBucket& b, int depth, int32_t x, int32_t y, uint32_t value) {
    switch (depth) {
        case 8: b.mRow0[ptrdiff_t{y} * b.mRowStride + x] = static_cast<uint8_t>(value); break;
        case 16: {
            const uint16_t v = static_cast<uint16_t>(value);
            std::memcpy(reinterpret_cast<uint16_t*>(b.mRow0) + ptrdiff_t{y} * (b.mRowStride >> 1) + x, &v, 2);
            break;
        }
        default:
            std::memcpy(reinterpret_cast<uint32_t*>(b.mRow0) + ptrdiff_t{y} * (b.mRowStride >> 2) + x, &value, 4);
            break;
    }
}

// The row offset keeps its sign here, unlike the unsigned index of the literal loops, so bottom-up
// textures can be read too.
uint32_t Texel32(const CPB_PixelBucket& t, uint32_t column, uint32_t row) {
    uint32_t v;
    std::memcpy(&v, reinterpret_cast<const uint32_t*>(t.mRow0) + ptrdiff_t{row} * (t.mRowStride >> 2) + column, 4);
    return v;
}

uint32_t Texel8(const CPB_PixelBucket& t, uint32_t column, uint32_t row) {
    return t.mRow0[ptrdiff_t{row} * t.mRowStride + column];
}

// ---- Blends, field by field.

/// Each byte moves from old toward new by floor((new - old) a / 256).
uint32_t Blend32(uint32_t old, uint32_t next, int32_t a) {
    uint32_t out = 0;
    for (int lane = 0; lane < 4; ++lane) {
        const int32_t o = static_cast<int32_t>(Byte(old, lane)), n = static_cast<int32_t>(Byte(next, lane));
        // The right shift rounds down in both directions: 200 towards 100 with a = 1 has -100 >> 8
        // = -1 and gives 199. The result stays between the two bytes for weights up to 256, so no
        // lane spills into the next.
        out |= static_cast<uint32_t>(o + (((n - o) * a) >> 8)) << (8 * lane);
    }
    return out;
}

/// Each field of the current 16-bit layout, and the bits outside them as one field more, moves from old toward new
/// by floor((new - old) w / 32).
uint32_t Blend16(uint32_t old, uint32_t next, int32_t w) {
    const uint32_t red = static_cast<uint32_t>(grmask16), green = static_cast<uint32_t>(ggmask16),
                   blue = static_cast<uint32_t>(gbmask16);
    // The bits outside the three colours are blended as well, because a 16-bit layout may leave
    // some over: in 5-5-5 that is bit 15, in 5-6-5 there are none and the mask is 0.
    const uint32_t fields[4] = {red, green, blue, 0xFFFF & ~(red | green | blue)};
    uint32_t out = 0;
    for (uint32_t mask : fields) {
        // An empty mask has no lowest bit: countr_zero would return 32, and shifting by that is
        // undefined.
        if (mask == 0)
            continue;
        const int shift = std::countr_zero(mask);
        const int32_t o = static_cast<int32_t>((old & mask) >> shift), n = static_cast<int32_t>((next & mask) >> shift);
        out |= (static_cast<uint32_t>(o + (((n - o) * w) >> 5)) << shift) & mask;
    }
    return out;
}

// Uses the run-time field positions, so the result follows the current layout. Each argument must
// already fit its field.
uint32_t Pack16(uint32_t r5, uint32_t g5, uint32_t b5) {
    return (r5 << grshift16) | (g5 << ggshift16) | (b5 << gbshift16);
}

/// The multiply tables' rule: a 5-bit texel channel times an 8-bit level (128 neutral), or a 5-bit level read in
/// quarter steps (32 neutral); above the middle they add toward white.
uint32_t Multiply8(uint32_t texel5, int32_t column) {
    const int32_t t = static_cast<int32_t>(texel5);
    // For texel 16, column 64 gives 1024 >> 4 = 64, column 128 gives 256 + 128 - 256 = 128, which
    // is the texel itself at 8 bits, and column 255 would give 382 and is held at 255.
    return static_cast<uint32_t>(column <= 127 ? (column * t) >> 4 : std::min(2 * column + 8 * t - 256, 255));
}
uint32_t Multiply5(uint32_t texel5, int32_t column) {
    const int32_t t = static_cast<int32_t>(texel5);
    // For texel 20, column 16 gives 320 >> 5 = 10, column 32 gives 20 unchanged, and column 63
    // would give 51 and is held at 31.
    return static_cast<uint32_t>(column <= 31 ? (column * t) >> 5 : std::min(t + column - 32, 31));
}

// ---- One run of pixels.

class RunPainter {
public:
    // The cast is unchecked, so it is made only for switches that read textures, the auxiliary
    // bucket or the environment; such switches require a CPB_ScannerGouraud. The switches and
    // scanner are kept by reference and must outlive the painter.
    RunPainter(const SpanSwitches& sw, CPB_Scanner& s, int32_t y) : fSw(sw), fS(s), fY(y) {
        if (sw.sampler != SpanSwitches::Sampler::kNone || sw.opacity == SpanSwitches::Opacity::kMask ||
            sw.colour == SpanSwitches::Colour::kEnvironment || sw.colour == SpanSwitches::Colour::kEnvironmentTexel)
            fT = static_cast<CPB_ScannerGouraud*>(&s);
    }

    // Paints x0 up to but not including x1 on the painter's row. The run must already be clipped,
    // since nothing here checks it against the bucket.
    void Paint(int32_t x0, int32_t x1) {
        const int32_t dx = Sub(x0, fS.mPlaneX), dy = Sub(fY, fS.mPlaneY);
        int32_t z = Add(PlaneAt(fS.mZ0, fS.mDzDx, fS.mDzDy, dx, dy), fS.mZTranslate);
        int32_t r = PlaneAt(fS.mR0, fS.mDrDx, fS.mDrDy, dx, dy);
        int32_t g = PlaneAt(fS.mG0, fS.mDgDx, fS.mDgDy, dx, dy);
        int32_t b = PlaneAt(fS.mB0, fS.mDbDx, fS.mDbDy, dx, dy);
        if (Env()) {
            // A coordinate constant along the span starts on a texel boundary.
            const uint32_t whole = ~uint32_t{0} << EnvShift();
            // Only a coordinate with a zero step is cut; one that moves keeps its fraction so that
            // it crosses texels at the right pixels.
            if (fS.mDrDx == 0)
                r = static_cast<int32_t>(static_cast<uint32_t>(r) & whole);
            if (fS.mDgDx == 0)
                g = static_cast<int32_t>(static_cast<uint32_t>(g) & whole);
        }
        const std::vector<std::pair<int32_t, int32_t>> uv = Coordinates(x0, x1, dx, dy);
        // Stays null without a depth buffer, which is allowed only when the switches neither test
        // nor write depth. Rows are mWidth entries long.
        int32_t* depths = fS.mZBuffer ? fS.mZBuffer + ptrdiff_t{fY} * fS.mBucket.mWidth : nullptr;
        for (int32_t x = x0; x < x1; ++x) {
            bool drawn = true;
            // A larger depth wins; strictTest decides whether an equal one does.
            if (PB_Tests(fSw.depth))
                drawn = fSw.strictTest ? z > depths[x] : z >= depths[x];
            // Each of 16 neighbouring pixels has its own threshold. An opacity of 128 passes the
            // eight entries below 128, so half the pixels are drawn; 0 passes none and 255 all.
            if (drawn && fSw.screenDoor)
                drawn = Threshold(x, fY) < (static_cast<uint32_t>(fS.mAlpha) << 12);
            // Comes after both tests, so that a pixel left open by the screen door keeps its old
            // depth. It comes before the colour because depth-only spans write here and draw
            // nothing.
            if (drawn && PB_Writes(fSw.depth))
                depths[x] = z;
            if (drawn && fSw.colour != SpanSwitches::Colour::kNone)
                Pixel(x, uv[x - x0].first, uv[x - x0].second, r, g, b);
            // The steps are taken for rejected pixels too, or everything to their right would
            // shift.
            z = Add(z, fS.mDzDx);
            r = Add(r, fS.mDrDx);
            g = Add(g, fS.mDgDx);
            b = Add(b, fS.mDbDx);
        }
    }

private:
    const SpanSwitches& fSw;
    CPB_Scanner& fS;
    // Null unless the constructor found a switch that needs it; the sampling, environment and bump
    // methods rely on it without a check.
    CPB_ScannerGouraud* fT = nullptr;
    int32_t fY;

    // The mask keeps the shift count in the range that C++ defines.
    int Level() const { return fS.mMipLevel & 31; }
    bool Env() const {
        return fSw.colour == SpanSwitches::Colour::kEnvironment ||
               fSw.colour == SpanSwitches::Colour::kEnvironmentTexel;
    }
    /// The 16-bit environment colour dither, at the coordinates' shift but never so coarse that it leaves the
    /// table's row.
    uint32_t EnvColourDither(int32_t x) const {
        // With an mEnvShift of 8 the shift is 17 and the dither at most 7, one 5-bit step of an
        // 8-bit channel. At the lower limit of 12 it is at most 248, and (255 + 248) >> 2 = 125 is
        // still within the 128 columns.
        return Threshold(x, fY) >> std::min(31, std::max(12, 25 - fS.mEnvShift));
    }
    /// Fraction bits of an environment coordinate per texel.
    int EnvShift() const { return (25 - fS.mEnvShift) & 31; }

    /// The environment texel at (u, v), both moved by the same dither, then by whole texels: `moveU` columns and
    /// `moveV` rows, either taken modulo 256.
    uint32_t EnvTexel(int32_t x, int32_t u, int32_t v, uint32_t moveU, uint32_t moveV) const {
        const CPB_PixelBucket& map = fT->mEnvBucket;
        const uint32_t d = EnvDither(fSw.envDither, x, fY) >> 3;
        // The moves are unsigned bytes, so -3 arrives as 253. The mask repairs this for smaller
        // maps as well, since their sides divide 256: on 64 columns 253 & 63 = 61, which is 3 back
        // from 64.
        const uint32_t column = (((static_cast<uint32_t>(u) + d) >> EnvShift()) + moveU) & EnvMask(map.mWidth);
        const uint32_t row = (((static_cast<uint32_t>(v) + d) >> EnvShift()) + moveV) & EnvMask(map.mHeight);
        return Texel32(map, column, row);
    }

    /// How far the bump map moves the environment lookup at texture coordinates (u, v): the offsets of its high
    /// and low nibble, in columns and rows, as unsigned bytes.
    std::pair<uint32_t, uint32_t> BumpMoves(int32_t u, int32_t v) const {
        // Returns before the bump map is touched, so spans without bump mapping need no second
        // texture.
        if (fSw.bump == SpanSwitches::Bump::kNone)
            return {0, 0};
        const auto [high, low] = BumpNibbles(u, v);
        // The cast to a byte makes a negative offset count modulo 256, which is how EnvTexel adds
        // it.
        const auto offset = [&](uint32_t n) { return uint32_t{static_cast<uint8_t>(fT->mBumpOffsets[n])}; };
        return {offset(high), offset(low)};
    }

    /// The bump map's nibbles at the texel position of (u, v), high and low. The map lies on the texture's texel
    /// grid, under the texture's masks narrowed to its own size, so that a smaller map repeats.
    std::pair<uint32_t, uint32_t> BumpNibbles(int32_t u, int32_t v) const {
        const CPB_PixelBucket& bump = *fT->mTexture2;
        // Both masks must be a power of two less one for this to be the smaller of them: 255 & 63
        // = 63, and a 64-column map repeats four times under a 256-column texture.
        const uint32_t maskU = static_cast<uint32_t>(fT->mTexMaskU) & static_cast<uint32_t>(bump.mWidth - 1);
        const uint32_t maskV = static_cast<uint32_t>(fT->mTexMaskV) & static_cast<uint32_t>(bump.mHeight - 1);
        const uint32_t uu = static_cast<uint32_t>(u), vv = static_cast<uint32_t>(v);
        const uint32_t i = (uu >> 17) & maskU, j = (vv >> 17) & maskV;
        if (fSw.bump == SpanSwitches::Bump::kPoint) {
            const uint32_t b = Texel8(bump, i, j);
            return {b >> 4, b & 15};
        }
        // The neighbours are held at the last column and row; each nibble mixes in 256ths, rounding down.
        const uint32_t i1 = i < maskU ? i + 1 : i, j1 = j < maskV ? j + 1 : j;
        const int32_t fu = static_cast<int32_t>((uu >> 9) & 0xFF), fv = static_cast<int32_t>((vv >> 9) & 0xFF);
        // The first digit counts columns and the second rows, the reverse of the names in
        // EnvBumpPixel.
        const uint32_t b00 = Texel8(bump, i, j), b10 = Texel8(bump, i1, j), b01 = Texel8(bump, i, j1),
                       b11 = Texel8(bump, i1, j1);
        // The two nibbles are mixed apart, as they are separate numbers packed in one byte; mixing
        // whole bytes would carry between them.
        const auto mix = [&](int shift) {
            const auto nibble = [shift](uint32_t b) { return static_cast<int32_t>((b >> shift) & 15); };
            const int32_t top = nibble(b00) + (((nibble(b10) - nibble(b00)) * fu) >> 8);
            const int32_t bottom = nibble(b01) + (((nibble(b11) - nibble(b01)) * fu) >> 8);
            return static_cast<uint32_t>(top + (((bottom - top) * fv) >> 8));
        };
        return {mix(4), mix(0)};
    }

    int32_t Offset() const {
        using S = SpanSwitches::Sampler;
        // kDithered is left out because Sample takes the half texel off itself, after the shift to
        // the level. Subtracting it here too would move the texture by more than that.
        return fSw.sampler == S::kBilerp || fSw.sampler == S::kClampBilerp || fSw.sampler == S::kBilerpA ? kHalfTexel
                                                                                                         : 0;
    }
    /// A coordinate of level 0 at the level in use, offset for the filters.
    int32_t AtLevel(int32_t c) const { return Sub(c, Offset()) >> Level(); }

    std::vector<std::pair<int32_t, int32_t>> Coordinates(int32_t x0, int32_t x1, int32_t dx, int32_t dy) const {
        std::vector<std::pair<int32_t, int32_t>> out;
        if (fSw.coords == SpanSwitches::Coords::kAffine) {
            int32_t u = AtLevel(PlaneAt(fS.mU0, fS.mDuDx, fS.mDuDy, dx, dy));
            int32_t v = AtLevel(PlaneAt(fS.mV0, fS.mDvDx, fS.mDvDy, dx, dy));
            // The steps are shifted on their own and round down, also for negative slopes, so the
            // later pixels follow the rounded step.
            const int32_t du = fS.mDuDx >> Level(), dv = fS.mDvDx >> Level();
            for (int32_t x = x0; x < x1; ++x, u = Add(u, du), v = Add(v, dv))
                out.emplace_back(u, v);
        } else if (fSw.coords == SpanSwitches::Coords::kPerspective) {
            Perspective(x0, x1, dx, dy, out);
        } else {
            // Paint indexes the list for each drawn pixel, so spans without coordinates still need
            // one entry per pixel.
            out.assign(static_cast<size_t>(x1 - x0), {0, 0});
        }
        return out;
    }

    /// Exact coordinates at the run's start and every 2^k pixels, linear between; each run continues from the
    /// stepped values and aims at the exact point 2^k pixels on, also when it is cut short.
    void Perspective(int32_t x0, int32_t x1, int32_t dx, int32_t dy,
                     std::vector<std::pair<int32_t, int32_t>>& out) const {
        // Negated in unsigned arithmetic, because the most negative slope has no positive
        // counterpart in 32 signed bits.
        const uint32_t steep = fS.mDzDx < 0 ? 0u - static_cast<uint32_t>(fS.mDzDx) : static_cast<uint32_t>(fS.mDzDx);
        const int k = steep < 32 ? 6 : steep < 2048 ? 5 : steep < 0x80000 ? 4 : 3;
        const float n = static_cast<float>(1 << k);
        const float stepZ = fS.mDzDxF * n, stepU = fS.mDuDxF * n, stepV = fS.mDvDxF * n;
        const float fx = static_cast<float>(dx), fy = static_cast<float>(dy);
        // The order of the float operations is part of the result: grouping the sums differently
        // could round the last bit the other way and move a coordinate.
        float z = (fx * fS.mDzDxF + fS.mZ0F) + fS.mDzDyF * fy;
        float uz = (fx * fS.mDuDxF + fS.mU0F) + fS.mDuDyF * fy;
        float vz = (fx * fS.mDvDxF + fS.mV0F) + fS.mDvDyF * fy;
        // Constant depth makes the mapping linear, so a single run spans it all, while the slope
        // below is still taken over 2^k pixels.
        const int32_t run = fS.mDzDx == 0 ? x1 - x0 : int32_t{1} << k;
        float q = 1.0f / z;
        int32_t u = AtLevel(ToFixed(uz * q)), v = AtLevel(ToFixed(vz * q));
        // z, uz and vz now stand at the end of the first run. Within the loop they stay one run
        // ahead of x, and q is the reciprocal that goes with them.
        z += stepZ, uz += stepU, vz += stepV, q = 1.0f / z;
        for (int32_t x = x0; x < x1;) {
            const int32_t du = Sub(AtLevel(ToFixed(uz * q)), u) >> k;
            const int32_t dv = Sub(AtLevel(ToFixed(vz * q)), v) >> k;
            const int32_t e = std::min(x + run, x1);
            // Advances only when another run follows. On the last run the next point would not be
            // used.
            if (e < x1)
                z += stepZ, uz += stepU, vz += stepV, q = 1.0f / z;
            for (; x < e; ++x, u = Add(u, du), v = Add(v, dv))
                out.emplace_back(u, v);
        }
    }

    uint32_t Sample(int32_t x, int32_t u, int32_t v) const {
        using S = SpanSwitches::Sampler;
        const CPB_PixelBucket& tex = *fT->mTexture;
        const uint32_t maskU = static_cast<uint32_t>(fT->mTexMaskU), maskV = static_cast<uint32_t>(fT->mTexMaskV);
        const uint32_t uu = static_cast<uint32_t>(u), vv = static_cast<uint32_t>(v);
        switch (fSw.sampler) {
            case S::kPoint: return Texel32(tex, (uu >> 17) & maskU, (vv >> 17) & maskV);
            case S::kDithered: {
                const int32_t d = static_cast<int32_t>(Threshold(x, fY) >> 3);
                // The dither is worth entry / 256 of a texel. At 5.5, a centre, this is 5 plus
                // less than one texel, so texel 5 is taken for each threshold; at 6.0 it is 5.5
                // plus the dither, and the eight entries from 128 up take texel 6.
                const uint32_t column = static_cast<uint32_t>(Add(Sub(u, kHalfTexel), d)) >> 17;
                const uint32_t row = static_cast<uint32_t>(Add(Sub(v, kHalfTexel), d)) >> 17;
                return Texel8(tex, column & maskU, row & maskV);
            }
            case S::kBilerp: {
                const uint32_t i = (uu >> 17) & maskU, j = (vv >> 17) & maskV;
                // The last column and row are followed by the first. The fractions are the two
                // bits below the texel number.
                return Quarters(tex, i, i == maskU ? 0 : i + 1, j, j == maskV ? 0 : j + 1, (uu >> 15) & 3,
                                (vv >> 15) & 3);
            }
            case S::kClampBilerp: {
                const auto [i, i1] = Clamped(u, maskU);
                const auto [j, j1] = Clamped(v, maskV);
                return Quarters(tex, i, i1, j, j1, (uu >> 15) & 3, (vv >> 15) & 3);
            }
            case S::kBilerpA: {
                const uint32_t i = (uu >> 17) & maskU, j = (vv >> 17) & maskV;
                const uint32_t i1 = i == maskU ? 0 : i + 1, j1 = j == maskV ? 0 : j + 1;
                // Full 256ths instead of quarters, with all eight bits of a lane kept, so a
                // position without a fraction returns the texel unchanged.
                const int32_t fu = static_cast<int32_t>((uu >> 9) & 0xFF), fv = static_cast<int32_t>((vv >> 9) & 0xFF);
                const uint32_t t00 = Texel32(tex, i, j), t10 = Texel32(tex, i1, j), t01 = Texel32(tex, i, j1),
                               t11 = Texel32(tex, i1, j1);
                uint32_t out = 0;
                for (int lane = 0; lane < 4; ++lane) {
                    const int32_t a = int32_t(Byte(t00, lane)), b = int32_t(Byte(t10, lane));
                    const int32_t c = int32_t(Byte(t01, lane)), d = int32_t(Byte(t11, lane));
                    const int32_t top = a + (((b - a) * fu) >> 8), bottom = c + (((d - c) * fu) >> 8);
                    out |= static_cast<uint32_t>(top + (((bottom - top) * fv) >> 8)) << (8 * lane);
                }
                return out;
            }
            case S::kNone: break;
        }
        return 0;
    }

    /// A clamped column and its right neighbour: below zero both are column 0, past the last both are the last.
    static std::pair<uint32_t, uint32_t> Clamped(int32_t c, uint32_t max) {
        // Tested while still signed: shifted as an unsigned number, a small negative coordinate
        // would look like a column far past the right edge.
        if (c < 0)
            return {0, 0};
        uint32_t i = static_cast<uint32_t>(c) >> 17;
        if (i & ~max)
            i = max;
        // With max = 63, column 62 pairs with 63, and 63 with itself. A pair of equal texels makes
        // the fraction irrelevant.
        return {i, i < max ? i + 1 : i};
    }

    /// Four texels mixed in quarters, each lane cut to six bits first and the row pass truncated to six bits again.
    static uint32_t Quarters(const CPB_PixelBucket& tex, uint32_t i, uint32_t i1, uint32_t j, uint32_t j1, uint32_t fu,
                             uint32_t fv) {
        const uint32_t t00 = Texel32(tex, i, j), t10 = Texel32(tex, i1, j), t01 = Texel32(tex, i, j1),
                       t11 = Texel32(tex, i1, j1);
        uint32_t out = 0;
        for (int lane = 0; lane < 4; ++lane) {
            // Bytes 100 and 50 become 25 and 12; at one quarter that is (75 + 12) / 4 = 21. If
            // both rows agree, the final weights, which add up to 4, give 84.
            const uint32_t top = ((4 - fu) * (Byte(t00, lane) / 4) + fu * (Byte(t10, lane) / 4)) / 4;
            const uint32_t bottom = ((4 - fu) * (Byte(t01, lane) / 4) + fu * (Byte(t11, lane) / 4)) / 4;
            out |= ((4 - fv) * top + fv * bottom) << (8 * lane);
        }
        return out;
    }

    int Depth() const { return fSw.destDepth; }

    /// The colour of a span that has its own: Gouraud channels, a texel, or a texel times the channels.
    uint32_t Source(int32_t x, uint32_t texel, uint32_t envTexel, int32_t r, int32_t g, int32_t b) const {
        using C = SpanSwitches::Colour;
        const uint32_t d = Threshold(x, fY);
        switch (fSw.colour) {
            // The scanner's colour is already in the destination's format and is only cut to its
            // width.
            case C::kFlat: return Depth() == 32 ? fS.mColor : Depth() == 16 ? fS.mColor & 0xFFFF : fS.mColor & 0xFF;
            case C::kGouraud: {
                const auto clamp = [](int32_t c) { return std::clamp(c, 0, kChannelTop); };
                if (Depth() == 32)
                    return (uint32_t(clamp(r) >> 17) << 16) | (uint32_t(clamp(g) >> 17) << 8) |
                           uint32_t(clamp(b) >> 17);
                // The clamp comes before the dither, and the limit of 31 after it is still needed:
                // the top channel plus the largest dither shifts down to 32.
                const auto level = [&](int32_t c) { return std::min((uint32_t(clamp(c)) + d) >> 20, 31u); };
                return Pack16(level(r), level(g), level(b));
            }
            case C::kTexel:
                // At 32 bit the texel's alpha byte is stored along with its colour; at 16 bit it
                // is dropped.
                if (Depth() == 32)
                    return texel;
                return Pack16((texel >> 19) & 31, (texel >> 11) & 31, (texel >> 3) & 31);
            case C::kModulated: {
                const uint32_t rows[3] = {(texel >> 19) & 31, (texel >> 11) & 31, (texel >> 3) & 31};
                const int32_t levels[3] = {r, g, b};
                uint32_t out[3];
                for (int c = 0; c < 3; ++c) {
                    if (Depth() == 32)
                        out[c] = Multiply8(rows[c], std::clamp(levels[c] >> 17, 0, 255));
                    else
                        out[c] = Multiply5(rows[c], std::clamp(Add(levels[c], int32_t(d)) >> 19, 0, 127));
                }
                return Depth() == 32 ? (out[0] << 16) | (out[1] << 8) | out[2] : Pack16(out[0], out[1], out[2]);
            }
            case C::kEnvironmentTexel: {
                const bool lit = fT->mEnvTint;
                const uint32_t light[3] = {lit ? uint32_t(fT->mEnvR) : 256u, lit ? uint32_t(fT->mEnvG) : 256u,
                                           lit ? uint32_t(fT->mEnvB) : 256u};
                uint32_t out[3];
                for (int c = 0; c < 3; ++c) {
                    // A light of 256 leaves channel >> 3 as the row. The index 2 - c visits the
                    // bytes as red, green, blue.
                    const uint32_t row = (light[c] * Byte(texel, 2 - c)) >> 11, e = Byte(envTexel, 2 - c);
                    out[c] = Depth() == 32 ? Multiply8(row, int32_t(e))
                                           : Multiply5(row, int32_t((e + EnvColourDither(x)) >> 2));
                }
                return Depth() == 32 ? (out[0] << 16) | (out[1] << 8) | out[2] : Pack16(out[0], out[1], out[2]);
            }
            case C::kEnvironment: {
                const uint32_t channels[3] = {Byte(envTexel, 2), Byte(envTexel, 1), Byte(envTexel, 0)};
                if (Depth() == 32) {
                    // These members are offsets into tables with 256 columns to a row, so the
                    // shift by 8 recovers the row; the halved ones below belong to 128 columns and
                    // take 7.
                    const int32_t rows[3] = {fT->mEnvR16 >> 8, fT->mEnvG16 >> 8, fT->mEnvB16 >> 8};
                    uint32_t out = 0;
                    for (int c = 0; c < 3; ++c)
                        out = (out << 8) | Multiply8(static_cast<uint32_t>(rows[c]), int32_t(channels[c]));
                    return out;
                }
                const uint32_t e = EnvColourDither(x);
                const int32_t rows[3] = {fT->mEnvR16Half >> 7, fT->mEnvG16Half >> 7, fT->mEnvB16Half >> 7};
                uint32_t out[3];
                for (int c = 0; c < 3; ++c)
                    out[c] = Multiply5(static_cast<uint32_t>(rows[c]), int32_t((channels[c] + e) >> 2));
                return Pack16(out[0], out[1], out[2]);
            }
            case C::kNone: break;
        }
        return 0;
    }

    /// next over old by an 8-bit weight; 16-bit destinations reduce it to 32nds, dithered or not.
    uint32_t Mix(int32_t x, uint32_t old, uint32_t next, int32_t a, bool ditherWeight) const {
        if (Depth() == 16) {
            // With the dither the weight can reach 32, a full step: 254 + 7 = 261, and 261 >> 3 =
            // 32. Without it the largest 8-bit weight gives 31.
            const uint32_t w =
                ditherWeight ? (static_cast<uint32_t>(a) + WeightDither(x, fY)) >> 3 : static_cast<uint32_t>(a) >> 3;
            return Blend16(old, next, static_cast<int32_t>(w));
        }
        // Blend32 works on all four bytes, of which an 8-bit pixel uses the lowest.
        return Blend32(old, next, a) & (Depth() == 8 ? 0xFFu : 0xFFFFFFFFu);
    }

    void Pixel(int32_t x, int32_t u, int32_t v, int32_t r, int32_t g, int32_t b) const {
        using O = SpanSwitches::Opacity;
        const CPB_PixelBucket& dest = fS.mBucket;
        const uint32_t alpha = static_cast<uint32_t>(fS.mAlpha);
        // Mask spans lay the colour over the auxiliary bucket and write the destination in each
        // case, also with no coverage, so they return before the paths that may leave a pixel
        // alone.
        if (fSw.opacity == O::kMask) {
            const uint32_t cover = uint32_t{fS.mAlphaTable[Sample(x, u, v)]} * alpha;
            const uint32_t under = ReadPixel(fT->mAuxBucket, Depth(), x, fY);
            const uint32_t k = Source(x, 0, 0, 0, 0, 0);
            const uint32_t out = cover < 256 ? under : cover > 0xFEFF ? k : Mix(x, under, k, int32_t(cover >> 8), true);
            WritePixel(dest, Depth(), x, fY, out);
            return;
        }
        const uint32_t texel = fSw.sampler == SpanSwitches::Sampler::kNone ? 0 : Sample(x, u, v);
        const auto [moveU, moveV] = BumpMoves(u, v);
        // The interpolated red and green channels serve as the environment coordinates here; blue
        // is not used for the lookup.
        const uint32_t envTexel = Env() ? EnvTexel(x, r, g, moveU, moveV) : 0;
        const uint32_t source = Source(x, texel, envTexel, r, g, b);
        switch (fSw.opacity) {
            case O::kOpaque: WritePixel(dest, Depth(), x, fY, source); break;
            case O::kConstant:
                // Zero opacity leaves the destination unwritten. From 255 on, the source is stored
                // directly, because a blend at 255 / 256 would stop one short of white over black.
                if (alpha == 0)
                    break;
                WritePixel(
                    dest, Depth(), x, fY,
                    alpha > 254 ? source : Mix(x, ReadPixel(dest, Depth(), x, fY), source, int32_t(alpha), true));
                break;
            case O::kFlat:
                // Flat spans blend at each opacity without shortcuts: 0 writes the old pixel back,
                // and 255 does not quite reach the colour.
                WritePixel(dest, Depth(), x, fY,
                           Mix(x, ReadPixel(dest, Depth(), x, fY), source, int32_t(alpha), false));
                break;
            case O::kTexelAlpha:
            case O::kMapAlpha: {
                const uint32_t cover =
                    uint32_t{fS.mAlphaTable[(fSw.opacity == O::kMapAlpha ? envTexel : texel) >> 24]} * alpha;
                // A product below 256 has weight 0 and the pixel is skipped. An entry of 128 at
                // opacity 128 gives 16384 and weight 64, a quarter of the way.
                if (cover >> 8 == 0)
                    break;
                WritePixel(dest, Depth(), x, fY,
                           cover > 0xFEFF ? source
                                          : Mix(x, ReadPixel(dest, Depth(), x, fY), source, int32_t(cover >> 8), true));
                break;
            }
            case O::kMask: break;
        }
    }
};

// The enumerator's value is the index, here and in the overloads below, so the strings must keep
// the order of the declaration, and a new enumerator needs its string or the read runs past the
// array.
const char* Name(SpanSwitches::Coords c) {
    static const char* const names[] = {"none", "affine", "perspective"};
    return names[static_cast<int>(c)];
}
const char* Name(SpanSwitches::Sampler s) {
    static const char* const names[] = {"none", "point", "dithered", "bilerp", "clamp-bilerp", "bilerp-a"};
    return names[static_cast<int>(s)];
}
const char* Name(SpanSwitches::Colour c) {
    static const char* const names[] = {"none",      "flat",        "gouraud",          "texel",
                                        "modulated", "environment", "environment-texel"};
    return names[static_cast<int>(c)];
}
const char* Name(SpanSwitches::Opacity o) {
    static const char* const names[] = {"opaque", "constant", "flat", "texel-alpha", "mask", "map-alpha"};
    return names[static_cast<int>(o)];
}
const char* Name(SpanSwitches::Bump b) {
    static const char* const names[] = {"none", "point", "bilinear"};
    return names[static_cast<int>(b)];
}
const char* Name(EPB_Depth d) {
    static const char* const names[] = {"none", "test", "write", "test-write"};
    return names[static_cast<int>(d)];
}

}  // namespace

// Screen door, bump and environment dither appear only when they are set, so their absence from
// the text means that they are off.
std::string SpanSwitches::Describe() const {
    return std::to_string(destDepth) + "-bit depth=" + Name(depth) + (strictTest ? "(strict)" : "") +
           " coords=" + Name(coords) + " sampler=" + Name(sampler) + " colour=" + Name(colour) +
           " opacity=" + Name(opacity) + (screenDoor ? " screen-door" : "") +
           (bump != Bump::kNone ? std::string(" bump=") + Name(bump) : "") +
           (envDither != 0 ? " env-dither=" + std::to_string(envDither) : "");
}

// Makes the helper above reachable from outside this unnamed namespace.
uint32_t ReferenceEnvDither(int amount, int32_t x, int32_t y) {
    return EnvDither(amount, x, y);
}

int ReferenceSpan(const SpanSwitches& switches, CPB_Scanner* s, unsigned a, unsigned b, int first, int end) {
    // An empty range returns before the edges are read or changed.
    if (end <= first)
        return end;
    unsigned left = a, right = b;
    // When both edges start at the same x, the one with the smaller step is on the left from the
    // next row on.
    if (s->mEdgeX[a] > s->mEdgeX[b] || (s->mEdgeX[a] == s->mEdgeX[b] && s->mEdgeStep[a] > s->mEdgeStep[b]))
        std::swap(left, right);
    int32_t xl = s->mEdgeX[left], xr = s->mEdgeX[right];
    for (int y = first; y < end; ++y) {
        // A pixel is in the run when its centre lies on or between the edges.
        const int32_t start = std::max(Add(xl, 2047) >> 12, s->mClipRect.left);
        // The stop is exclusive. A right edge at 2.5, or 10240, gives 12288 >> 12 = 3, so pixel 2,
        // whose centre is on the edge, is still drawn. Rows are not clipped here.
        const int32_t stop = std::min(Add(xr, 2048) >> 12, s->mClipRect.right);
        if (start < stop)
            RunPainter(switches, *s, y).Paint(start, stop);
        // Stepped for empty rows as well, so that a span clipped away on one row is in place on
        // the next.
        xl = Add(xl, s->mEdgeStep[left]);
        xr = Add(xr, s->mEdgeStep[right]);
    }
    const int32_t lines = end - first;
    // The scanner's own edges are updated only now, from their starting values. The wrapped
    // product equals the sum of the steps taken in the loop, so the next call continues at row
    // end.
    s->mEdgeX[left] = Add(s->mEdgeX[left], Times(s->mEdgeStep[left], lines));
    s->mEdgeX[right] = Add(s->mEdgeX[right], Times(s->mEdgeStep[right], lines));
    return end;
}
