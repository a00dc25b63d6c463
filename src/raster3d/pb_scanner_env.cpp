/*
 * Draws convex polygons coloured from an environment map, alone or together with a texture and a
 * bump map. UpdateScanner turns the current settings into three span procedures, so it has to run
 * again after mTexture2, mBilinear, mTexelAlpha or mLightMapped changes. A polygon then goes
 * through edge set-up, plane gradients and the edge walk in that order, all working on the edge
 * table and planes held in the scanner. Map-only polygons walk with the plain slot; textured ones
 * lend that slot the perspective or affine procedure.
 */
#include "raster3d/pb_scanner_env.h"

#include "raster3d/pb_fixed.h"
#include "raster3d/pb_multiply_tables.h"
#include "raster3d/pb_plane_math.h"

CPB_ScannerEnv::CPB_ScannerEnv() {
    mEnvTint = false;
    const CPB_Point3d tint{1.0f, 0.5f, 0.8f};
    SetColor(&tint);
}

PB_SpanProc PB_EnvFactory(CPB_ScannerTexture* s, EPB_Sampler sampler, uint32_t word) {
    // The offsets are added, not ORed, so a base word must have those bits clear: 0x614021 becomes
    // 0x61CD21 for perspective and 0x614D21 for affine.
    s->mScanProc = PB_SelectFamilySpan(*s, sampler, word);
    s->mPerspectiveProc = PB_SelectFamilySpan(*s, sampler, word + 0x8D00);
    s->mAffineProc = PB_SelectFamilySpan(*s, sampler, word + 0xD00);
    return s->mAffineProc;
}

PB_SpanProc LightMapFunc(CPB_ScannerEnv* s) {
    return PB_EnvFactory(s, s->mBilinear ? EPB_Sampler::kBilerpA : EPB_Sampler::kPoint, kPB_EnvLightMapWord);
}

void CPB_ScannerEnv::UpdateScanner() {
    // Comes before the hook, so the tables are requested even when the hook takes over the choice
    // of spans.
    InitMultiplyTables(1);
    if (mUpdateHook && mUpdateHook(this))
        return;
    // A second texture outranks texel alpha, which outranks the light map. Its words already hold
    // the textured bits, so they bypass PB_EnvFactory, which would add them again.
    if (mTexture2) {
        const EPB_Sampler sampler = mBilinear ? EPB_Sampler::kBilerp : EPB_Sampler::kPoint;
        mPerspectiveProc = PB_SelectFamilySpan(
            *this, sampler, mBilinear ? kPB_EnvTwoTextureBilerpPerspWord : kPB_EnvTwoTexturePerspWord);
        mAffineProc =
            PB_SelectFamilySpan(*this, sampler, mBilinear ? kPB_EnvTwoTextureBilerpWord : kPB_EnvTwoTextureWord);
        // ScanPlaneEnv walks with this slot and has no texture coordinates, so it gets the
        // map-only word, point-sampled whatever mBilinear says.
        mScanProc = PB_SelectFamilySpan(*this, EPB_Sampler::kPoint, kPB_EnvWord);
    } else if (mTexelAlpha) {
        PB_EnvFactory(this, mBilinear ? EPB_Sampler::kBilerpA : EPB_Sampler::kPoint, kPB_EnvAlphaWord);
    } else if (mLightMapped) {
        LightMapFunc(this);
    } else {
        PB_EnvFactory(this, mBilinear ? EPB_Sampler::kBilerp : EPB_Sampler::kPoint, kPB_EnvWord);
    }
}

int CPB_ScannerEnv::ScanTwoEdges(unsigned, unsigned, int, int end) {
    return end;
}

void CPB_ScannerEnv::SetColor(const CPB_Point3d* color) {
    if (!color)
        return;
    auto channel = [](float value) {
        // Works in units of 1/256: 0.5 gives 128, while 1.0 gives 256 and is clamped to 255. The
        // unsigned compare catches negative and too large values in one test.
        const int32_t n = PB_FloatToFixed(value * 65536.0f) >> 8;
        return static_cast<uint32_t>(n) < 256 ? n : n < 0 ? 0 : 255;
    };
    mEnvR = channel(color->x);
    mEnvG = channel(color->y);
    mEnvB = channel(color->z);
    mEnvR16 = (mEnvR >> 3) << 8;
    mEnvG16 = (mEnvG >> 3) << 8;
    mEnvB16 = (mEnvB >> 3) << 8;
    mEnvR16Half = mEnvR16 >> 1;
    mEnvG16Half = mEnvG16 >> 1;
    mEnvB16Half = mEnvB16 >> 1;
}

void CPB_ScannerEnv::SetEnvMap(const CPB_PixelBucket* map) {
    mEnvBucket = map ? *map : CPB_PixelBucket{};
    int shift = 0;
    // Widths 256 and 300 both end at shift 8, and 0 or 1 leaves 0. The limit of 30 keeps the
    // shifted 2 within int32_t.
    if (map)
        while (shift < 30 && (int32_t{2} << shift) <= map->mWidth)
            ++shift;
    mEnvShift = shift;
}

bool CPB_ScannerEnv::EnvMapUsable() const {
    return PB_Readable(&mEnvBucket, 32);
}

bool CPB_ScannerEnv::BumpMapUsable() const {
    return PB_Readable(mTexture2, 8);
}

bool CPB_ScannerEnv::TextureUsable(const CPB_PixelBucket* t) const {
    // Masks of 255 need at least 256 texels each way. A mask of -1, which a zero-sized texture
    // yields, is refused.
    return PB_Readable(t, 32) && mTexMaskU >= 0 && mTexMaskV >= 0 && t->mWidth > mTexMaskU && t->mHeight > mTexMaskV;
}

namespace {

/// Environment coordinates as the colour planes take them: s as red, t as green, blue 0.
CPB_Point3d AsColor(const CPB_Point2d& e) {
    return {e.x, e.y, 0};
}

}  // namespace

void CPB_ScannerEnv::ScanPlaneEnv(const CPB_Point3d* points, const CPB_Point2d* env, const unsigned* indices,
                                  const unsigned* envIndices, unsigned count) {
    const int edges = SetUpScanner(points, indices, count);
    if (edges < 2 || !env || count < 3 || !EnvMapUsable())
        return;
    const unsigned* ei = envIndices ? envIndices : indices;
    // Only the first three corners define the planes, so on a longer polygon the coordinates must
    // vary linearly; ScanPlaneEnv_NP lifts that by giving each triangle its own planes.
    const CPB_Point3d c0 = AsColor(env[ei[0]]), c1 = AsColor(env[ei[1]]), c2 = AsColor(env[ei[2]]);
    CPB_ScannerGouraud::ComputePlaneGradients(&points[indices[0]], &points[indices[1]], &points[indices[2]], &c0, &c1,
                                              &c2);
    ScanEdgesProc(static_cast<unsigned>(edges));
}

void CPB_ScannerEnv::ScanPlaneEnvUV(const CPB_Point3d* points, const CPB_Point2d* env, const CPB_Point2d* uvs,
                                    const unsigned* indices, const unsigned* envIndices, const unsigned* uvIndices,
                                    unsigned count) {
    mMipLevel = 0;
    const int edges = SetUpScanner(points, indices, count);
    if (edges < 2 || !env || !uvs || count < 3 || !EnvMapUsable())
        return;
    const unsigned* ei = envIndices ? envIndices : indices;
    const unsigned* ti = uvIndices ? uvIndices : indices;
    const CPB_Point3d c0 = AsColor(env[ei[0]]), c1 = AsColor(env[ei[1]]), c2 = AsColor(env[ei[2]]);
    // Also picks the texture level, so the textures are judged after it.
    CPB_ScannerTextureRGB::ComputePlaneGradients(&points[indices[0]], &points[indices[1]], &points[indices[2]], &c0,
                                                 &c1, &c2, &uvs[ti[0]], &uvs[ti[1]], &uvs[ti[2]]);
    if (!TextureUsable(mTexture) || (mTexture2 && !BumpMapUsable()))
        return;
    // ScanEdgesProc calls whatever mScanProc holds, so the slot is lent for this walk and then put
    // back; otherwise the next ScanPlaneEnv would run a textured span.
    const PB_SpanProc plain = mScanProc;
    mScanProc = mPerspective ? mPerspectiveProc : mAffineProc;
    ScanEdgesProc(static_cast<unsigned>(edges));
    mScanProc = plain;
}

void CPB_ScannerEnv::ScanPlaneEnv_NP(const CPB_Point3d* points, const CPB_Point2d* env, const unsigned* indices,
                                     const unsigned* envIndices, unsigned count) {
    if (!indices || count < 3)
        return;
    PB_FanTriangles(indices, envIndices, nullptr, count,
                    [&](const unsigned* v, const unsigned* e, const unsigned*) { ScanPlaneEnv(points, env, v, e, 3); });
}

void CPB_ScannerEnv::ScanPlaneEnvUV_NP(const CPB_Point3d* points, const CPB_Point2d* env, const CPB_Point2d* uvs,
                                       const unsigned* indices, const unsigned* envIndices, const unsigned* uvIndices,
                                       unsigned count) {
    if (!indices || count < 3)
        return;
    // ScanPlaneEnvUV resets and picks the texture level on every call, so triangles of one polygon
    // may use different levels.
    PB_FanTriangles(
        indices, envIndices, uvIndices, count,
        [&](const unsigned* v, const unsigned* e, const unsigned* t) { ScanPlaneEnvUV(points, env, uvs, v, e, t, 3); });
}
