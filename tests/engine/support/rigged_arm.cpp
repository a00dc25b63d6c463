/*
 * Builds bone rigs, one that bends a mesh and others that a physics group simulates. AddRiggedArm
 * hangs its rig in a panel, so it needs a current page that has one, while AddRigsInAPhysicsWorld
 * puts its group at the top of the document.
 */
#include "tests/engine/support/rigged_arm.h"

#include "engine/layer/group/group_layer.h"
#include "engine/mesh/m_mesh.h"
#include "engine/mesh/m_point.h"
#include "engine/mesh/m_shape.h"
#include "engine/skeleton/skeleton.h"
#include "engine/story/plix_utils.h"
#include "tests/engine/support/documents.h"
#include "tests/engine/support/mesh_fixtures.h"

namespace {

constexpr int kBentAt = 20;
constexpr float kBend = 0.8f;  // Radians.

M_Bone& AddArmBone(M_Skeleton& skeleton, int parent, QK_Vector2 base, float length, const char* name) {
    M_Bone& bone = *skeleton.AddBone(0);
    bone.SetName(name);
    bone.fParent = parent;
    bone.fLength = length;
    bone.fAnimPos.SetValue(0, base);
    bone.fPos = base;
    bone.fAnimAngle.SetValue(0, 0);
    skeleton.UpdateBoneMatrix();
    return bone;
}

}  // namespace

VexoLayer* AddRiggedArm(VexoDoc& doc, QK_Vector2 offset) {
    VexoLayer* panel = PlixUtils::GetPanel(PlixUtils::CurrentPage(&doc), 0);
    VexoLayer* rig = NewLayer(doc, LT_BONE, "Rig", panel);
    M_Skeleton& skeleton = *rig->Skeleton();
    AddArmBone(skeleton, M_Bone::kNone, {-0.5f, 0.1f}, 0.4f, "Upper");
    // Parent 0 is Upper, so Upper has to be added first. The base is relative to it: (0.4, 0) is
    // its tip, which puts the elbow at (-0.1, 0.1).
    AddArmBone(skeleton, 0, {0.4f, 0}, 0.4f, "Lower").fAnimAngle.SetValue(kBentAt, kBend);
    // The offset is set after the bones were last updated, so the matrices need another update.
    skeleton.GetBone(0)->fOffset = offset;
    skeleton.UpdateBoneMatrix();

    // Along both bones, with points every 0.1, so that it bends at the elbow.
    VexoLayer* arm = NewLayer(doc, LT_VECTOR, "Arm", rig);
    std::vector<QK_Vector2> outline;
    for (int i = 0; i <= 8; ++i)
        outline.push_back({-0.5f + 0.1f * float(i), 0.15f});
    // Goes back along the lower side, so that the closed outline does not cross itself.
    for (int i = 0; i <= 8; ++i)
        outline.push_back({0.3f - 0.1f * float(i), 0.05f});
    M_Mesh& mesh = *arm->VectorMesh();
    M_Shape& shape = AddShapeOver(mesh, AddCurveThrough(mesh, outline, true));
    shape.fMyStyle.fFillCol.SetValue(0, rgb_color{230, 180, 120, 255});
    // Splits at the elbow: the points at x -0.2 follow bone 0, those at 0 follow bone 1.
    for (const auto& point : mesh.Points())
        point->fParent = point->fPos.x < -0.1f ? 0 : 1;
    return rig;
}

std::vector<VexoLayer*> AddRigsInAPhysicsWorld(VexoDoc& doc, int firstFrame, int bonesEach) {
    auto* world = static_cast<GroupLayer*>(NewLayer(doc, LT_GROUP, "World"));
    world->EnablePhysics(firstFrame, true);
    std::vector<VexoLayer*> rigs;
    for (const float x : {-0.4f, 0.3f}) {
        VexoLayer* rig = NewLayer(doc, LT_BONE, "Rig", world);
        rig->fPhysicsOptions.fPivotOnOrigin = true;
        for (int i = 0; i < bonesEach; ++i) {
            M_Bone& bone = *rig->Skeleton()->AddBone(0);
            bone.fLength = 0.4f;
            bone.fPhysicsTorque = 0;
            // Three bones, for example, are keyed at heights 0.5, 0.2 and -0.1.
            bone.fAnimPos.SetValue(0, {x, 0.5f - 0.3f * float(i)});
            bone.fAnimAngle.SetValue(12, 0.5f);
        }
        rigs.push_back(rig);
    }
    return rigs;
}
