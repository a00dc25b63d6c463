#pragma once

// Polygons of model files, which may have any number of corners, as the triangles and quads of a 3D mesh.

#include <vector>

#include "engine/mesh3d/m_mesh3d.h"

/// The vertex, texture point and normal of one corner of a polygon, counted from 0; -1 for none.
struct ModelCorner {
    int vertex = -1;
    int texturePoint = -1;
    int normal = -1;
};

/// Adds a polygon as a fan of quads around its first corner, ended by a triangle when a corner is left over. One of
/// fewer than three corners adds nothing.
inline void AddPolygonFan(M_Mesh3D& mesh, const std::vector<ModelCorner>& corners, int material) {
    const auto add = [](M_Face3D& face, const ModelCorner& corner) {
        face.*M_Face3D::kVertices[face.numP] = corner.vertex;
        face.*M_Face3D::kTexturePoints[face.numP] = corner.texturePoint;
        face.*M_Face3D::kNormals[face.numP] = corner.normal;
        ++face.numP;
    };
    for (size_t second = 1; second + 1 < corners.size(); second += 2) {
        M_Face3D face;
        face.matID = material;
        add(face, corners[0]);
        for (size_t i = second; i < corners.size() && face.numP < M_Face3D::kMaxCorners; ++i)
            add(face, corners[i]);
        mesh.AddFace(face);
    }
}
