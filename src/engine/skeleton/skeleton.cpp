/*
 * Keeps the list of bones and the references between them consistent while bones are added, named,
 * deleted and handed away. Bones refer to each other by index, so a deletion first detaches
 * control links and children, then empties the slot, and CloseEmptySlots renumbers what is left. A
 * deferred deletion stops before that last step, which keeps the other IDs valid for a caller that
 * deletes several bones in a row.
 */
#include "engine/skeleton/skeleton.h"

#include <algorithm>
#include <string>
#include <unordered_map>

#include "base/hooks.h"
#include "engine/engine_destruction_hook.h"
#include "engine/skeleton/bone_angles.h"

namespace {

/// "arm" for "arm_2"; any other name as it is.
QK_String WithoutNumber(const QK_String& name) {
    return name.RightAfter('_').AsInt() > 0 ? name.LeftToLast('_') : name;
}

std::array<int*, 3> ControlParents(M_Bone& bone) {
    return {&bone.fAngleControlParent, &bone.fPosControlParent, &bone.fScaleControlParent};
}

}  // namespace

M_Skeleton::~M_Skeleton() {
    ReportDestruction(this);
}

M_Bone* M_Skeleton::CheckedBone(int id, const char* operation) const {
    M_Bone* bone = GetBone(id);
    if (!bone)
        PrintOutOfRange(QK_String("M_Skeleton:") + operation);
    return bone;
}

int M_Skeleton::GetNumVisibleBones() const {
    int count = 0;
    for (auto [id, bone] : Bones())
        count += !bone.fHidden;
    return count;
}

M_Bone* M_Skeleton::GetBone(const char* name) const {
    for (auto [id, bone] : Bones()) {
        if (bone.fName == name)
            return &bone;
    }
    return nullptr;
}

int M_Skeleton::GetBoneID(const M_Bone* wanted) const {
    for (auto [id, bone] : Bones()) {
        if (&bone == wanted)
            return id;
    }
    return M_Bone::kNone;
}

// A name that is already taken costs a number: with B3 in use, a start at 3 gives B4 and returns
// 5.
int M_Skeleton::NameIfUnnamed(M_Bone& bone, int number) const {
    while (bone.fName.IsEmpty()) {
        const QK_String name = QK_String::StringWithFormat("B%d", number++);
        if (!GetBone(name))
            bone.fName = name;
    }
    return number;
}

void M_Skeleton::IncrementBoneNames() {
    // How many of the bones below the one at hand have each name.
    std::unordered_map<std::string, int> usesBelow;
    for (auto [id, bone] : Bones())
        ++usesBelow[bone.fName.Std()];

    for (int id = GetNumBones() - 1; id > 0; --id) {
        M_Bone* bone = GetBone(id);
        if (!bone || bone->fName.IsEmpty())
            continue;
        // The count includes this bone, so of three bones called "arm" the last gets number 3 and
        // the middle one 2. The first sees 1 and keeps its name.
        int number = usesBelow[bone->fName.Std()]--;
        if (number == 1)
            continue;
        const QK_String stem = WithoutNumber(bone->fName);
        do {
            bone->fName = QK_String::StringWithFormat("%s_%d", stem.Buffer(), number++);
        } while (usesBelow[bone->fName.Std()] > 0);
    }
}

M_Bone* M_Skeleton::AddBone(int frame) {
    return AddBone(std::make_unique<M_Bone>(frame));
}

M_Bone* M_Skeleton::AddBone(std::unique_ptr<M_Bone> bone) {
    NameIfUnnamed(*bone, GetNumBones() + 1);
    bone->fSkeleton = this;
    // The list holds pointers, so the returned bone stays at its address when the list grows.
    return fBones.emplace_back(std::move(bone)).get();
}

void M_Skeleton::HandOverChildren(int deletedID) {
    // The children's rest points and the new parent's inverse must be current, as they are read
    // below to express each child's layer position in its new parent's space. The deleted bone
    // must still be in its slot, because ParentOf looks it up.
    UpdateBoneMatrix();
    const int newParent = ParentOf(deletedID);
    const QK_Matrix toNewParent = newParent == M_Bone::kNone ? QK_Matrix() : fBones[newParent]->fRestMatrixInv;
    for (auto [id, bone] : Bones()) {
        if (bone.fParent != deletedID)
            continue;
        const QK_Vector2 base = toNewParent.Transformed(bone.fRestBase);
        const QK_Vector2 tip = toNewParent.Transformed(bone.fRestTip);
        bone.fAnimPos.SetValue(0, base);
        bone.fAnimAngle.SetValue(0, WrapAnglePositive(DirectionAngle(tip - base)));
        bone.fParent = newParent;
    }
    UpdateBoneMatrix();
}

void M_Skeleton::DeleteBone(int deletedID, int defer) {
    if (!CheckedBone(deletedID, "DeleteBone"))
        return;
    for (auto [id, bone] : Bones()) {
        for (int* controller : ControlParents(bone)) {
            if (*controller == deletedID)
                *controller = M_Bone::kNone;
        }
    }
    HandOverChildren(deletedID);
    // Either pointer may refer to the bone that is about to be destroyed.
    fElbowChild = fElbowParent = nullptr;
    fBones[deletedID].reset();
    if (!defer)
        CloseEmptySlots();
}

void M_Skeleton::CloseEmptySlots() {
    std::vector<int> newIDs(fBones.size(), M_Bone::kNone);
    int count = 0;
    for (auto [id, bone] : Bones())
        newIDs[id] = count++;
    if (count == GetNumBones())
        return;

    // For the slots {a, empty, c} newIDs is {0, kNone, 1}, so a reference to the empty slot or to
    // an ID out of range becomes kNone.
    const auto renumbered = [&](int id) { return id >= 0 && id < GetNumBones() ? newIDs[id] : M_Bone::kNone; };
    for (auto [id, bone] : Bones()) {
        bone.fParent = renumbered(bone.fParent);
        for (int* controller : ControlParents(bone))
            *controller = renumbered(*controller);
        bone.fTargetBone.TransformValues(
            [&](float target) { return static_cast<float>(renumbered(RoundToInt(target))); });
    }
    // Comes last, since the renumbering checks old IDs against the old number of slots.
    std::erase(fBones, nullptr);
}

int M_Skeleton::RemapBoneOnDelete(int deletedID, int id) const {
    if (!GetBone(id))
        return M_Bone::kNone;
    if (id == deletedID)
        id = ParentOf(id);
    // When bone 2 goes, 5 becomes 4 and 1 stays. ID 2 itself is first replaced by its parent,
    // which moves down too if its ID is higher.
    return deletedID >= 0 && deletedID < id ? id - 1 : id;
}

void M_Skeleton::Empty() {
    AbandonBones();
}

BoneSlots M_Skeleton::AbandonBones() {
    fElbowChild = fElbowParent = nullptr;
    for (auto [id, bone] : Bones())
        bone.fSkeleton = nullptr;
    return std::exchange(fBones, {});
}

void M_Skeleton::ExpandBoneList(int capacity) {
    // A negative capacity would turn into a huge unsigned size.
    fBones.reserve(std::max(capacity, 0));
}
