#pragma once

#include <cstdint>

/// The places of a vertex's values, in a QK_polyVertex and in the edge arrays handed to Scanline.
enum PolyValue : int {
    kPolyX,
    kPolyIntensity,
    kPolyU,
    kPolyV,
    kPolyZ,
    kPolyY,
    kPolyW,
    kPolyRed,
    kPolyGreen,
    kPolyBlue,
    kPolyAlpha,
    kPolyValueCount
};

/// The kinds of fill. Each rasterizer draws those that it knows, and nothing for the others.
enum PolyType : uint8_t {
    kPolyFlat = 0,
    kPolyFlatShaded = 1,
    kPolyGouraud = 2,
    kPolyGouraudAlpha = 3,
    kPolyFlatThreeTone = 4,
    kPolyCallback = 5,
    kPolyCallbackComposited = 6,
    kPolyTextureShaded = 7,  ///< from here on, u and v are fractions of the texture
    kPolyTextureThreeTone = 8,
    kPolyTexture = 9,
    kPolyTextureAverage = 10,
    kPolyTextureDifference = 11,
    kPolyTextureKeyed = 12,
    kPolyTextureComposited = 13,
    kPolyTextureFiltered = 14,
    kPolyTextureAlphaTest = 15,
    kPolyPerspectiveTexture = 16,
    kPolyPerspectiveFiltered = 17,
};

/// A corner of a polygon, as the caller gives it. Drawing converts it in place to pixels, texels and bytes.
struct QK_polyVertex {
    float x = 0.0f;          ///< from the centre of the destination, in half heights
    float intensity = 0.0f;  ///< 0 to 1
    float u = 0.0f;          ///< 0 to 1 across the texture
    float v = 0.0f;          ///< 0 to 1 down the texture
    float z = 0.0f;          ///< -1 to 1; larger is nearer
    float y = 0.0f;          ///< +1 at the top
    float w = 0.0f;          ///< the homogeneous weight, for QK_Raster3D
    float r = 0.0f;          ///< colours run from 0 to 1
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;

    /// The value at a PolyValue.
    float& operator[](int value) { return this->*kValues[value]; }
    float operator[](int value) const { return this->*kValues[value]; }

private:
    using Self = QK_polyVertex;
    static constexpr float Self::*kValues[kPolyValueCount] = {&Self::x, &Self::intensity, &Self::u, &Self::v,
                                                              &Self::z, &Self::y,         &Self::w, &Self::r,
                                                              &Self::g, &Self::b,         &Self::a};
};

/// A convex polygon. Drawing changes the record, so fill it afresh for every call.
struct QK_poly {
    static constexpr int kMaxVertices = 8;

    uint8_t type = kPolyFlat;  ///< a PolyType
    int count = 0;
    QK_polyVertex vertices[kMaxVertices];

    bool HasValidCount() const { return count >= 1 && count <= kMaxVertices; }

    /// The vertices in use, given a valid count.
    QK_polyVertex* begin() { return vertices; }
    QK_polyVertex* end() { return vertices + count; }
    const QK_polyVertex* begin() const { return vertices; }
    const QK_polyVertex* end() const { return vertices + count; }
};
