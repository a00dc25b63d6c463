#pragma once

#include <cstdint>
#include <span>
#include <vector>

struct ZlkMaterial;

struct ZlkVertex {
    float x, y, z;
};

struct ZlkTexVertex {
    float u, v;
};

enum ZlkPolygonFlags : uint8_t {
    kZlkPolygonHidden = 1 << 0,
};

enum ZlkPolygonKind : uint8_t {
    kZlkPolygonFace = 0,
    kZlkPolygonLine = 1,   ///< An open run of corners.
    kZlkPolygonGuide = 3,  ///< A helper that the figure's maker drew; never shown.
};

/// A polygon of a part: a run of its corner list.
struct ZlkPolygon {
    int64_t firstCorner;
    int64_t cornerCount;
    uint8_t flags;      ///< ZlkPolygonFlags.
    uint8_t kind;       ///< ZlkPolygonKind.
    uint16_t material;  ///< Into the geometry's own materials.
};

struct ZlkTexPolygon {
    int64_t firstCorner;
    int64_t cornerCount;
};

/// The texture coordinates of a geometry: polygon i of the geometry has texture polygon i, when there is one.
class ZlkTexGeom {
public:
    int NumTexVertices() const { return int(fVertices.size()); }
    ZlkTexVertex TexVertex(int index) const { return fVertices[size_t(index)]; }
    int NumTexPolygons() const { return int(fPolygons.size()); }
    const ZlkTexPolygon* TexPolygon(int index) const { return &fPolygons[size_t(index)]; }
    int CornerTexVertex(int64_t corner) const { return fCorners[size_t(corner)]; }

    std::vector<ZlkTexVertex> fVertices;
    std::vector<ZlkTexPolygon> fPolygons;
    std::vector<int32_t> fCorners;
};

/// The posed geometry of one part, as an enumeration hands it over. Every index in it is valid: the file's reader
/// has checked them.
class ZlkGeom {
public:
    int NumVertices() const { return int(fVertices.size()); }
    ZlkVertex Vertex(int index) const { return fVertices[size_t(index)]; }
    int NumPolygons() const { return int(fPolygons.size()); }
    /// Null out of range.
    const ZlkPolygon* Polygon(int index) const {
        return index >= 0 && size_t(index) < fPolygons.size() ? &fPolygons[size_t(index)] : nullptr;
    }
    int CornerVertex(int64_t corner) const { return fCorners[size_t(corner)]; }
    int NumMaterials() const { return int(fMaterials.size()); }
    const ZlkMaterial* Material(int index) const { return fMaterials[size_t(index)]; }
    /// Null when the geometry has no texture coordinates.
    const ZlkTexGeom* TexGeom() const { return fTexGeom; }

    std::vector<ZlkVertex> fVertices;
    std::span<const ZlkPolygon> fPolygons;  ///< Those of the part's shape, which outlives the geometry.
    std::span<const int32_t> fCorners;
    std::vector<const ZlkMaterial*> fMaterials;
    const ZlkTexGeom* fTexGeom = nullptr;
};
