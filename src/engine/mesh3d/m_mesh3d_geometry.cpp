// What is derived from the faces and vertices of a 3D mesh.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <unordered_map>

#include "base/math/qk_bbox.h"
#include "engine/mesh/mesh_support.h"
#include "engine/mesh3d/m_mesh3d.h"

namespace {

constexpr int kFewestCornersWithArea = 3;
/// The sine of the least angle that a face's first corners make for its normal and its winding to be trusted.
constexpr float kLeastTurn = 1e-5f;

/// The sine of the angle between the sides that meet at `at`; 0 where a side has no length.
float TurnAt(const QK_Vector3& before, const QK_Vector3& at, const QK_Vector3& after) {
    const QK_Vector3 ahead = after - at;
    const QK_Vector3 behind = before - at;
    const float lengths = ahead.Mag() * behind.Mag();
    return lengths > 0 ? ahead.Cross(behind).Mag() / lengths : 0;
}

void RotateCorners(M_Face3D& face, int first) {
    for (const M_Face3D::Indices* indices : {&M_Face3D::kVertices, &M_Face3D::kNormals, &M_Face3D::kTexturePoints}) {
        std::array<int, M_Face3D::kMaxCorners> values{};
        for (int corner = 0; corner < face.numP; ++corner)
            values[size_t(corner)] = face.*(*indices)[size_t((corner + first) % face.numP)];
        for (int corner = 0; corner < face.numP; ++corner)
            face.*(*indices)[size_t(corner)] = values[size_t(corner)];
    }
}

/// The unit normal of the plane through three points, by the winding a, b, c. Unlike QK_Vector3::Norm, which gives
/// (0, 0, 1) below a length of 1e-6, this keeps the direction of a tiny face, as a model measured in metres has
/// by the thousand: a face 1 mm across has a cross product of about 1e-6. Only a face of no area gives (0, 0, 1).
QK_Vector3 FaceNormal(const QK_Vector3& a, const QK_Vector3& b, const QK_Vector3& c) {
    const QK_Vector3 normal = (c - b).Cross(a - b);
    const float length = normal.Mag();
    return length > 0 ? normal / length : QK_Vector3(0, 0, 1);
}

/// The least length of a face's cross product for which QK_Vector3::Norm keeps its direction.
constexpr float kLeastNormLength = kEpsilon;

template <class List>
bool IsIndexOrNone(const List& list, int index) {
    return index == -1 || IsIndexOf(list, index);
}

}  // namespace

bool M_Mesh3D::HasValidCorners(const M_Face3D& face) const {
    bool valid = face.numP > 0 && face.numP <= M_Face3D::kMaxCorners;
    for (int corner = 0; valid && corner < face.numP; ++corner)
        valid = IsIndexOf(fPoints, face.Vertex(corner));
    return valid;
}

bool M_Mesh3D::IsFaceValid(const M_Face3D& face) const {
    bool valid = HasValidCorners(face);
    for (int corner = 0; valid && corner < face.numP; ++corner)
        valid =
            IsIndexOrNone(fNormals, face.Normal(corner)) && IsIndexOrNone(fTexturePoints, face.TexturePoint(corner));
    return valid;
}

bool M_Mesh3D::IsEdgeValid(const M_Edge3D& edge) const {
    return IsIndexOf(fPoints, edge.vertex1) && IsIndexOf(fPoints, edge.vertex2) && IsIndexOf(fFaces, edge.face1) &&
           IsIndexOrNone(fFaces, edge.face2);
}

void M_Mesh3D::StartQuadsAtATurn() {
    for (const auto& face : fFaces) {
        if (face->numP != M_Face3D::kMaxCorners || !HasValidCorners(*face))
            continue;
        const auto turn = [&](int corner) {
            const auto point = [&](int offset) {
                return fPoints[size_t(face->Vertex((corner + offset) % face->numP))];
            };
            return TurnAt(point(0), point(1), point(2));
        };
        if (turn(0) >= kLeastTurn)
            continue;
        int first = 0;
        for (int corner = 1; corner < face->numP; ++corner) {
            if (turn(corner) > turn(first))
                first = corner;
        }
        RotateCorners(*face, first);
    }
}

void M_Mesh3D::RebuildEdgeList() {
    fEdges.clear();
    std::unordered_map<int64_t, int> edgeOfPair;
    edgeOfPair.reserve(2 * fFaces.size());
    for (int index = 0; index < CountFaces(); ++index) {
        const M_Face3D& face = *fFaces[index];
        if (face.numP < kFewestCornersWithArea || !HasValidCorners(face))
            continue;
        for (int corner = 0; corner < face.numP; ++corner) {
            const auto [low, high] = std::minmax({face.Vertex(corner), face.Vertex((corner + 1) % face.numP)});
            // A face that names a corner twice, as some models' writers leave them, has a side of no length there,
            // which would be outlined as a dot.
            if (low == high)
                continue;
            const auto [known, isNew] = edgeOfPair.try_emplace(int64_t{low} * CountPoints() + high, CountEdges());
            if (isNew)
                fEdges.push_back({low, high, index, -1});
            else
                fEdges[known->second].face2 = index;
        }
    }
    // The newest first among the edges of one vertex: sketchy outlines draw random numbers in this order.
    std::ranges::reverse(fEdges);
    std::ranges::stable_sort(fEdges, {}, &M_Edge3D::vertex1);
}

void M_Mesh3D::RebuildNormals(bool force) {
    if (!force && !fNormals.empty())
        return;
    fNormals.assign(fPoints.size(), QK_Vector3());
    for (const auto& face : fFaces) {
        if (!HasValidCorners(*face))
            continue;
        for (int corner = 0; corner < M_Face3D::kMaxCorners; ++corner)
            (*face).*M_Face3D::kNormals[corner] = face->Vertex(corner);
        if (face->numP < kFewestCornersWithArea)
            continue;
        face->normal = FaceNormal(fPoints[face->p1], fPoints[face->p2], fPoints[face->p3]);
        for (int corner = 0; corner < face->numP; ++corner)
            fNormals[face->Vertex(corner)] += face->normal;
    }
    for (QK_Vector3& normal : fNormals)
        normal.NormMe();
}

void M_Mesh3D::ScaleToRadius(float radius) {
    QK_BBox box;
    for (const QK_Vector3& point : fPoints)
        box.AccumulatePoint(point);
    const QK_Vector3 extent = box.Extent();
    const float largest = std::max({extent.x, extent.y, extent.z});
    if (largest <= 0)
        return;
    const QK_Vector3 center = box.Center();
    for (QK_Vector3& point : fPoints)
        point = (point - center) * (2 * radius / largest);
}

bool M_Mesh3D::HoldsFlatNormalsOfTinyFaces() const {
    if (fNormals.size() != fPoints.size())
        return false;
    bool anyTiny = false;
    std::vector<QK_Vector3> built(fPoints.size());
    for (const auto& face : fFaces) {
        if (!HasValidCorners(*face) || face->numP < kFewestCornersWithArea)
            continue;
        for (int corner = 0; corner < face->numP; ++corner) {
            if (face->Normal(corner) != face->Vertex(corner))
                return false;  // normals of a file, named apart from the vertices
        }
        const QK_Vector3 cross = (fPoints[face->p3] - fPoints[face->p2]).Cross(fPoints[face->p1] - fPoints[face->p2]);
        anyTiny = anyTiny || (cross.Mag() > 0 && cross.Mag() < kLeastNormLength);
        for (int corner = 0; corner < face->numP; ++corner)
            built[face->Vertex(corner)] += cross.Norm();
    }
    // Stored with six decimals.
    constexpr float kStoredRounding = 1e-5f;
    const auto same = [](const QK_Vector3& a, const QK_Vector3& b) {
        return std::fabs(a.x - b.x) <= kStoredRounding && std::fabs(a.y - b.y) <= kStoredRounding &&
               std::fabs(a.z - b.z) <= kStoredRounding;
    };
    for (size_t vertex = 0; anyTiny && vertex < built.size(); ++vertex)
        anyTiny = same(built[vertex].Norm(), fNormals[vertex]);
    return anyTiny;
}

bool M_Mesh3D::IsSmall() const {
    // Six decimals keep a tenth of a unit to within 5e-6 of its size, less than a pixel of the largest frame.
    constexpr float kLeastExactlyWritten = 0.1f;
    QK_BBox box;
    for (const QK_Vector3& point : fPoints)
        box.AccumulatePoint(point);
    return !fPoints.empty() && box.MaxDimension() < kLeastExactlyWritten;
}

void M_Mesh3D::MendNormalsOfTinyFaces() {
    if (HoldsFlatNormalsOfTinyFaces())
        RebuildNormals(true);
}
