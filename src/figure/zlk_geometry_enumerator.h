#pragma once

class ZlkGeom;

/// Receives the posed geometry of each part in turn.
class ZlkGeometryEnumerator {
public:
    virtual ~ZlkGeometryEnumerator() = default;

    /// `normals` holds three floats a vertex, or is null. The texts and the geometry live for the call only. A
    /// result other than 0 ends the enumeration, which returns it.
    virtual int Geometry(const char* internalName, const char* partName, const char* unused1, const char* unused2,
                         const char* figureName, ZlkGeom* geom, const float* normals, void* unused) = 0;
};

/// The flags of ZlkScene::EnumerateGeometry: 537 asks for everything, 25 for all but the normals.
enum ZlkGeometryFlags {
    kZlkGeometryShape = 1,
    kZlkGeometryMaterials = 8,
    kZlkGeometryTexture = 16,
    kZlkGeometryNormals = 512,
};

/// What EnumerateGeometry's third argument chooses: the parts of figures, props (which this library has none of),
/// or both.
enum ZlkActorKinds { kZlkFigureParts = 1, kZlkProps = 2, kZlkAllActors = 3 };
