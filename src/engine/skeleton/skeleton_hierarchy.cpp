#include "engine/skeleton/skeleton.h"

int M_Skeleton::ParentOf(int id) const {
    const M_Bone* bone = GetBone(id);
    if (!bone || !GetBone(bone->fParent))
        return M_Bone::kNone;
    // The count ends a walk that runs into a loop of other bones.
    const M_Bone* ancestor = bone;
    for (int steps = GetNumBones(); ancestor && steps > 0; --steps) {
        if (ancestor->fParent == id)
            return M_Bone::kNone;
        ancestor = GetBone(ancestor->fParent);
    }
    return bone->fParent;
}

int M_Skeleton::RootOf(int id) const {
    for (int parent = ParentOf(id); parent != M_Bone::kNone; parent = ParentOf(id))
        id = parent;
    return id;
}

bool M_Skeleton::IsBoneParent(int id, int otherID) const {
    while (GetBone(id) && id != otherID)
        id = ParentOf(id);
    return GetBone(id) != nullptr;
}

bool M_Skeleton::IsChildOf(int childID, int id, bool freeOnly) const {
    const M_Bone& child = *fBones[childID];
    return child.fParent == id && ParentOf(childID) == id && (!freeOnly || child.IsFree());
}

int M_Skeleton::CountBoneChildren(int id, bool freeOnly) const {
    if (!CheckedBone(id, "CountBoneChildren"))
        return 0;
    int count = 0;
    for (auto [childID, child] : Bones())
        count += IsChildOf(childID, id, freeOnly);
    return count;
}

int M_Skeleton::GetFirstChildBone(int id, bool freeOnly) const {
    if (!CheckedBone(id, "GetFirstChildBone"))
        return M_Bone::kNone;
    for (auto [childID, child] : Bones()) {
        if (IsChildOf(childID, id, freeOnly))
            return childID;
    }
    return M_Bone::kNone;
}

int M_Skeleton::SelectedBoneID() const {
    for (auto [id, bone] : Bones()) {
        if (bone.fSelected)
            return id;
    }
    return M_Bone::kNone;
}

bool M_Skeleton::IsAncestorSelected(int id) const {
    if (!CheckedBone(id, "IsAncestorSelected"))
        return false;
    for (int ancestor = ParentOf(id); ancestor != M_Bone::kNone; ancestor = ParentOf(ancestor)) {
        if (fBones[ancestor]->fSelected)
            return true;
    }
    return false;
}

void M_Skeleton::SelectNone() {
    for (auto [id, bone] : Bones())
        bone.fSelected = false;
}

void M_Skeleton::SelectAll() {
    for (auto [id, bone] : Bones())
        bone.fSelected = true;
}

void M_Skeleton::SelectInverse() {
    for (auto [id, bone] : Bones())
        bone.fSelected = !bone.fSelected;
}

void M_Skeleton::SelectConnected() {
    for (auto [id, bone] : Bones()) {
        if (bone.fSelected)
            fBones[RootOf(id)]->fSelected = true;
    }
    for (auto [id, bone] : Bones())
        bone.fSelected = fBones[RootOf(id)]->fSelected;
}

void M_Skeleton::EvaluateHiddenBones() {
    for (auto [id, bone] : Bones())
        bone.fSelected = bone.fSelected && !bone.fHidden;
}
