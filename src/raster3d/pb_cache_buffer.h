#pragma once

#include <cstdint>
#include <memory>

#include "raster3d/pb_array.h"
#include "raster3d/pb_bucket.h"

/// The per-batch working arrays of a 3D context (eye and screen positions, lit colours, texture and environment
/// coordinates, the light cache) with the vertex-array settings they were made for, so that a prepared mesh can be
/// parked outside the context and drawn again later without being transformed and lit again. A buffer owns its
/// arrays; they pass from one buffer to another only by TakeOver, never by copying their contents.
class CPB_CacheBuffer {
public:
    CPB_CacheBuffer() = default;
    virtual ~CPB_CacheBuffer() = default;
    CPB_CacheBuffer(const CPB_CacheBuffer&) = delete;
    CPB_CacheBuffer& operator=(const CPB_CacheBuffer&) = delete;

    /// Creates the missing arrays and sets their counts: positions to `vertices`, lit colours, strict-cache
    /// colours, environment coordinates and the light cache to the larger of `vertices` and `normals`, texture
    /// coordinates to `uvs`. False when one cannot be made or sized; those sized so far keep their size.
    virtual bool Alloc(uint32_t vertices, uint32_t normals, uint32_t uvs);
    /// Shrinks every array's storage to its count; false at the first failure.
    virtual bool Compress();
    /// Destroys the arrays, then Release.
    virtual void Free();
    /// Forgets the counts and the caller's pointers; the arrays stay until they are taken over or freed.
    virtual void Release();
    /// A new, empty buffer.
    virtual std::unique_ptr<CPB_CacheBuffer> NewCache() const;
    /// Frees what this buffer holds and takes over every field and array of `other`, which is left released.
    virtual void TakeOver(CPB_CacheBuffer& other);

    uint32_t vertexCount = 0, normalCount = 0, colorCount = 0, uvCount = 0;
    CPB_Point3d* vertices = nullptr;  ///< the caller's, never owned
    CPB_Point3d* normals = nullptr;
    CPB_Point3d* colors = nullptr;
    CPB_Point2d* uvs = nullptr;
    CPB_PixelBucket textureBucket;
    CPB_Point3d viewDirection;
    CPB_Point3d decoderOffset;
    uint8_t zClipped = 0;
    uint8_t renderMode = 0;
    uint32_t vertexStride = 3, normalStride = 3, colorStride = 3, uvStride = 2;
    float textureScale[2] = {1, 1};
    float textureTranslate[2] = {0, 0};

    std::unique_ptr<CPB_Array<CPB_Point3d>> transformedArray;
    std::unique_ptr<CPB_Array<CPB_Point3d>> projectedArray;
    std::unique_ptr<CPB_Array<CPB_Point3d>> litColorsArray;
    /// The material colour each lit colour was made for, which the strict light cache compares.
    std::unique_ptr<CPB_Array<CPB_Point3d>> litForArray;
    std::unique_ptr<CPB_Array<CPB_Point2d>> uvArray;
    std::unique_ptr<CPB_Array<CPB_Point2d>> envArray;
    std::unique_ptr<CPB_Array<float>> lightCacheArray;
};
