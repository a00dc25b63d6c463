/*
 * Draws convex polygons with interpolated colour, and holds the texture size and bump settings
 * kept beside it. Each polygon has its edges set up, then its depth and colour planes computed
 * from the first three corners, and is then walked with the procedure UpdateScanner stored, which
 * must therefore have run beforehand. Corner colours come either as float triples or as packed
 * bytes; both end in the same plane fields, so the spans need not know which was given.
 */
#include "raster3d/pb_scanner_gouraud.h"

#include "raster3d/pb_fixed.h"
#include "raster3d/pb_span_families.h"

uint8_t gBumpTable[256];

int ShiftDiff(unsigned n) {
    // A power of two from 2 to 4096 gives 32 less its exponent, so 256 gives 24; any other n, 0
    // and 1 included, gives 32.
    for (int bits = 1; bits <= 12; ++bits)
        if (n == 1u << bits)
            return 32 - bits;
    return 32;
}

CPB_ScannerGouraud::CPB_ScannerGouraud() {
    // The initialiser of a static local runs once, even with scanners built on several threads, so
    // later constructors leave gBumpTable as it stands.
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
    // Masks and scale follow the new texture, but the span procedure stays as it is until
    // UpdateScanner runs.
    UpdateTextureScale();
}

void CPB_ScannerGouraud::UpdateTextureScale() {
    // With both bound, mTexture decides the size and mTexture2 has no say. With neither, the old
    // masks and units stay.
    const CPB_PixelBucket* t = mTexture ? mTexture : mTexture2;
    if (!t)
        return;
    mTexMaskU = mTexMaskU0 = t->mWidth - 1;
    mTexMaskV = mTexMaskV0 = t->mHeight - 1;
    // Texture units are in 1/256 of the scaled size: width 128 at scale 1 gives 0.5.
    mTexUnitsU = static_cast<float>(t->mWidth) * mTexScaleU * (1.0f / 256);
    mTexUnitsV = static_cast<float>(t->mHeight) * mTexScaleV * (1.0f / 256);
}

void CPB_ScannerGouraud::SetBumpStrength(float strength) {
    // Strength 1 makes k 1024, so entry j is (j - 7) * 4: -28 for j = 0, 0 for j = 7 and 32 for j
    // = 15. Only the low byte is kept, so strengths from 0 to just under 4 keep every entry within
    // -128..127.
    const int32_t k = PB_FloatToFixed(strength * 256 * 4);
    for (int j = 0; j < 16; ++j)
        mBumpOffsets[j] = static_cast<int8_t>(static_cast<uint8_t>(PB_WrapMul(j - 7, k) >> 8));
}

void CPB_ScannerGouraud::ColorPlanes(const SPB_TrianglePlanes& t, const CPB_Point3d* c0, const CPB_Point3d* c1,
                                     const CPB_Point3d* c2) {
    const SPB_TrianglePlanes::SGradient r = t.Of(c0->x, c1->x, c2->x), g = t.Of(c0->y, c1->y, c2->y),
                                        b = t.Of(c0->z, c1->z, c2->z);
    mDrDxF = r.dx, mDgDxF = g.dx, mDbDxF = b.dx;
    mDrDyF = r.dy, mDgDyF = g.dy, mDbDyF = b.dy;
    mDrDx = PB_FloatToFixed(r.dx * kPB_ColorScale), mDgDx = PB_FloatToFixed(g.dx * kPB_ColorScale);
    mDbDx = PB_FloatToFixed(b.dx * kPB_ColorScale);
    mDrDy = PB_FloatToFixed(r.dy * kPB_ColorScale), mDgDy = PB_FloatToFixed(g.dy * kPB_ColorScale);
    mDbDy = PB_FloatToFixed(b.dy * kPB_ColorScale);
    mR0 = t.AtAnchor(r, c0->x, kPB_ColorScale);
    mG0 = t.AtAnchor(g, c0->y, kPB_ColorScale);
    mB0 = t.AtAnchor(b, c0->z, kPB_ColorScale);
}

void CPB_ScannerGouraud::ComputePlaneGradients(const CPB_Point3d* p0, const CPB_Point3d* p1, const CPB_Point3d* p2,
                                               const CPB_Point3d* c0, const CPB_Point3d* c1, const CPB_Point3d* c2) {
    // The triangle set-up made for depth is reused for the three colour channels, so all planes
    // share one anchor.
    ColorPlanes(PB_DepthPlane(*this, *p0, *p1, *p2), c0, c1, c2);
}

void CPB_ScannerGouraud::ComputePlaneGradients(const CPB_Point3d* p0, const CPB_Point3d* p1, const CPB_Point3d* p2,
                                               unsigned c0, unsigned c1, unsigned c2) {
    const SPB_TrianglePlanes t = PB_DepthPlane(*this, *p0, *p1, *p2);
    int32_t* anchors[3] = {&mR0, &mG0, &mB0};
    int32_t* stepsX[3] = {&mDrDx, &mDgDx, &mDbDx};
    int32_t* stepsY[3] = {&mDrDy, &mDgDy, &mDbDy};
    float* floatsX[3] = {&mDrDxF, &mDgDxF, &mDbDxF};
    float* floatsY[3] = {&mDrDyF, &mDgDyF, &mDbDyF};
    for (int channel = 0; channel < 3; ++channel) {
        const int shift = 16 - 8 * channel;
        // The remap keeps corner values within 2..254, so differences lie in -252..252 and the
        // index 256 + difference stays inside gByte2Real's 512 entries.
        const int32_t q0 = gRemapByte[(c0 >> shift) & 0xFF], q1 = gRemapByte[(c1 >> shift) & 0xFF];
        const int32_t q2 = gRemapByte[(c2 >> shift) & 0xFF];
        // Differences from the pivot, in channel units of 1/256.
        const float d0 = gByte2Real[256 + q0 - q2], d1 = gByte2Real[256 + q1 - q2];
        // A slope depends only on differences, so the third corner can count as zero. The anchor
        // value then starts from corner 0 itself: q0 << 17 is q0 / 256 in 25 fraction bits, 128
        // giving 16777216, and the slopes carry it over the offset (ox, oy).
        const SPB_TrianglePlanes::SGradient p = t.Of(d0, d1, 0.0f);
        *floatsX[channel] = p.dx;
        *floatsY[channel] = p.dy;
        *stepsX[channel] = PB_FloatToFixed(p.dx * kPB_ColorScale);
        *stepsY[channel] = PB_FloatToFixed(p.dy * kPB_ColorScale);
        *anchors[channel] = PB_WrapAdd(q0 << 17, PB_FloatToFixed((p.dx * t.ox + p.dy * t.oy) * kPB_ColorScale));
    }
}

void CPB_ScannerGouraud::ScanPlane(const CPB_Point3d* points, const CPB_Point3d* colors, const unsigned* indices,
                                   const unsigned* colorIndices, unsigned count) {
    const int edges = SetUpScanner(points, indices, count);
    // Fewer than two edges leave no pair to walk, and the count test protects the reads of
    // indices[2] below.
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
    // Packed colours have no index list of their own: a vertex and its colour share one index.
    ComputePlaneGradients(&points[indices[0]], &points[indices[1]], &points[indices[2]], colors[indices[0]],
                          colors[indices[1]], colors[indices[2]]);
    ScanEdgesProc(static_cast<unsigned>(edges));
}

void CPB_ScannerGouraud::ScanPlane_NP(const CPB_Point3d* points, const CPB_Point3d* colors, const unsigned* indices,
                                      const unsigned* colorIndices, unsigned count) {
    if (!indices || count < 3)
        return;
    // Each triangle gets planes from its own corners, so every corner's colour counts, whereas
    // ScanPlane reads only the first three.
    PB_FanTriangles(indices, colorIndices, nullptr, count,
                    [&](const unsigned* v, const unsigned* c, const unsigned*) { ScanPlane(points, colors, v, c, 3); });
}
