#include "raster3d/pb_scanner_texture.h"

#include "raster3d/pb_fixed.h"
#include "raster3d/pb_mip_map.h"
#include "raster3d/pb_multiply_tables.h"
#include "raster3d/pb_pixel_blend.h"
#include "raster3d/pb_plane_math.h"
#include "raster3d/pb_span_families.h"

namespace {

constexpr float kCoordScale = 33554432.0f;  // 2^25: texels / 256 to texels with 17 fraction bits

struct SFamily {
    EPB_Sampler sampler;
    uint32_t perspective, affine;
};

}  // namespace

uint32_t PB_AlphaBlend32(uint32_t p00, uint32_t p10, uint32_t p01, uint32_t p11, uint32_t fx, uint32_t fy,
                         uint32_t mask) {
    if (p00 == p10 && p00 == p01 && p00 == p11)
        return p00;
    // The bytes under the mask, and the others shifted down by 8 under it.
    auto group = [&](int shift) {
        auto in = [&](uint32_t p) { return (p >> shift) & mask; };
        const uint32_t top = PB_LerpBytes(in(p00), in(p10), fx, mask),
                       bottom = PB_LerpBytes(in(p01), in(p11), fx, mask);
        return PB_LerpBytes(top, bottom, fy, mask) << shift;
    };
    return group(0) | group(8);
}

void CPB_ScannerTextureRGB::SetSlots(PB_SpanProc perspective, PB_SpanProc affine) {
    mPerspectiveProc = perspective;
    mAffineProc = affine;
    mScanProc = mPerspective ? mPerspectiveProc : mAffineProc;
}

void CPB_ScannerTextureRGB::UpdateScanner() {
    InitMultiplyTables(1);
    if (mUpdateHook && mUpdateHook(this))
        return;
    if (!mTexture) {
        CPB_ScannerGouraud::UpdateScanner();
        SetSlots(mScanProc, mScanProc);
        return;
    }
    if (mTexture->mDepth != 32) {
        SetSlots(LocalScanTwoEdgesNULL, LocalScanTwoEdgesNULL);
        return;
    }
    SFamily f{EPB_Sampler::kPoint, kPB_RGBTexturePerspWord, kPB_RGBTextureWord};
    if (mBilinear && mClamp)
        f.sampler = EPB_Sampler::kClampBilerp;
    else if (mBilinear && mTexelAlpha)
        f = {EPB_Sampler::kBilerpA, kPB_RGBTexelAlphaPerspWord, kPB_RGBTexelAlphaWord};
    else if (mBilinear)
        f.sampler = EPB_Sampler::kBilerp;
    SetSlots(PB_SelectFamilySpan(*this, f.sampler, f.perspective), PB_SelectFamilySpan(*this, f.sampler, f.affine));
}

void CPB_ScannerTexture::UpdateScanner() {
    if (mUpdateHook && mUpdateHook(this))
        return;
    if (!mTexture) {
        // Flat colour in both slots, so that ScanPlaneUV's choice between them cannot bring back a stale one.
        CPB_Scanner::UpdateScanner();
        SetSlots(mScanProc, mScanProc);
        return;
    }
    SFamily f{EPB_Sampler::kPoint, kPB_Texel32PerspWord, kPB_Texel32Word};
    if (mTexture->mDepth == 8)
        f = {EPB_Sampler::kTexel8, kPB_Texel8PerspWord, kPB_Texel8Word};
    else if (mTexture->mDepth != 32) {
        SetSlots(LocalScanTwoEdgesNULL, LocalScanTwoEdgesNULL);
        return;
    } else if (mBilinear && mTexelAlpha)
        f = {EPB_Sampler::kBilerpA, kPB_TexelAlphaPerspWord, kPB_TexelAlphaWord};
    else if (mBilinear)
        f.sampler = mClamp ? EPB_Sampler::kClampBilerp : EPB_Sampler::kBilerp;
    else if (mTexelAlpha)
        f = {EPB_Sampler::kPoint, kPB_TexelAlphaPerspWord, kPB_TexelAlphaWord};
    SetSlots(PB_SelectFamilySpan(*this, f.sampler, f.perspective), PB_SelectFamilySpan(*this, f.sampler, f.affine));
}

void CPB_ScannerTextureRGB::TexturePlanes(const SPB_TrianglePlanes& t, const CPB_Point3d* p0, const CPB_Point3d* p1,
                                          const CPB_Point3d* p2, const CPB_Point2d* uv0, const CPB_Point2d* uv1,
                                          const CPB_Point2d* uv2) {
    const CPB_Point3d* p[3] = {p0, p1, p2};
    const CPB_Point2d* uv[3] = {uv0, uv1, uv2};
    float u[3], v[3];
    for (int k = 0; k < 3; ++k) {
        u[k] = uv[k]->x + mTexOffsetU;
        v[k] = uv[k]->y + mTexOffsetV;
        if (mPerspective) {
            u[k] *= p[k]->z;
            v[k] *= p[k]->z;
        }
    }
    const SPB_TrianglePlanes::SGradient pu = t.Of(u[0], u[1], u[2]), pv = t.Of(v[0], v[1], v[2]);
    mDuDxF = pu.dx * mTexUnitsU;
    mDuDyF = pu.dy * mTexUnitsU;
    mDvDxF = pv.dx * mTexUnitsV;
    mDvDyF = pv.dy * mTexUnitsV;
    mDuDx = PB_FloatToFixed(mDuDxF * kCoordScale);
    mDuDy = PB_FloatToFixed(mDuDyF * kCoordScale);
    mDvDx = PB_FloatToFixed(mDvDxF * kCoordScale);
    mDvDy = PB_FloatToFixed(mDvDyF * kCoordScale);
    mZ0F = mDzDxF * t.ox + (mDzDyF * t.oy + p0->z);
    mU0F = mDuDxF * t.ox + (mDuDyF * t.oy + u[0] * mTexUnitsU);
    mV0F = mDvDxF * t.ox + (mDvDyF * t.oy + v[0] * mTexUnitsV);
    mU0 = PB_FloatToFixed(mU0F * kCoordScale);
    mV0 = PB_FloatToFixed(mV0F * kCoordScale);
    if (mMipMap) {
        mMipAtX = (p0->x + p1->x + p2->x) / 3 - (static_cast<float>(t.anchorX) + 0.5f);
        mMipAtY = (p0->y + p1->y + p2->y) / 3 - (static_cast<float>(t.anchorY) + 0.5f);
        SelectMIP(this);
    }
}

void CPB_ScannerTextureRGB::ComputePlaneGradients(const CPB_Point3d* p0, const CPB_Point3d* p1, const CPB_Point3d* p2,
                                                  const CPB_Point3d* c0, const CPB_Point3d* c1, const CPB_Point3d* c2,
                                                  const CPB_Point2d* uv0, const CPB_Point2d* uv1,
                                                  const CPB_Point2d* uv2) {
    const SPB_TrianglePlanes t = PB_DepthPlane(*this, *p0, *p1, *p2);
    ColorPlanes(t, c0, c1, c2);
    TexturePlanes(t, p0, p1, p2, uv0, uv1, uv2);
}

void CPB_ScannerTexture::ComputePlaneGradients(const CPB_Point3d* p0, const CPB_Point3d* p1, const CPB_Point3d* p2,
                                               const CPB_Point2d* uv0, const CPB_Point2d* uv1, const CPB_Point2d* uv2) {
    TexturePlanes(PB_DepthPlane(*this, *p0, *p1, *p2), p0, p1, p2, uv0, uv1, uv2);
}

void CPB_ScannerTextureRGB::ScanPlaneUV(const CPB_Point3d* points, const CPB_Point3d* colors, const CPB_Point2d* uvs,
                                        const unsigned* indices, const unsigned* colorIndices,
                                        const unsigned* uvIndices, unsigned count) {
    mMipLevel = 0;
    const int edges = SetUpScanner(points, indices, count);
    if (edges < 2 || !colors || !uvs || count < 3)
        return;
    mScanProc = mPerspective ? mPerspectiveProc : mAffineProc;
    const unsigned* ci = colorIndices ? colorIndices : indices;
    const unsigned* ti = uvIndices ? uvIndices : indices;
    ComputePlaneGradients(&points[indices[0]], &points[indices[1]], &points[indices[2]], &colors[ci[0]], &colors[ci[1]],
                          &colors[ci[2]], &uvs[ti[0]], &uvs[ti[1]], &uvs[ti[2]]);
    ScanEdgesProc(static_cast<unsigned>(edges));
}

void CPB_ScannerTexture::ScanPlaneUV(const CPB_Point3d* points, const CPB_Point2d* uvs, const unsigned* indices,
                                     const unsigned* uvIndices, unsigned count) {
    mMipLevel = 0;
    const int edges = SetUpScanner(points, indices, count);
    if (edges < 2 || !uvs || count < 3)
        return;
    mScanProc = mPerspective ? mPerspectiveProc : mAffineProc;
    const unsigned* ti = uvIndices ? uvIndices : indices;
    ComputePlaneGradients(&points[indices[0]], &points[indices[1]], &points[indices[2]], &uvs[ti[0]], &uvs[ti[1]],
                          &uvs[ti[2]]);
    ScanEdgesProc(static_cast<unsigned>(edges));
}

void CPB_ScannerTextureRGB::ScanPlaneUV_NP(const CPB_Point3d* points, const CPB_Point3d* colors, const CPB_Point2d* uvs,
                                           const unsigned* indices, const unsigned* colorIndices,
                                           const unsigned* uvIndices, unsigned count) {
    if (!indices || count < 3)
        return;
    PB_FanTriangles(
        indices, colorIndices, uvIndices, count,
        [&](const unsigned* v, const unsigned* c, const unsigned* t) { ScanPlaneUV(points, colors, uvs, v, c, t, 3); });
}

void CPB_ScannerTexture::ScanPlaneUV_NP(const CPB_Point3d* points, const CPB_Point2d* uvs, const unsigned* indices,
                                        const unsigned* uvIndices, unsigned count) {
    if (!indices || count < 3)
        return;
    if (mPlanarPolygons) {
        ScanPlaneUV(points, uvs, indices, uvIndices, count);
        return;
    }
    PB_FanTriangles(indices, nullptr, uvIndices, count,
                    [&](const unsigned* v, const unsigned*, const unsigned* t) { ScanPlaneUV(points, uvs, v, t, 3); });
}
