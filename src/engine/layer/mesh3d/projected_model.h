#pragma once

#include <vector>

#include "engine/layer/base/bone_warp.h"
#include "gfx/raster/qk_poly.h"

class M_Mesh3D;
class Mesh3DLayer;
struct M_Face3D;

/// A layer's model as one drawing sees it: bent by the bones, projected and lit. Making one also brings the two
/// normals of each face up to date.
class ProjectedModel {
public:
    /// `mesh` is the layer's model or its light preview.
    ProjectedModel(Mesh3DLayer& layer, VexoDoc& doc, const QK_Matrix& toClipSpace, M_Mesh3D& mesh);

    /// In the layer's space, after the bones.
    const QK_Vector3& Position(int vertex) const { return fPositions[vertex]; }
    const QK_polyVertex& Projected(int vertex) const { return fProjected[vertex]; }
    QK_polyVertex Project(const QK_Vector3& position) const;
    /// How brightly a corner of a valid face is lit, up to 1.
    float Intensity(const M_Face3D& face, int corner) const;

    /// Before the bones.
    const QK_BBox& Bounds() const { return fBounds; }
    /// How the front faces wind, with the layer's flips taken into account.
    bool Clockwise() const { return fClockwise; }

private:
    void UpdateNormals(M_Face3D& face) const;

    M_Mesh3D& fMesh;
    const BoneWarp fBones;
    const QK_BBox fBounds;
    QK_Matrix fToClipSpace;
    QK_Matrix fToWorld;
    QK_Vector3 fLight;  ///< Towards the light, in the world.
    bool fClockwise;
    std::vector<QK_Vector3> fPositions;
    std::vector<QK_polyVertex> fProjected;
};
