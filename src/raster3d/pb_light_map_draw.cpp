#include <algorithm>
#include <cmath>
#include <memory>

#include "media/support/pb_offscreen.h"
#include "raster3d/pb_light_map.h"
#include "raster3d/pb_pixel_blend.h"
#include "raster3d/pb_pixel_fx.h"
#include "raster3d/pb_pixel_rows.h"
#include "raster3d/pb_wu_quantizer.h"

namespace {

constexpr uint32_t kOne = 1u << 20;  // 1.0 of squared lengths; directions and normals have unit 1024
constexpr int32_t kChannelCeiling = 248;
constexpr int kLightMapSide = 256;  // the side of the blend picture's working copy
constexpr int kLensCentre = 127;

/// Three Newton steps toward sqrt(e) from the root kept from the previous pixel, which never drops below 1.
uint32_t NewtonRoot(uint32_t e, uint32_t& kept) {
    uint32_t r = std::max(kept, 1u);
    for (int i = 0; i < 3; ++i)
        r = std::max((r + e / r) >> 1, 1u);
    kept = r;
    return r;
}

/// The colour of one point of the ball at (w, v) in units of 1/1024 of the radius (v up).
uint32_t LitPixel(const CPB_Array<IPB_LightMap_Light*>& lights, int32_t clampDiffuse, uint32_t w, uint32_t v,
                  uint32_t& heightRoot, uint32_t& lengthRoot) {
    // Outside the unit circle the height is sqrt(q - 1): the corners are lit as a mirrored sphere.
    const uint32_t q = w * w + v * v;
    const int32_t diff = static_cast<int32_t>(kOne - q);
    const uint32_t e = diff < 0 ? 0u - static_cast<uint32_t>(diff) : static_cast<uint32_t>(diff);
    const uint32_t hz = e == 0 ? 0 : NewtonRoot(e, heightRoot);
    const uint32_t q2 = q + hz * hz;
    const uint32_t len = q2 == 0 ? 0 : NewtonRoot(q2, lengthRoot);
    const uint32_t f = len == 0 ? 0 : kOne / len;
    const int32_t nx = static_cast<int32_t>(w * f) >> 10, ny = static_cast<int32_t>(v * f) >> 10;
    const int32_t nz = static_cast<int32_t>(hz * f) >> 10;

    int32_t sum[3] = {0, 0, 0};
    uint32_t specular = 0;
    for (int32_t i = 0; i < lights.Count(); ++i) {
        const IPB_LightMap_Light& light = *lights[i];
        // The light's x enters negated; from behind, a light adds an eighth of its term to the diffuse part.
        const int32_t d =
            static_cast<int32_t>(uint32_t(light.Lz()) * uint32_t(nz) - uint32_t(light.Lx()) * uint32_t(nx) +
                                 uint32_t(light.Ly()) * uint32_t(ny));
        const int32_t m = d >= 0 ? d : static_cast<int32_t>(0u - static_cast<uint32_t>(d)) >> 3;
        if (m <= 0)
            continue;
        int32_t index = 0;
        if (d > 0) {
            // The z of the light reflected about the normal, in units of 1/2048.
            const int32_t t = (static_cast<int32_t>(uint32_t(m) * uint32_t(nz)) >> 18) - 2 * light.Lz();
            index = std::clamp(t, 0, IPB_LightMap_Light::kSpecEntries - 1);
        }
        specular += light.SpecTable()[index];
        const int32_t channels[3] = {light.LightRed(), light.LightGreen(), light.LightBlue()};
        for (int c = 0; c < 3; ++c)
            sum[c] += static_cast<int32_t>(uint32_t(channels[c]) * uint32_t(m)) >> 20;
    }
    uint32_t pixel = 0xFF000000;
    for (int c = 0; c < 3; ++c) {
        const int64_t value = int64_t{std::min(sum[c], clampDiffuse)} + specular;
        pixel |= static_cast<uint32_t>(std::clamp<int64_t>(value, 0, kChannelCeiling)) << (16 - 8 * c);
    }
    return pixel;
}

bool Holds(const CPB_PixelBucket* b, int side) {
    return b && b->mValid && b->mDepth == 32 && b->mPixelBits == 32 && b->mWidth >= side && b->mHeight >= side;
}

/// The lens's 19-bit fixed-point coefficients: scale t = A L + B at L = 126² + j (j + 2 - 2n).
struct SLens {
    int64_t a, b;
};

bool LensOf(float coeff, SLens* lens) {
    const float a = coeff * 3 + 1.75f;
    if (!std::isfinite(a))
        return false;
    const double b = (1.0 / a) * 524288.0;
    const float denominator = 15876.0f * a * a;
    const double top = a * 0.5 - 1.0 / a + 1;
    const double coefficient = (top / denominator) * 524288.0;
    if (!std::isfinite(coefficient) || std::fabs(coefficient) > 1e15 || std::fabs(b) > 1e15)
        return false;
    *lens = {static_cast<int64_t>(coefficient), static_cast<int64_t>(b)};
    return true;
}

/// The bilinear sample of src around (x, y) with its neighbours dx columns and dy rows away; every tap lies in
/// the picture's first 254 columns and rows.
uint32_t LensSample(const CPB_PixelBucket& src, int32_t x, int32_t y, int dx, int dy, uint32_t fx, uint32_t fy) {
    constexpr int32_t kLast = kLightMapSide - 3;
    auto inside = [](int32_t a, int32_t b) { return std::min(a, b) >= 0 && std::max(a, b) <= kLast; };
    if (!inside(x, x + dx) || !inside(y, y + dy))
        return *PB_Pixel32At(src, std::clamp(x, 0, kLast), std::clamp(y, 0, kLast));
    return PB_Bilinear(*PB_Pixel32At(src, x, y), *PB_Pixel32At(src, x + dx, y), *PB_Pixel32At(src, x, y + dy),
                       *PB_Pixel32At(src, x + dx, y + dy), fx, fy);
}

void Deform(CPB_PixelBucket& dst, const CPB_PixelBucket& src, const SLens& lens) {
    int64_t n = 125;
    for (int32_t i = 1; i <= kLensCentre; ++i) {
        const int64_t square = 16127 - int64_t{126 - i} * (126 - i);
        for (int step = 0; step < 4; ++step)
            n = std::max<int64_t>((n + square / std::max<int64_t>(n, 1)) >> 1, 1);
        const int64_t half = std::min<int64_t>(n, 126);  // the half-width never reaches column 0 or 254
        for (int64_t j = 0; j <= half; ++j) {
            const int64_t l = 15876 + j * (j + 2 - 2 * half);
            const int64_t t = lens.a * l + lens.b;
            const int64_t u = (j - half) * t, vv = (int64_t{i} - kLensCentre) * t;
            const int32_t ox = static_cast<int32_t>(u >> 19), oy = static_cast<int32_t>(vv >> 19);
            const uint32_t fx = static_cast<uint32_t>(u >> 11) & 255, fy = static_cast<uint32_t>(vv >> 11) & 255;
            const int32_t q = static_cast<int32_t>(j - half);
            const int32_t c = kLensCentre;
            *PB_Pixel32At(dst, c - q, 254 - i) = LensSample(src, c - ox, c - oy, -1, -1, fx, fy);
            *PB_Pixel32At(dst, c + q, 254 - i) = LensSample(src, c + ox, c - oy, 1, -1, fx, fy);
            *PB_Pixel32At(dst, c - q, i) = LensSample(src, c - ox, c + oy, -1, 1, fx, fy);
            *PB_Pixel32At(dst, c + q, i) = LensSample(src, c + ox, c + oy, 1, 1, fx, fy);
        }
    }
}

}  // namespace

void CPB_LightMap::DrawTrackBallFill(CPB_PixelBucket* dst, int cx, int cy) {
    if (!dst || !dst->mValid || dst->mDepth != 32 || mSize == 0 || cx <= 0)
        return;
    const int32_t h = mSize >> 1;
    const int64_t left = std::max<int64_t>(int64_t{cx} - h, 0), right = std::min<int64_t>(int64_t{cx} + h, dst->mWidth);
    const int64_t top = std::max<int64_t>(int64_t{cy} - h, 0),
                  bottom = std::min<int64_t>(int64_t{cy} + h, dst->mHeight);
    // The centre's x, not the size, sets the unit circle.
    const uint32_t s = static_cast<uint32_t>(1024 / cx);
    uint32_t heightRoot = 1024, lengthRoot = 1773;
    for (int64_t y = top; y < bottom; ++y) {
        uint32_t* row = PB_Pixel32At(*dst, 0, static_cast<int32_t>(y));
        const uint32_t v = static_cast<uint32_t>(cy - y) * s;
        for (int64_t x = left; x < right; ++x)
            row[x] = LitPixel(mLights, mClampDiffuse, static_cast<uint32_t>(x - cx) * s, v, heightRoot, lengthRoot);
    }
}

void CPB_LightMap::DrawTrackBall(CPB_PixelBucket* dst, int cx, int cy) {
    if (!dst)
        return;
    DrawTrackBallFill(dst, cx, cy);
    if (mBlendBucket) {
        // Out of memory, the library's allocator gives null rather than throwing.
        auto lens = std::make_unique<CPB_Offscreen>(kLightMapSide, kLightMapSide, 32);
        if (lens && lens->Valid()) {
            CPB_PixelBucket picture = lens->Bucket();
            LoopDeformation(&picture, mBlendBucket, mLoopCoeff);
            IntensityBlend(dst, &picture);
        }
    }
    QuantizeColor(*dst, mNumDiffuseColors, mNumSpecularColors, mForceLowBlack);
    if (mBlur > 0) {
        CPB_PixelFX fx;
        fx.mWrapEdges = true;  // the picture wraps round the ball's edges
        fx.BucketGauss32(dst, nullptr, mBlur * 16);
    }
}

void CPB_LightMap::LoopDeformation(CPB_PixelBucket* dst, CPB_PixelBucket* src, float coeff) {
    CPB_PixelFX fx;
    if (!fx.BucketBlit(dst, nullptr, src, nullptr, true, false) || !(coeff > 0))
        return;
    SLens lens;
    if (!Holds(dst, kLightMapSide - 2) || !LensOf(coeff, &lens))
        return;
    if (Holds(src, kLightMapSide - 2)) {
        Deform(*dst, *src, lens);
        return;
    }
    // A smaller picture, or one of another depth, is deformed from its copy.
    CPB_Offscreen copy(static_cast<unsigned>(dst->mWidth), static_cast<unsigned>(dst->mHeight), 32);
    CPB_PixelBucket from = copy.Bucket();
    if (copy.Valid() && fx.BucketBlit(&from, nullptr, dst, nullptr, false, false))
        Deform(*dst, from, lens);
}

void CPB_LightMap::IntensityBlend(CPB_PixelBucket* dst, CPB_PixelBucket* src) {
    CPB_PixelFX fx;
    fx.SetChopProc(PBX_ChopIntensity);
    fx.BucketBlit(dst, nullptr, src, nullptr, true, false);
}

void CPB_LightMap::QuantizeColor(CPB_PixelBucket& dst, int numDiffuse, int numSpecular, unsigned char forceLowBlack) {
    constexpr int kNoPosterising = 128;
    if (numDiffuse < kNoPosterising || numSpecular < kNoPosterising) {
        std::unique_ptr<WuColorQuantization> quantizer(new WuColorQuantization);
        if (quantizer) {
            if (numDiffuse < kNoPosterising)
                quantizer->Quantize(dst, numDiffuse, WuColorQuantization::kDark);
            if (numSpecular < kNoPosterising)
                quantizer->Quantize(dst, numSpecular, WuColorQuantization::kBright);
        }
    }
    if (forceLowBlack && dst.mValid && dst.mDepth == 32 && dst.mHeight > 0)
        ForceLowBlack(dst);
}

void CPB_LightMap::ForceLowBlack(CPB_PixelBucket& dst) const {
    uint32_t lowest[3] = {0xFF0000, 0xFF00, 0xFF};
    const uint32_t masks[3] = {0xFF0000, 0xFF00, 0xFF};
    for (int32_t y = 0; y < dst.mHeight; ++y) {
        const uint32_t* row = PB_Pixel32At(dst, 0, y);
        for (int32_t x = 0; x < dst.mWidth; ++x)
            for (int c = 0; c < 3; ++c)
                lowest[c] = std::min(lowest[c], row[x] & masks[c]);
    }
    // The disc of diameter mSize about (half, half): the picture is taken as square.
    const int64_t radiusSquared = (int64_t{mSize} * mSize) >> 2, half = dst.mWidth >> 1;
    uint32_t root = 1;
    for (int32_t y = 0; y < dst.mHeight; ++y) {
        uint32_t* row = PB_Pixel32At(dst, 0, y);
        const int64_t q = radiusSquared - (half - y) * (half - y);
        // A row outside the disc has no chord.
        const int64_t hc = q <= 0 ? 0 : NewtonRoot(static_cast<uint32_t>(std::min<int64_t>(q, UINT32_MAX)), root);
        const int64_t first = q <= 0 ? 0 : std::max<int64_t>(half - hc, 0);
        const int64_t end = q <= 0 ? 0 : std::min<int64_t>(half - 1 + hc, dst.mWidth);
        for (int32_t x = 0; x < dst.mWidth; ++x) {
            if (x < first || x >= end) {
                row[x] = 0;
                continue;
            }
            uint32_t p = row[x] & 0x00FFFFFF;
            for (int c = 0; c < 3; ++c)
                if ((p & masks[c]) == lowest[c])
                    p &= ~masks[c];
            row[x] = p;
        }
    }
}
