#include "engine/skeleton/bone_angles.h"
#include "engine/skeleton/skeleton.h"
#include "engine/vexo_globals.h"

namespace {

// A matrix builder adds a step that applies first, so each run of them reads from the last step to the first.

void Translate(QK_Matrix& matrix, const QK_Vector2& move) {
    matrix.Translate(move.x, move.y, 0);
}

/// Completes a point matrix whose later steps are in `matrix`: `shift` and `turn` are the bone's change from rest.
void BuildPointMatrices(M_Bone& bone, QK_Matrix matrix, const QK_Vector2& shift, float turn) {
    const QK_Vector2 base = bone.fRestMatrix.Transformed(QK_Vector2(0, 0));
    const float restDirection = DirectionAngle(bone.fRestMatrix.Transformed(QK_Vector2(bone.fLength, 0)) - base);
    Translate(matrix, shift);
    Translate(matrix, base);
    matrix.Rotate(Z_AXIS, turn);
    bone.fPtMatrixNoScale = matrix;
    Translate(bone.fPtMatrixNoScale, -base);

    // The scale applies along the bone as it lies at rest.
    matrix.Rotate(Z_AXIS, restDirection);
    bone.fElbowPtMatrix = matrix;
    bone.fPtMatrix = matrix;
    bone.fPtMatrix.Scale(bone.fScale, bone.CrossScale(), 1);
    for (QK_Matrix* unfinished : {&bone.fElbowPtMatrix, &bone.fPtMatrix}) {
        unfinished->Rotate(Z_AXIS, -restDirection);
        Translate(*unfinished, -base);
    }
}

void BuildMatrices(M_Bone& bone, const M_Bone* parent) {
    const QK_Matrix identity;
    const QK_Matrix& parentRest = parent ? parent->fRestMatrix : identity;
    const QK_Vector2 restPos = bone.RestPos();
    const float restAngle = bone.RestAngle();
    QK_Vector2 pos = bone.fPos + bone.fOffset;
    if (parent)
        pos.x *= parent->fScale;

    bone.fRestMatrix = parentRest;
    Translate(bone.fRestMatrix, restPos);
    bone.fRestMatrix.Rotate(Z_AXIS, restAngle);
    bone.fRestMatrixInv = bone.fRestMatrix.Inverse();

    bone.fMovedMatrixNoScale = parent ? parent->fMovedMatrixNoScale : identity;
    Translate(bone.fMovedMatrixNoScale, pos);
    bone.fMovedMatrixNoScale.Rotate(Z_AXIS, bone.fAngle);
    bone.fMovedMatrix = bone.fMovedMatrixNoScale;
    bone.fMovedMatrix.Scale(bone.fScale, 1, 1);

    const QK_Vector2 shift = parentRest.Transformed(pos) - parentRest.Transformed(restPos);
    BuildPointMatrices(bone, parent ? parent->fPtMatrixNoScale : identity, shift, bone.fAngle - restAngle);
    bone.fMatricesUpdated = true;
}

}  // namespace

void M_Skeleton::ApplyControlLinks() {
    for (auto [id, bone] : Bones()) {
        if (const M_Bone* driver = GetBone(bone.fAngleControlParent)) {
            const float turn = (driver->fAngle - driver->RestAngle()) * bone.fAngleControlScale;
            bone.fAngle = bone.ConstrainAngle(bone.RestAngle() + turn);
        }
        if (const M_Bone* driver = GetBone(bone.fPosControlParent)) {
            const QK_Vector2 move = driver->fPos - driver->RestPos();
            bone.fPos = bone.RestPos() + QK_Vector2(move.x * bone.fPosControlScale.x, move.y * bone.fPosControlScale.y);
        }
        if (const M_Bone* driver = GetBone(bone.fScaleControlParent); driver && !VexoGlobals::FBXPreviewMode)
            bone.fScale = bone.RestScale() + (driver->fScale - driver->RestScale()) * bone.fScaleControlScale;
    }
}

void M_Skeleton::BuildWithAncestors(int id) {
    std::vector<int> waiting;  // Descendants of `id`; nearly always none, since parents tend to come first.
    int parent = ParentOf(id);
    while (parent != M_Bone::kNone && !fBones[parent]->fMatricesUpdated) {
        waiting.push_back(std::exchange(id, parent));
        parent = ParentOf(id);
    }
    BuildMatrices(*fBones[id], GetBone(parent));
    for (auto child = waiting.rbegin(); child != waiting.rend(); id = *child++)
        BuildMatrices(*fBones[*child], fBones[id].get());
}

void M_Skeleton::UpdateBoneMatrix(int boneID) {
    ApplyControlLinks();
    if (boneID >= 0) {
        if (CheckedBone(boneID, "UpdateBoneMatrix"))
            BuildWithAncestors(boneID);
        return;
    }

    for (auto [id, bone] : Bones())
        bone.fMatricesUpdated = false;
    for (auto [id, bone] : Bones()) {
        if (!bone.fMatricesUpdated)
            BuildWithAncestors(id);
        bone.fRestBase = bone.fRestMatrix.Transformed(QK_Vector2(0, 0));
        bone.fRestTip = bone.fRestMatrix.Transformed(QK_Vector2(bone.fLength, 0));
    }
}

void M_Skeleton::EvaluateFixedAngleBones() {
    for (auto [id, bone] : Bones()) {
        if (!bone.fFixedAngle)
            continue;
        float angle = bone.fAnimAngle.value;
        for (int ancestor = ParentOf(id); ancestor != M_Bone::kNone; ancestor = ParentOf(ancestor))
            angle -= fBones[ancestor]->fAngle - fBones[ancestor]->RestAngle();
        bone.fAngle = bone.ConstrainAngle(angle);
    }
}
