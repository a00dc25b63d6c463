#pragma once

#include <cstdint>

#include "raster3d/pb_bucket.h"

/// The planes of depth and of a three-channel colour over a triangle, anchored at the first vertex's pixel and
/// sampled at pixel centres: depth with 27 fraction bits, channels with 25.
struct CPB_PlaneGradients {
    int32_t mX0 = 0, mY0 = 0;
    int32_t mZ = 0, mR = 0, mG = 0, mB = 0;
    int32_t mDzDx = 0, mDrDx = 0, mDgDx = 0, mDbDx = 0;
    int32_t mDzDy = 0, mDrDy = 0, mDgDy = 0, mDbDy = 0;
    float mDzDxF = 0, mDrDxF = 0, mDgDxF = 0, mDbDxF = 0;
    float mDzDyF = 0, mDrDyF = 0, mDgDyF = 0, mDbDyF = 0;

    void ComputePlaneGradients(const CPB_Point3d* p0, const CPB_Point3d* p1, const CPB_Point3d* p2,
                               const CPB_Point3d* c0, const CPB_Point3d* c1, const CPB_Point3d* c2);
};

/// A small scan converter of its own, apart from the scanner family: Gouraud-shaded convex polygons into 32-bit
/// destinations, with (flag word 14) or without (2) a strict depth test. A pixel is in a line's span when its
/// centre lies right of the left edge and on or left of the right edge.
class CPB_Scanner3d {
public:
    static constexpr int kMaxEdges = 512;

    CPB_Scanner3d();
    virtual ~CPB_Scanner3d() = default;
    CPB_Scanner3d(const CPB_Scanner3d&) = delete;
    CPB_Scanner3d& operator=(const CPB_Scanner3d&) = delete;

    /// Colours indexed like the vertices.
    virtual void ScanPlane(const CPB_Point3d* points, const CPB_Point3d* colors, const unsigned* indices,
                           unsigned count);
    /// Scans with the planes of the previous polygon; samples no texture.
    virtual void ScanPlaneUV(const CPB_Point3d* points, const CPB_Point3d* colors, const CPB_Point2d* uvs,
                             const unsigned* indices, const unsigned* uvIndices, unsigned count);

    void SetZBuffer(int32_t* buffer) { mZBuffer = buffer; }
    /// Copies the bucket and narrows the clip rectangle into it; null makes the destination invalid.
    void SetBucket(const CPB_PixelBucket* bucket);
    /// Null clears the texture.
    void SetTexture(const CPB_PixelBucket* bucket);
    void UpdateTextureScale();
    int SetUpScanner(const CPB_Point3d* points, const unsigned* indices, unsigned count);
    void ConvexScanEdges(unsigned edgeCount);
    int ScanTwoEdges(unsigned a, unsigned b, int first, int end);

    int32_t mTopEdge = 0;
    CPB_Rect mClipRect{};  ///< only SetBucket changes it
    CPB_PixelBucket mBucket;
    int32_t* mZBuffer = nullptr;  ///< pitch mBucket.mWidth
    int32_t mZTranslate = 0;
    uint32_t mDrawFlags = 14;  ///< 2 colour, 14 colour with depth; others draw nothing
    CPB_PixelBucket mTextureBucket;
    int32_t mTexMaskU = 0, mTexMaskV = 0;
    float mTexScaleU = 1, mTexScaleV = 1;
    int32_t mEdgeX[kMaxEdges];
    int32_t mEdgeStep[kMaxEdges];
    int32_t mEdgeTop[kMaxEdges];
    int32_t mEdgeBottom[kMaxEdges];
    CPB_PlaneGradients mPlanes;
    float mTexUnitsU = 1, mTexUnitsV = 1;
};

/// The process's plane scanner; nothing in the library draws through it.
extern CPB_Scanner3d scan3d;
