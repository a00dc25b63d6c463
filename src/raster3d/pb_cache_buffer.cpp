/*
 * Manages the storage of a prepared mesh's working arrays: it creates and sizes them, trims them,
 * and moves them between buffers together with the settings they belong to. The arrays are owned,
 * while the vertex, normal, colour and texture coordinate pointers belong to the caller and are
 * merely forgotten by Release.
 */
#include "raster3d/pb_cache_buffer.h"

#include <algorithm>
#include <limits>

namespace {

template <class T>
bool SizeArray(std::unique_ptr<CPB_Array<T>>& array, uint32_t count) {
    // A larger count would turn negative in the cast below.
    if (count > static_cast<uint32_t>(std::numeric_limits<int32_t>::max()))
        return false;
    if (!array)
        array = std::make_unique<CPB_Array<T>>();
    return array->SetCount(static_cast<int32_t>(count));
}

template <class T>
bool Shrink(const std::unique_ptr<CPB_Array<T>>& array) {
    // A missing array counts as success; one with a count of 0 gives up its whole storage.
    return !array || array->SetSpace(array->Count(), false);
}

}  // namespace

bool CPB_CacheBuffer::Alloc(uint32_t vertices, uint32_t normals, uint32_t uvs) {
    // Lighting results may be stored by vertex or by normal, so these arrays have room for
    // whichever is more numerous.
    const uint32_t perNormal = std::max(vertices, normals);
    return SizeArray(transformedArray, vertices) && SizeArray(projectedArray, vertices) &&
           SizeArray(envArray, perNormal) && SizeArray(litColorsArray, perNormal) &&
           SizeArray(litForArray, perNormal) && SizeArray(lightCacheArray, perNormal) && SizeArray(uvArray, uvs);
}

bool CPB_CacheBuffer::Compress() {
    return Shrink(transformedArray) && Shrink(projectedArray) && Shrink(litColorsArray) && Shrink(litForArray) &&
           Shrink(uvArray) && Shrink(envArray) && Shrink(lightCacheArray);
}

void CPB_CacheBuffer::Free() {
    transformedArray.reset();
    projectedArray.reset();
    litColorsArray.reset();
    litForArray.reset();
    uvArray.reset();
    envArray.reset();
    lightCacheArray.reset();
    Release();
}

void CPB_CacheBuffer::Release() {
    vertexCount = normalCount = colorCount = uvCount = 0;
    vertices = normals = colors = nullptr;
    uvs = nullptr;
}

std::unique_ptr<CPB_CacheBuffer> CPB_CacheBuffer::NewCache() const {
    return std::make_unique<CPB_CacheBuffer>();
}

void CPB_CacheBuffer::TakeOver(CPB_CacheBuffer& other) {
    // Taking over from itself would destroy the arrays in the Free below before they could be
    // moved.
    if (&other == this)
        return;
    Free();
    vertexCount = other.vertexCount;
    normalCount = other.normalCount;
    colorCount = other.colorCount;
    uvCount = other.uvCount;
    vertices = other.vertices;
    normals = other.normals;
    colors = other.colors;
    uvs = other.uvs;
    textureBucket = other.textureBucket;
    viewDirection = other.viewDirection;
    decoderOffset = other.decoderOffset;
    zClipped = other.zClipped;
    renderMode = other.renderMode;
    vertexStride = other.vertexStride;
    normalStride = other.normalStride;
    colorStride = other.colorStride;
    uvStride = other.uvStride;
    std::copy_n(other.textureScale, 2, textureScale);
    std::copy_n(other.textureTranslate, 2, textureTranslate);
    // Moving the pointers leaves the other buffer without arrays, so no elements are copied and no
    // array has two owners.
    transformedArray = std::move(other.transformedArray);
    projectedArray = std::move(other.projectedArray);
    litColorsArray = std::move(other.litColorsArray);
    litForArray = std::move(other.litForArray);
    uvArray = std::move(other.uvArray);
    envArray = std::move(other.envArray);
    lightCacheArray = std::move(other.lightCacheArray);
    // Clears the other buffer's counts and caller pointers; its strides, scales and modes keep
    // their values.
    other.Release();
}
