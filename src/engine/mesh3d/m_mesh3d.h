#pragma once

#include <initializer_list>
#include <limits>
#include <memory>
#include <vector>

#include "base/math/qk_vector2.h"
#include "engine/mesh3d/m_face3d.h"
#include "engine/mesh3d/m_material3d.h"

class KeywordTable;

/// What a model file's importer keeps in the place of a vertex, normal or texture point that it could not read.
inline constexpr float kUnreadCoordinate = std::numeric_limits<float>::quiet_NaN();
inline constexpr QK_Vector3 kUnreadVector3(kUnreadCoordinate, kUnreadCoordinate, kUnreadCoordinate);
inline constexpr QK_Vector2 kUnreadVector2(kUnreadCoordinate, kUnreadCoordinate);

/// The polygon model of a 3D layer. Faces and materials keep their addresses while they live.
class M_Mesh3D {
public:
    /// The default material gets the colours and line width that new shapes get.
    M_Mesh3D();
    ~M_Mesh3D();
    M_Mesh3D(const M_Mesh3D&) = delete;
    M_Mesh3D& operator=(const M_Mesh3D&) = delete;

    /// Unless they are kept, the materials are replaced by one fresh default material.
    void Empty(bool keepMaterials = false);

    // Each `Add...` returns the new index. Each `Remove...` puts -1 into the faces that used the item.
    int CountPoints() const { return static_cast<int>(fPoints.size()); }
    int AddPoint(const QK_Vector3& point);
    /// The index of a vertex at the same place, when there is one.
    int AddUniquePoint(const QK_Vector3& point);
    QK_Vector3 Point(int index) const;
    void SetPoint(int index, const QK_Vector3& point);
    void RemovePoint(int index);

    int CountNormals() const { return static_cast<int>(fNormals.size()); }
    /// Normalises, which `SetNormal` does not.
    int AddNormal(const QK_Vector3& normal);
    QK_Vector3 Normal(int index) const;
    void SetNormal(int index, const QK_Vector3& normal);
    void RemoveNormal(int index);

    int CountTexturePoints() const { return static_cast<int>(fTexturePoints.size()); }
    int AddTexturePoint(const QK_Vector2& point);
    QK_Vector2 TexturePoint(int index) const;
    void RemoveTexturePoint(int index);

    int CountMaterials() const { return static_cast<int>(fMaterials.size()); }
    int AddMaterial(std::unique_ptr<M_Material3D> material);
    /// A negative index counts as 0. Asking for material 0 clears its `drawEdges`.
    M_Material3D* Material(int index);
    /// The materials, without the side effect of `Material`.
    const std::vector<std::unique_ptr<M_Material3D>>& Materials() const { return fMaterials; }
    /// Adds a material with the default one's colours and makes it current. Without a name it is named by its index.
    M_Material3D* CreateNewMaterial(const char* name = nullptr);
    void RemoveMaterial(int index);
    /// The material that faces added by index get.
    void SetCurMaterial(int index);

    int CountFaces() const { return static_cast<int>(fFaces.size()); }
    int AddFace(const M_Face3D& face);
    /// These clamp the vertex indices. Without any vertex they add nothing, and return 0.
    int AddFace(int a, int b, int c) { return AddCorners({a, b, c}, false); }
    int AddFace(int a, int b, int c, int d) { return AddCorners({a, b, c, d}, false); }
    /// The vertex indices also serve as those of the texture points.
    int AddFaceWithTexture(int a, int b, int c) { return AddCorners({a, b, c}, true); }
    int AddFaceWithTexture(int a, int b, int c, int d) { return AddCorners({a, b, c, d}, true); }
    M_Face3D* Face(int index) const;
    void RemoveFace(int index);

    /// The edges are those found by the last `RebuildEdgeList`, in the order of their first vertices.
    int CountEdges() const { return static_cast<int>(fEdges.size()); }
    M_Edge3D* Edge(int index);

    /// Whether the face has one to four corners, each naming a vertex.
    bool HasValidCorners(const M_Face3D& face) const;
    /// What drawing must ask: whether, beyond that, each corner's normal and texture point exists or is -1.
    bool IsFaceValid(const M_Face3D& face) const;
    /// Whether the vertices and faces that the edge names are still there.
    bool IsEdgeValid(const M_Edge3D& edge) const;

    // The values of material 0; without materials, those of a new one.
    void SetDefaultColor(rgb_color color);
    void SetDefaultEdgeColor(rgb_color color);
    void SetDefaultEdgeWidth(float width);
    rgb_color DefaultColor() const;
    rgb_color DefaultEdgeColor() const;
    float DefaultEdgeWidth() const;

    void SetClockwise(bool clockwise) { fClockwise = clockwise; }
    bool Clockwise() const { return fClockwise; }

    void RebuildEdgeList();
    /// Gives each vertex the mean of its faces' normals. Unless forced, only a mesh without normals is changed.
    void RebuildNormals(bool force);
    /// Centres the mesh on the origin and makes its largest extent twice `radius`.
    void ScaleToRadius(float radius);

    /// On failure the stream has the error, and the mesh what was read before it.
    bool Load(QK_IoStream* stream, const char* docPath);
    void Save(QK_IoStream* stream, bool withGeometry, const char* docPath);
    bool Load(VexoDocReader&, const char* /*docPath*/) { return true; }
    void Save(VexoDocWriter& writer, bool withGeometry, const char* docPath) const;

    // These return false, and change nothing, when the file cannot be read. Faces that name no vertex are dropped.
    /// A picture that a material names and that is not where it says is looked for from the model's folder, and then
    /// from `storyFolder`, that of the story that the model is read into, when there is one.
    bool ImportOBJ(const char* path, const QK_Path& storyFolder = {});
    bool ImportOFF(const char* path);
    /// Appends the materials of an MTL file.
    bool ImportOBJMaterials(const char* path, const QK_Path& storyFolder = {});
    /// Vertices and faces only.
    bool ExportOBJ(const char* path) const;

private:
    struct Defaults;

    int AddCorners(std::initializer_list<int> vertices, bool withTexture);
    template <class Item>
    void RemoveIndexed(std::vector<Item>& list, int index, const M_Face3D::Indices& references);
    void FinishImport();
    /// Takes out the vertices, normals and texture points that a file held in place as unread, with the faces that
    /// use such a vertex; a corner's unread normal or texture point becomes none.
    void DropUnreadItems();
    /// A face's normal and winding come from its first three corners. A quad whose first corners lie on a line, as
    /// where a triangle has a fourth corner on a side or a corner is repeated, starts at the corner where its sides
    /// turn most.
    void StartQuadsAtATurn();
    /// Whether the normals are, one for each vertex, those that building them once gave a model of tiny faces, each of
    /// which then counted as facing (0, 0, 1), so that the model was lit flat.
    bool HoldsFlatNormalsOfTinyFaces() const;
    /// Whether the model is so small that six decimals would move its points visibly: under a tenth of a unit across.
    bool IsSmall() const;
    /// Builds the normals again where a stored mesh holds those flat ones. Normals of a file, or built where no face
    /// was tiny, are kept; one more normal than vertices, as such normals of a file are stored, keeps them too.
    void MendNormalsOfTinyFaces();
    KeywordTable Keywords(Defaults& defaults, bool withGeometry, const char* docPath);

    int fCurMaterial = -1;
    bool fClockwise = false;
    std::vector<QK_Vector3> fPoints;
    std::vector<QK_Vector3> fNormals;
    std::vector<QK_Vector2> fTexturePoints;
    std::vector<std::unique_ptr<M_Material3D>> fMaterials;
    std::vector<std::unique_ptr<M_Face3D>> fFaces;
    std::vector<M_Edge3D> fEdges;
};
