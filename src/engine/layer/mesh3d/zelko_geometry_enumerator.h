#pragma once

#include "figure/zlk_geometry_enumerator.h"

class M_Mesh3D;
class Mesh3DLayer;
class VexoDoc;
class ZlkScene;
struct M_Face3D;

/// Copies the parts of a posed figure scene into a mesh: all of them in build mode, or only the places and normals of
/// the vertices in update mode, for a mesh that an earlier build filled. Lives for one pass.
class ZelkoGeometryEnumerator : public ZlkGeometryEnumerator {
public:
    ZelkoGeometryEnumerator(VexoDoc* doc, Mesh3DLayer* layer, ZlkScene* scene, M_Mesh3D* mesh, bool update);

    int Geometry(const char* internalName, const char* partName, const char* unused1, const char* unused2,
                 const char* figureName, ZlkGeom* geom, const float* normals, void* unused) override;

private:
    void AddMaterials(const ZlkGeom& geom);
    void AddFaces(const ZlkGeom& geom, int group, bool withNormals);
    void AddFace(M_Face3D& face, bool line);

    VexoDoc* fDoc;
    Mesh3DLayer* fLayer;
    ZlkScene* fScene;
    M_Mesh3D* fMesh;
    bool fUpdate;
    int fVertexBase = 0;
    int fTextureBase = 0;
    int fMaterialBase;
};
