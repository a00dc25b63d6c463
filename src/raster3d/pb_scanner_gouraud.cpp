#include "raster3d/pb_scanner_gouraud.h"

#include "raster3d/pb_fixed.h"
#include "raster3d/pb_span_families.h"

uint8_t gBumpTable[256];

namespace {

constexpr float kColorScale = 33554432.0f;   // 2^25
constexpr float kDepthScale = 134217728.0f;  // 2^27

}  // namespace

int ShiftDiff(unsigned n) {
    for (int bits = 1; bits <= 12; ++bits)
        if (n == 1u << bits)
            return 32 - bits;
    return 32;
}

CPB_ScannerGouraud::CPB_ScannerGouraud() {
    static const bool filled = [] {
        for (int i = 0; i < 256; ++i)
            gBumpTable[i] = static_cast<uint8_t>(i);
        return true;
    }();
    (void)filled;
    SetBumpStrength(1.0f);
}

void CPB_ScannerGouraud::UpdateScanner() {
    if (mUpdateHook && mUpdateHook(this))
        return;
    mScanProc = PB_SelectFamilySpan(*this, EPB_Sampler::kPoint, kPB_GouraudWord);
}

void CPB_ScannerGouraud::SetTexture(const CPB_PixelBucket* bucket, unsigned which) {
    (which == 0 ? mTexture : mTexture2) = bucket;
    UpdateTextureScale();
}

void CPB_ScannerGouraud::UpdateTextureScale() {
    const CPB_PixelBucket* t = mTexture ? mTexture : mTexture2;
    if (!t)
        return;
    mTexMaskU = mTexMaskU0 = t->mWidth - 1;
    mTexMaskV = mTexMaskV0 = t->mHeight - 1;
    mTexUnitsU = static_cast<float>(t->mWidth) * mTexScaleU * (1.0f / 256);
    mTexUnitsV = static_cast<float>(t->mHeight) * mTexScaleV * (1.0f / 256);
}

void CPB_ScannerGouraud::SetBumpStrength(float strength) {
    const int32_t k = PB_FloatToFixed(strength * 256 * 4);
    for (int j = 0; j < 16; ++j)
        mBumpOffsets[j] = static_cast<int8_t>(static_cast<uint8_t>(PB_WrapMul(j - 7, k) >> 8));
}

CPB_ScannerGouraud::STriangle CPB_ScannerGouraud::DepthPlane(const CPB_Point3d* p0, const CPB_Point3d* p1,
                                                             const CPB_Point3d* p2) {
    STriangle t;
    t.dx0 = p0->x - p2->x;
    t.dy0 = p0->y - p2->y;
    t.dx1 = p1->x - p2->x;
    t.dy1 = p1->y - p2->y;
    const float det = t.dy0 * t.dx1 - t.dx0 * t.dy1;
    t.inv = det == 0 ? 0.0f : 1.0f / det;
    const SPlane z = t.Of(p0->z, p1->z, p2->z);
    mDzDxF = z.dx;
    mDzDyF = z.dy;
    mDzDx = PB_FloatToFixed(z.dx * kDepthScale);
    mDzDy = PB_FloatToFixed(z.dy * kDepthScale);
    mPlaneX = PB_FloatToFixed(p0->x + 0.5f);
    mPlaneY = PB_FloatToFixed(p0->y + 0.5f);
    t.ox = static_cast<float>(mPlaneX) + 0.5f - p0->x;
    t.oy = static_cast<float>(mPlaneY) + 0.5f - p0->y;
    mZ0 = PB_FloatToFixed((z.dx * t.ox + (z.dy * t.oy + p0->z)) * kDepthScale);
    return t;
}

void CPB_ScannerGouraud::ComputePlaneGradients(const CPB_Point3d* p0, const CPB_Point3d* p1, const CPB_Point3d* p2,
                                               const CPB_Point3d* c0, const CPB_Point3d* c1, const CPB_Point3d* c2) {
    const STriangle t = DepthPlane(p0, p1, p2);
    const SPlane r = t.Of(c0->x, c1->x, c2->x), g = t.Of(c0->y, c1->y, c2->y), b = t.Of(c0->z, c1->z, c2->z);
    mDrDxF = r.dx, mDgDxF = g.dx, mDbDxF = b.dx;
    mDrDyF = r.dy, mDgDyF = g.dy, mDbDyF = b.dy;
    mDrDx = PB_FloatToFixed(r.dx * kColorScale), mDgDx = PB_FloatToFixed(g.dx * kColorScale);
    mDbDx = PB_FloatToFixed(b.dx * kColorScale);
    mDrDy = PB_FloatToFixed(r.dy * kColorScale), mDgDy = PB_FloatToFixed(g.dy * kColorScale);
    mDbDy = PB_FloatToFixed(b.dy * kColorScale);
    mR0 = PB_FloatToFixed((r.dx * t.ox + (r.dy * t.oy + c0->x)) * kColorScale);
    mG0 = PB_FloatToFixed((g.dx * t.ox + (g.dy * t.oy + c0->y)) * kColorScale);
    mB0 = PB_FloatToFixed((b.dx * t.ox + (b.dy * t.oy + c0->z)) * kColorScale);
}

void CPB_ScannerGouraud::ComputePlaneGradients(const CPB_Point3d* p0, const CPB_Point3d* p1, const CPB_Point3d* p2,
                                               unsigned c0, unsigned c1, unsigned c2) {
    const STriangle t = DepthPlane(p0, p1, p2);
    int32_t* anchors[3] = {&mR0, &mG0, &mB0};
    int32_t* stepsX[3] = {&mDrDx, &mDgDx, &mDbDx};
    int32_t* stepsY[3] = {&mDrDy, &mDgDy, &mDbDy};
    float* floatsX[3] = {&mDrDxF, &mDgDxF, &mDbDxF};
    float* floatsY[3] = {&mDrDyF, &mDgDyF, &mDbDyF};
    for (int channel = 0; channel < 3; ++channel) {
        const int shift = 16 - 8 * channel;
        const int32_t q0 = gRemapByte[(c0 >> shift) & 0xFF], q1 = gRemapByte[(c1 >> shift) & 0xFF];
        const int32_t q2 = gRemapByte[(c2 >> shift) & 0xFF];
        // Differences from the pivot, in channel units of 1/256.
        const float d0 = gByte2Real[256 + q0 - q2], d1 = gByte2Real[256 + q1 - q2];
        const SPlane p = t.Of(d0, d1, 0.0f);
        *floatsX[channel] = p.dx;
        *floatsY[channel] = p.dy;
        *stepsX[channel] = PB_FloatToFixed(p.dx * kColorScale);
        *stepsY[channel] = PB_FloatToFixed(p.dy * kColorScale);
        *anchors[channel] = PB_WrapAdd(q0 << 17, PB_FloatToFixed((p.dx * t.ox + p.dy * t.oy) * kColorScale));
    }
}

void CPB_ScannerGouraud::ScanPlane(const CPB_Point3d* points, const CPB_Point3d* colors, const unsigned* indices,
                                   const unsigned* colorIndices, unsigned count) {
    const int edges = SetUpScanner(points, indices, count);
    if (edges < 2 || !colors || count < 3)
        return;
    const unsigned* ci = colorIndices ? colorIndices : indices;
    ComputePlaneGradients(&points[indices[0]], &points[indices[1]], &points[indices[2]], &colors[ci[0]], &colors[ci[1]],
                          &colors[ci[2]]);
    ScanEdgesProc(static_cast<unsigned>(edges));
}

void CPB_ScannerGouraud::ScanPlane(const CPB_Point3d* points, const unsigned* colors, const unsigned* indices,
                                   unsigned count) {
    const int edges = SetUpScanner(points, indices, count);
    if (edges < 2 || !colors || count < 3)
        return;
    ComputePlaneGradients(&points[indices[0]], &points[indices[1]], &points[indices[2]], colors[indices[0]],
                          colors[indices[1]], colors[indices[2]]);
    ScanEdgesProc(static_cast<unsigned>(edges));
}

void CPB_ScannerGouraud::ScanPlane_NP(const CPB_Point3d* points, const CPB_Point3d* colors, const unsigned* indices,
                                      const unsigned* colorIndices, unsigned count) {
    if (!indices || count < 3)
        return;
    ScanPlane(points, colors, indices, colorIndices, 3);
    for (unsigned k = 3; k < count; ++k) {
        const unsigned fan[3] = {indices[0], indices[k - 1], indices[k]};
        if (colorIndices) {
            const unsigned colorFan[3] = {colorIndices[0], colorIndices[k - 1], colorIndices[k]};
            ScanPlane(points, colors, fan, colorFan, 3);
        } else {
            ScanPlane(points, colors, fan, nullptr, 3);
        }
    }
}
