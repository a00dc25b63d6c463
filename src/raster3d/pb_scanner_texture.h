#pragma once

#include "raster3d/pb_scanner_gouraud.h"

/// Bilinear blend of four 32-bit pixels with weights 0..256, row by row then down: each byte p moves toward q by
/// floor((q - p) f / 256). `mask` picks the bytes of one of the two groups that are blended together.
uint32_t PB_AlphaBlend32(uint32_t p00, uint32_t p10, uint32_t p01, uint32_t p11, uint32_t fx, uint32_t fy,
                         uint32_t mask);

/// Textures polygons with 32-bit texels multiplied by the interpolated vertex colour. Texture coordinates are
/// planes of (u + offset) x units, or of them times depth for perspective spans, in texels with 17 fraction bits;
/// each polygon picks its mip level. Without a texture it shades Gouraud.
class CPB_ScannerTextureRGB : public CPB_ScannerGouraud {
public:
    /// Fills the affine and perspective slots and makes the one `mPerspective` asks for current.
    void UpdateScanner() override;
    /// Null colour and texture index lists mean `indices`.
    virtual void ScanPlaneUV(const CPB_Point3d* points, const CPB_Point3d* colors, const CPB_Point2d* uvs,
                             const unsigned* indices, const unsigned* colorIndices, const unsigned* uvIndices,
                             unsigned count);
    /// As a fan of triangles around the first vertex.
    virtual void ScanPlaneUV_NP(const CPB_Point3d* points, const CPB_Point3d* colors, const CPB_Point2d* uvs,
                                const unsigned* indices, const unsigned* colorIndices, const unsigned* uvIndices,
                                unsigned count);
    /// Depth, colour and texture planes, then the mip level.
    void ComputePlaneGradients(const CPB_Point3d* p0, const CPB_Point3d* p1, const CPB_Point3d* p2,
                               const CPB_Point3d* c0, const CPB_Point3d* c1, const CPB_Point3d* c2,
                               const CPB_Point2d* uv0, const CPB_Point2d* uv1, const CPB_Point2d* uv2);
    using CPB_ScannerGouraud::ComputePlaneGradients;
    using CPB_ScannerGouraud::ScanPlane;
    /// Draws nothing and returns end: the perspective spans are reached through the procedure slots.
    int ScanTwoEdgesPersp(unsigned, unsigned, int, int end) { return end; }

    PB_SpanProc mAffineProc = ScanTwoEdgesNULL;
    PB_SpanProc mPerspectiveProc = ScanTwoEdgesNULL;
    bool mTexelAlpha = false;  ///< the texture's top byte is per-texel alpha

protected:
    /// The texture planes over a triangle whose depth plane is set up, then the mip level.
    void TexturePlanes(const SPB_TrianglePlanes& t, const CPB_Point3d* p0, const CPB_Point3d* p1, const CPB_Point3d* p2,
                       const CPB_Point2d* uv0, const CPB_Point2d* uv1, const CPB_Point2d* uv2);
    /// Stores both slots and makes the right one current.
    void SetSlots(PB_SpanProc perspective, PB_SpanProc affine);
};

/// Textures polygons with 8-bit or 32-bit texels written as they are. Without a texture it draws flat colour.
class CPB_ScannerTexture : public CPB_ScannerTextureRGB {
public:
    CPB_ScannerTexture() { mPerspective = true; }

    void UpdateScanner() override;
    virtual void ScanPlaneUV(const CPB_Point3d* points, const CPB_Point2d* uvs, const unsigned* indices,
                             const unsigned* uvIndices, unsigned count);
    /// A fan of triangles, or one polygon when `mPlanarPolygons` is set.
    virtual void ScanPlaneUV_NP(const CPB_Point3d* points, const CPB_Point2d* uvs, const unsigned* indices,
                                const unsigned* uvIndices, unsigned count);
    /// Depth and texture planes, then the mip level.
    void ComputePlaneGradients(const CPB_Point3d* p0, const CPB_Point3d* p1, const CPB_Point3d* p2,
                               const CPB_Point2d* uv0, const CPB_Point2d* uv1, const CPB_Point2d* uv2);
    using CPB_ScannerTextureRGB::ComputePlaneGradients;
    using CPB_ScannerTextureRGB::ScanPlaneUV;
    using CPB_ScannerTextureRGB::ScanPlaneUV_NP;

    bool mPlanarPolygons = false;
};
