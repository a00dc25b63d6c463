#pragma once

#include <array>

#include "base/math/qk_vector3.h"

class QK_IoStream;
class RecordIo;
class VexoDocReader;
class VexoDocWriter;

/// A triangle or quad of a 3D mesh, as indices into the mesh's lists; -1 means none.
/// Files and scripts can put anything here: ask `M_Mesh3D::IsFaceValid` before using the indices.
struct M_Face3D {
    static constexpr int kMaxCorners = 4;
    /// One kind of index, for each corner in turn: `face.*kVertices[corner]`.
    using Indices = std::array<int M_Face3D::*, kMaxCorners>;
    static const Indices kVertices;
    static const Indices kNormals;
    static const Indices kTexturePoints;

    int Vertex(int corner) const { return this->*kVertices[corner]; }
    int Normal(int corner) const { return this->*kNormals[corner]; }
    int TexturePoint(int corner) const { return this->*kTexturePoints[corner]; }

    bool Load(QK_IoStream* stream);
    void Save(QK_IoStream* stream);
    bool Load(VexoDocReader&) { return true; }
    void Save(VexoDocWriter& writer) const;

    int numP = 0;  ///< The number of corners.
    int p1 = -1, p2 = -1, p3 = -1, p4 = -1;
    int n1 = -1, n2 = -1, n3 = -1, n4 = -1;
    int t1 = -1, t2 = -1, t3 = -1, t4 = -1;
    int matID = -1;
    QK_Vector3 normal;
    QK_Vector3 viewNormal;  ///< The normal after projection; the layer fills it in while drawing.
    int groupTag = -1;

private:
    void Transfer(RecordIo& io);
};

inline constexpr M_Face3D::Indices M_Face3D::kVertices = {&M_Face3D::p1, &M_Face3D::p2, &M_Face3D::p3, &M_Face3D::p4};
inline constexpr M_Face3D::Indices M_Face3D::kNormals = {&M_Face3D::n1, &M_Face3D::n2, &M_Face3D::n3, &M_Face3D::n4};
inline constexpr M_Face3D::Indices M_Face3D::kTexturePoints = {&M_Face3D::t1, &M_Face3D::t2, &M_Face3D::t3,
                                                               &M_Face3D::t4};

/// A side of one face or more.
struct M_Edge3D {
    int vertex1 = -1;  ///< The smaller index.
    int vertex2 = -1;
    int face1 = -1;  ///< The first face with this side.
    int face2 = -1;  ///< The last other one; -1 when there is none.
};
