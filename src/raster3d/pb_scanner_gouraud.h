#pragma once

#include <cstdint>

#include "raster3d/pb_plane_math.h"
#include "raster3d/pb_scanner.h"

class CPB_MipMap;

/// 256 bytes, 0 to 255, for the bump spans.
extern uint8_t gBumpTable[256];

/// 32 - log2 n for n = 2, 4, ... 4096, else 32.
int ShiftDiff(unsigned n);

/// Scans smooth-shaded polygons: red, green and blue interpolated linearly from the vertices, over the base's depth.
/// It also holds the texture state that every textured scanner derives: textures and their mip chains, scale and
/// translation, coordinate masks, filtering and clamping, and the environment tint and buckets.
class CPB_ScannerGouraud : public CPB_Scanner {
public:
    CPB_ScannerGouraud();

    /// Selects the Gouraud span for the destination depth, flags, depth buffer and opacity.
    void UpdateScanner() override;
    /// Float colours, 1.0 as 256 units; null colour indices mean `indices`.
    virtual void ScanPlane(const CPB_Point3d* points, const CPB_Point3d* colors, const unsigned* indices,
                           const unsigned* colorIndices, unsigned count);
    /// As a fan of triangles around the first vertex, each with its own planes. Needs count >= 3.
    virtual void ScanPlane_NP(const CPB_Point3d* points, const CPB_Point3d* colors, const unsigned* indices,
                              const unsigned* colorIndices, unsigned count);
    /// Packed colours 0x??RRGGBB, indexed by `indices`; channels 0, 1 and 255 are remapped to 2, 2 and 254.
    virtual void ScanPlane(const CPB_Point3d* points, const unsigned* colors, const unsigned* indices, unsigned count);
    using CPB_Scanner::ScanPlane;

    /// which 0 sets the texture, any other the second texture; then the scale is updated.
    void SetTexture(const CPB_PixelBucket* bucket, unsigned which);
    /// Masks and units from the texture (or the second one without it): masks width - 1 and height - 1, units
    /// texels per 1/256 of a coordinate unit at the current scale.
    void UpdateTextureScale();
    /// Bump offsets ((j - 7) k) >> 8 for k = s 1024.
    void SetBumpStrength(float strength);

    /// Depth and colour planes from float colours, and from packed ones.
    void ComputePlaneGradients(const CPB_Point3d* p0, const CPB_Point3d* p1, const CPB_Point3d* p2,
                               const CPB_Point3d* c0, const CPB_Point3d* c1, const CPB_Point3d* c2);
    void ComputePlaneGradients(const CPB_Point3d* p0, const CPB_Point3d* p1, const CPB_Point3d* p2, unsigned c0,
                               unsigned c1, unsigned c2);
    using CPB_Scanner::ComputePlaneGradients;

    bool mPerspective = true;
    bool mBilinear = false;
    bool mClamp = false;
    const CPB_PixelBucket* mTexture = nullptr;   ///< of the current mip level; null untextured
    const CPB_PixelBucket* mTexture2 = nullptr;  ///< the second texture
    const uint8_t* mBumpTable = gBumpTable;
    CPB_MipMap* mMipMap = nullptr;  ///< when set, each polygon picks its level
    CPB_MipMap* mMipMap2 = nullptr;
    float mMipAtX = 0, mMipAtY = 0;  ///< where the mip level is measured, in pixels from the anchor's centre
    int8_t mBumpOffsets[16] = {};
    int32_t mTexMaskU = 0, mTexMaskU0 = 0;  ///< of the current level, and of level 0
    int32_t mTexMaskV = 0, mTexMaskV0 = 0;
    float mTexScaleU = 1, mTexScaleV = 1;
    float mTexUnitsU = 1, mTexUnitsV = 1;
    float mTexOffsetU = 0, mTexOffsetV = 0;
    bool mEnvTint = false;
    int32_t mEnvR16 = 0, mEnvG16 = 0, mEnvB16 = 0;
    int32_t mEnvR = 0, mEnvG = 0, mEnvB = 0;
    int32_t mEnvR16Half = 0, mEnvG16Half = 0, mEnvB16Half = 0;
    CPB_PixelBucket mEnvBucket;  ///< the environment map
    /// The thresholds that dither the environment coordinates: a context's own, or gEnvDitherMatrix when null.
    const uint32_t (*mEnvDither)[4] = nullptr;
    CPB_PixelBucket mAuxBucket;  ///< the blend source of the coverage spans
    bool mLightMapped = false;

protected:
    /// The colour planes from float colours over a triangle whose depth plane is set up.
    void ColorPlanes(const SPB_TrianglePlanes& t, const CPB_Point3d* c0, const CPB_Point3d* c1, const CPB_Point3d* c2);
};
