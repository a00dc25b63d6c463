// The lists of a 3D mesh.

#include "engine/mesh3d/m_mesh3d.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "base/math/qk_math.h"
#include "engine/mesh/m_shape.h"
#include "engine/mesh/mesh_support.h"
#include "engine/vexo_globals.h"

namespace {

template <class List, class Item>
int Append(List& list, Item&& item) {
    list.push_back(std::forward<Item>(item));
    return CountOf(list) - 1;
}

// Keeps one stored index true after item `removed` has left its list. With 3 removed, 3 becomes
// -1, 5 becomes 4, and 2 or an existing -1 stays.
void RenumberAfterRemoval(int& reference, int removed) {
    if (reference == removed)
        reference = -1;
    else if (reference > removed)
        --reference;
}

// One coordinate is enough to test, since kUnreadVector3 is NaN in all three. NaN never equals
// itself, so comparing with that constant would find nothing.
bool IsUnread(const QK_Vector3& item) {
    return std::isnan(item.x);
}

bool IsUnread(const QK_Vector2& item) {
    return std::isnan(item.x);
}

/// Takes the unread items out of `list`, and gives the new index of each old one, -1 for those taken out.
template <class Item>
std::vector<int> CompactUnread(std::vector<Item>& list) {
    // For a list of good, unread, good this ends as 0, -1, 1.
    std::vector<int> renumbered(list.size(), -1);
    int kept = 0;
    for (size_t index = 0; index < list.size(); ++index) {
        if (!IsUnread(list[index]))
            renumbered[index] = kept++;
    }
    // std::erase_if keeps the order of what remains, which is what makes the numbers given above
    // match the new positions.
    std::erase_if(list, [](const Item& item) { return IsUnread(item); });
    return renumbered;
}

rgb_color Opaque(rgb_color color) {
    color.a = 255;
    return color;
}

}  // namespace

// Empty() has to run first: it makes the material 0 that the two setters write to, and they do
// nothing without one.
M_Mesh3D::M_Mesh3D() {
    Empty();
    const M_Shape* model = VexoGlobals::NewShapeProperties;
    SetDefaultColor(Opaque(model ? model->fMyStyle.fFillCol.value : VexoGlobals::FillCol));
    SetDefaultEdgeColor(Opaque(model ? model->fMyStyle.fLineCol.value : VexoGlobals::LineCol));
}

M_Mesh3D::~M_Mesh3D() = default;

void M_Mesh3D::Empty(bool keepMaterials) {
    fPoints.clear();
    fNormals.clear();
    fTexturePoints.clear();
    fFaces.clear();
    fEdges.clear();
    if (keepMaterials)
        return;
    fMaterials.clear();
    // The fresh default material is not made current, so AddCorners gives new faces -1 until a
    // material is chosen; Material() reads that as 0.
    fCurMaterial = -1;
    AddMaterial(std::make_unique<M_Material3D>());
}

// The faces stay in the list even when they lose a vertex; HasValidCorners then rejects those
// whose corners in use hold -1.
template <class Item>
void M_Mesh3D::RemoveIndexed(std::vector<Item>& list, int index, const M_Face3D::Indices& references) {
    if (!IsIndexOf(list, index))
        return;
    list.erase(list.begin() + index);
    for (const auto& face : fFaces) {
        for (const auto reference : references)
            RenumberAfterRemoval((*face).*reference, index);
    }
}

void M_Mesh3D::DropUnreadItems() {
    // An index past the end stays past it, for the import to drop or clear as before.
    const auto renumber = [this](const M_Face3D::Indices& references, const std::vector<int>& to) {
        for (const auto& face : fFaces) {
            // numP is capped because `references` has only kMaxCorners entries, whatever count a
            // face carries.
            for (int corner = 0; corner < std::min(face->numP, M_Face3D::kMaxCorners); ++corner) {
                if (int& index = (*face).*references[size_t(corner)]; IsIndexOf(to, index))
                    index = to[size_t(index)];
            }
        }
    };
    // CompactUnread shrinks the list and its result then corrects the corners, so the two must go
    // together. A vertex that becomes -1 makes its face fail HasValidCorners, while a normal or
    // texture point of -1 still passes IsFaceValid.
    renumber(M_Face3D::kVertices, CompactUnread(fPoints));
    renumber(M_Face3D::kNormals, CompactUnread(fNormals));
    renumber(M_Face3D::kTexturePoints, CompactUnread(fTexturePoints));
}

int M_Mesh3D::AddPoint(const QK_Vector3& point) {
    return Append(fPoints, point);
}

// Searches from the newest vertex back, so the latest of several matches wins. Each call may walk
// the whole list, which makes the cost of building a mesh this way grow with the square of its
// vertices.
int M_Mesh3D::AddUniquePoint(const QK_Vector3& point) {
    for (int index = CountPoints() - 1; index >= 0; --index) {
        const QK_Vector3& other = fPoints[index];
        if (QK_Math::RealEqual(other.x, point.x) && QK_Math::RealEqual(other.y, point.y) &&
            QK_Math::RealEqual(other.z, point.z))
            return index;
    }
    return AddPoint(point);
}

QK_Vector3 M_Mesh3D::Point(int index) const {
    return CheckIndexOf(fPoints, index, "M_Mesh3D::Point") ? fPoints[index] : QK_Vector3();
}

void M_Mesh3D::SetPoint(int index, const QK_Vector3& point) {
    if (CheckIndexOf(fPoints, index, "M_Mesh3D::SetPoint"))
        fPoints[index] = point;
}

void M_Mesh3D::RemovePoint(int index) {
    RemoveIndexed(fPoints, index, M_Face3D::kVertices);
}

// Norm gives (0, 0, 1) for a vector shorter than 1e-6, so a zero normal is stored as that.
int M_Mesh3D::AddNormal(const QK_Vector3& normal) {
    return Append(fNormals, normal.Norm());
}

QK_Vector3 M_Mesh3D::Normal(int index) const {
    return CheckIndexOf(fNormals, index, "M_Mesh3D::Normal") ? fNormals[index] : QK_Vector3();
}

void M_Mesh3D::SetNormal(int index, const QK_Vector3& normal) {
    if (CheckIndexOf(fNormals, index, "M_Mesh3D::SetNormal"))
        fNormals[index] = normal;
}

void M_Mesh3D::RemoveNormal(int index) {
    RemoveIndexed(fNormals, index, M_Face3D::kNormals);
}

int M_Mesh3D::AddTexturePoint(const QK_Vector2& point) {
    return Append(fTexturePoints, point);
}

QK_Vector2 M_Mesh3D::TexturePoint(int index) const {
    return IsIndexOf(fTexturePoints, index) ? fTexturePoints[index] : QK_Vector2();
}

void M_Mesh3D::RemoveTexturePoint(int index) {
    RemoveIndexed(fTexturePoints, index, M_Face3D::kTexturePoints);
}

// Takes ownership and leaves the current material alone. The first one added to an empty list
// becomes material 0, the default.
int M_Mesh3D::AddMaterial(std::unique_ptr<M_Material3D> material) {
    return Append(fMaterials, std::move(material));
}

M_Material3D* M_Mesh3D::Material(int index) {
    index = std::max(index, 0);
    // Fails even for 0 when the list is empty, so callers can get null.
    if (!CheckIndexOf(fMaterials, index, "M_Mesh3D::Material"))
        return nullptr;
    if (index == 0)
        fMaterials[0]->drawEdges = false;
    return fMaterials[index].get();
}

M_Material3D* M_Mesh3D::CreateNewMaterial(const char* name) {
    auto material = std::make_unique<M_Material3D>();
    // The count is taken before the material is added, so it equals the coming index: with three
    // materials the new one is named "3".
    material->name = name ? QK_String(name) : QK_String(std::to_string(CountMaterials()));
    material->color = DefaultColor();
    material->edgeColor = DefaultEdgeColor();
    material->edgeWidth = DefaultEdgeWidth();
    fCurMaterial = AddMaterial(std::move(material));
    return fMaterials.back().get();
}

// Removing the current material leaves none current, and removing material 0 makes the next one
// the default.
void M_Mesh3D::RemoveMaterial(int index) {
    if (!IsIndexOf(fMaterials, index))
        return;
    fMaterials.erase(fMaterials.begin() + index);
    RenumberAfterRemoval(fCurMaterial, index);
    for (const auto& face : fFaces)
        RenumberAfterRemoval(face->matID, index);
}

void M_Mesh3D::SetCurMaterial(int index) {
    if (IsIndexOf(fMaterials, index))
        fCurMaterial = index;
}

int M_Mesh3D::AddFace(const M_Face3D& face) {
    return Append(fFaces, std::make_unique<M_Face3D>(face));
}

// The result 0 for a mesh without vertices is also the index of a first face, so it does not tell
// failure from success.
int M_Mesh3D::AddCorners(std::initializer_list<int> vertices, bool withTexture) {
    if (fPoints.empty())
        return 0;
    M_Face3D face;
    face.matID = fCurMaterial;
    for (const int given : vertices) {
        // With five vertices, 7 becomes 4 and -2 becomes 0. The early return above keeps the upper
        // bound from being -1, for which std::clamp is undefined.
        const int vertex = std::clamp(given, 0, CountPoints() - 1);
        // numP is both the slot being filled and the count so far, so it may only go up once both
        // indices are written.
        face.*M_Face3D::kVertices[face.numP] = vertex;
        face.*M_Face3D::kTexturePoints[face.numP] = withTexture ? vertex : -1;
        ++face.numP;
    }
    return AddFace(face);
}

M_Face3D* M_Mesh3D::Face(int index) const {
    return CheckIndexOf(fFaces, index, "M_Mesh3D::Face") ? fFaces[index].get() : nullptr;
}

// Later faces move down by one, while fEdges keeps the face numbers of the last RebuildEdgeList.
void M_Mesh3D::RemoveFace(int index) {
    if (IsIndexOf(fFaces, index))
        fFaces.erase(fFaces.begin() + index);
}

// Points into the vector itself, so unlike a face's address it does not outlast a RebuildEdgeList.
M_Edge3D* M_Mesh3D::Edge(int index) {
    return CheckIndexOf(fEdges, index, "M_Mesh3D::Edge") ? &fEdges[index] : nullptr;
}

// Load adds a material when the file had none before it calls these setters, as the value would
// otherwise be lost.
void M_Mesh3D::SetDefaultColor(rgb_color color) {
    if (!fMaterials.empty())
        fMaterials[0]->color = color;
}

void M_Mesh3D::SetDefaultEdgeColor(rgb_color color) {
    if (!fMaterials.empty())
        fMaterials[0]->edgeColor = color;
}

void M_Mesh3D::SetDefaultEdgeWidth(float width) {
    if (!fMaterials.empty())
        fMaterials[0]->edgeWidth = width;
}

rgb_color M_Mesh3D::DefaultColor() const {
    return fMaterials.empty() ? M_Material3D::kDefaultColor : fMaterials[0]->color;
}

rgb_color M_Mesh3D::DefaultEdgeColor() const {
    return fMaterials.empty() ? M_Material3D::kDefaultEdgeColor : fMaterials[0]->edgeColor;
}

float M_Mesh3D::DefaultEdgeWidth() const {
    return fMaterials.empty() ? M_Material3D::DefaultEdgeWidth() : fMaterials[0]->edgeWidth;
}
