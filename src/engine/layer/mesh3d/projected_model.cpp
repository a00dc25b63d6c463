#include "engine/layer/mesh3d/projected_model.h"

#include <algorithm>

#include "engine/document/vexo_doc.h"
#include "engine/layer/mesh3d/mesh3d_layer.h"
#include "engine/layer/vector/mesh_layer.h"

namespace {

constexpr float kAmbientLight = 0.1f;
/// How far along a normal the point lies that carries it through the bones.
constexpr float kNormalProbe = 0.001f;
/// The depth that a model gets when no camera maps its depths into the visible range.
constexpr float kDepthWithoutCamera = 0.5f;

/// The layer whose bones bend the model, if any. Other than lathed art was bent before it became solid.
VexoLayer* BentLayer(Mesh3DLayer& layer) {
    if (MeshLayer* source = layer.fSourceVectorLayer)
        return source->f3DMode == VECTOR3D_LATHE ? source : nullptr;
    return layer.LayerParentBone() == Mesh3DLayer::kBentByAllBones ? &layer : nullptr;
}

/// The light comes over the camera's left shoulder.
QK_Vector3 LightDirection(VexoDoc& doc) {
    const QK_Vector2 panTilt = doc.fCameraPanTilt.GetValue(doc.CurFrame());
    QK_Vector3 light(-1, 1, 2);
    light.Rotate(X_AXIS, panTilt.x);
    light.Rotate(Y_AXIS, panTilt.y);
    return light.Norm();
}

/// Unlike QK_Vector3::Norm, this keeps the direction of the tiny faces of a fine or distant model.
QK_Vector3 UnitNormal(const QK_Vector3& a, const QK_Vector3& b, const QK_Vector3& c) {
    const QK_Vector3 normal = (c - b).Cross(a - b);
    const float length = normal.Mag();
    return length > 0 ? normal / length : QK_Vector3();
}

QK_BBox BoundsOf(const M_Mesh3D& mesh) {
    QK_BBox box;
    for (int i = 0; i < mesh.CountPoints(); ++i)
        box.AccumulatePoint(mesh.Point(i));
    return box;
}

}  // namespace

ProjectedModel::ProjectedModel(Mesh3DLayer& layer, VexoDoc& doc, const QK_Matrix& toClipSpace, M_Mesh3D& mesh)
    : fMesh(mesh), fBones(BentLayer(layer), doc, doc.CurFrame()), fBounds(BoundsOf(mesh)), fLight(LightDirection(doc)) {
    VexoLayer& placed = layer.fSourceVectorLayer ? static_cast<VexoLayer&>(*layer.fSourceVectorLayer) : layer;
    placed.GetFullTransform(doc.CurFrame(), &fToWorld, nullptr);
    fClockwise = fMesh.Clockwise() != (placed.fFlipH.value != placed.fFlipV.value);
    if (placed.IsHierarchyImmuneToCamera() && fBounds.MaxDimension() > kEpsilon)
        fToClipSpace.Scale(1, 1, kDepthWithoutCamera / fBounds.MaxDimension());
    fToClipSpace *= toClipSpace;

    fPositions.reserve(fMesh.CountPoints());
    fProjected.reserve(fMesh.CountPoints());
    for (int vertex = 0; vertex < fMesh.CountPoints(); ++vertex) {
        fPositions.push_back(fBones.InSpace(fMesh.Point(vertex)));
        fProjected.push_back(Project(fPositions.back()));
    }
    for (int index = 0; index < fMesh.CountFaces(); ++index)
        UpdateNormals(*fMesh.Face(index));
}

QK_polyVertex ProjectedModel::Project(const QK_Vector3& position) const {
    float clip[] = {position.x, position.y, position.z, 1};
    fToClipSpace.TransformHomo(clip);
    return {.x = clip[0], .z = clip[2], .y = clip[1], .w = clip[3]};
}

void ProjectedModel::UpdateNormals(M_Face3D& face) const {
    if (face.numP < 3 || !fMesh.HasValidCorners(face))
        return;
    const auto onScreen = [this](int vertex) {
        const QK_polyVertex& clip = fProjected[vertex];
        return QK_Vector3(clip.x, clip.y, clip.z) / clip.w;
    };
    const float sign = fClockwise ? -1 : 1;
    face.normal = UnitNormal(fPositions[face.p1], fPositions[face.p2], fPositions[face.p3]) * sign;
    face.viewNormal = UnitNormal(onScreen(face.p1), onScreen(face.p2), onScreen(face.p3)) * sign;
}

float ProjectedModel::Intensity(const M_Face3D& face, int corner) const {
    const int vertex = face.Vertex(corner);
    const QK_Vector3 normal = face.Normal(corner) >= 0 ? fMesh.Normal(face.Normal(corner)) : face.normal;
    const QK_Vector3 probe = fBones.InSpace(fMesh.Point(vertex) + normal * kNormalProbe);
    const QK_Vector3 turned = (fToWorld.Transformed(probe) - fToWorld.Transformed(fPositions[vertex])).Norm();
    return std::min(1.0f, kAmbientLight + std::max(0.0f, turned.Dot(fLight)));
}
