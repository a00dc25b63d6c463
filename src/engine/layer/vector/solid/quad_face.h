/*
 * Builds a four-cornered face from separate vertex, normal and texture indices.
 */
#pragma once

#include <array>

#include "engine/mesh3d/m_face3d.h"

/// One index for each corner.
using QuadIndices = std::array<int, 4>;

inline M_Face3D QuadFace(const QuadIndices& vertices, const QuadIndices& normals, const QuadIndices& texturePoints,
                         int material) {
    M_Face3D face;
    face.numP = 4;
    face.matID = material;
    for (int corner = 0; corner < face.numP; ++corner) {
        // The tables hold pointers to members, and the subscript binds before the member access,
        // so the corner picks which field is written.
        face.*M_Face3D::kVertices[corner] = vertices[corner];
        face.*M_Face3D::kNormals[corner] = normals[corner];
        face.*M_Face3D::kTexturePoints[corner] = texturePoints[corner];
    }
    return face;
}
