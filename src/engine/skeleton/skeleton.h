#pragma once

#include <optional>
#include <vector>

#include "engine/skeleton/bone.h"
#include "engine/skeleton/bone_slots.h"

class KeywordTable;
class QK_MemStream;

/// How bones pull the points that are bound to no single one. Any other mode leaves points where they are.
enum BindingMode : int {
    FLEXI_BINDING = 1,   ///< Every bone pulls, less with distance.
    REGION_BINDING = 2,  ///< A bone pulls within a region around it.
};

/// The bones of a layer: their hierarchy, the matrices of their pose, the way they move points, and inverse
/// kinematics. A bone's ID is its index. Operations that scripts call print an error for an ID out of range.
class M_Skeleton {
public:
    M_Skeleton() = default;
    ~M_Skeleton();
    M_Skeleton(const M_Skeleton&) = delete;
    M_Skeleton& operator=(const M_Skeleton&) = delete;

    // Bones

    int GetNumBones() const { return static_cast<int>(fBones.size()); }
    int GetNumVisibleBones() const;
    BoneRange Bones() const { return BoneRange(fBones); }
    /// Null for an ID out of range, and for the empty slot of a deferred deletion.
    M_Bone* GetBone(int id) const { return id >= 0 && id < GetNumBones() ? fBones[id].get() : nullptr; }
    M_Bone* GetBone(const char* name) const;
    int GetBoneID(const M_Bone* bone) const;

    M_Bone* AddBone(int frame);
    /// A bone without a name gets one.
    M_Bone* AddBone(std::unique_ptr<M_Bone> bone);
    /// Its children pass to its parent and keep their rest placement. While `defer` is not 0 its slot stays empty and
    /// no ID changes; the next deletion that is not deferred closes all the gaps, and so does saving.
    void DeleteBone(int id, int defer = 0);
    /// What `id` will become when the bone `deletedID` has been deleted.
    int RemapBoneOnDelete(int deletedID, int id) const;
    void Empty();
    /// Empties the skeleton and hands its bones to the caller.
    BoneSlots AbandonBones();
    void ExpandBoneList(int capacity);
    /// Numbers the later ones among bones that share a name.
    void IncrementBoneNames();

    // Hierarchy

    /// A bone whose fParent names no bone, or leads round to the bone itself, is a root: M_Bone::kNone.
    /// So a walk through this always ends.
    int ParentOf(int id) const;
    /// Whether `otherID` is the bone or one of its ancestors.
    bool IsBoneParent(int id, int otherID) const;
    /// Whether `otherID` is the bone or one of its descendants.
    bool IsBoneChild(int id, int otherID) const { return IsBoneParent(otherID, id); }
    /// `freeOnly`: see M_Bone::IsFree.
    int CountBoneChildren(int id, bool freeOnly = false) const;
    int GetFirstChildBone(int id, bool freeOnly = false) const;

    // Selection

    int SelectedBoneID() const;
    bool IsAncestorSelected(int id) const;
    void SelectNone();
    void SelectAll();
    void SelectInverse();
    /// Selects the whole of every hierarchy that holds a selected bone.
    void SelectConnected();
    /// Deselects the hidden bones.
    void EvaluateHiddenBones();

    // Posing

    /// Applies the control links and builds the matrices of one bone, or of all when `id` is negative.
    void UpdateBoneMatrix(int id = M_Bone::kNone);
    /// Turns the bones with a fixed angle back by as much as their ancestors have turned.
    void EvaluateFixedAngleBones();
    /// The state of the spring simulation. It is restored only to a skeleton with as many bones.
    void SaveDynamics(QK_MemStream* stream) const;
    void RestoreDynamics(QK_MemStream* stream);

    // Smooth binding, by the matrices of the last full update. Points are rest positions in layer space.

    /// Limits binding to the bones in `ids`, which ends with a negative ID; null lifts the limit. With `elbow`, a set
    /// of just a parent and its child bends points as a joint does.
    void EnableFlexiBoneSet(const int* ids, bool elbow);
    bool IsElbowBindInEffect() const { return fElbowChild != nullptr; }
    void FlexiTransform(QK_Vector2& point) { FlexiTransform(point, point); }
    void FlexiTransform(QK_Vector2 point, QK_Vector2& moved);
    /// The turn and the move that binding gives the surroundings of `point`.
    void FlexiMatrix(QK_Vector2 point, QK_Matrix* matrix);
    /// One bone's weight at `point`, before the weights are normalised.
    float BoneInfluence(int id, QK_Vector2 point) const;
    int NearestBone(QK_Vector2 point) const;

    // Inverse kinematics. The solvers change the current pose and key nothing.

    /// Turns the bone and the free ancestors above it so that its tip reaches `target`, in layer space, in at most ten
    /// passes for each of `iterations`. `twoBone` allows the exact solution for a chain of two.
    void IKAngleSolver(int id, QK_Vector2 target, int iterations = 1, bool twoBone = false, bool stretch = false);
    /// Drags the chain's joints a limited way towards `target`, like a rope.
    void IKPointSolver(int id, QK_Vector2 target);
    /// A target holds for the whole animation, so these four ignore the frame.
    int TargetOfBone(int id, int frame) const;
    bool IsBoneATarget(int id, int frame) const;
    /// The first target on the way down from the bone through single free children.
    int TargetOfBoneChain(int id, int frame) const;
    bool HasTargetedChildren(int id, int frame) const;
    /// Pins a bone that has a parent where it now is, from `frame` on.
    void LockBone(int id, int frame);
    void UnlockBone(int id, int frame);

    // Files

    /// Appends the bones that it reads, or none after a failure.
    bool Load(QK_IoStream* stream);
    void Save(QK_IoStream* stream);
    bool Load(VexoDocReader&) { return true; }
    void Save(VexoDocWriter& writer);
    /// The web player has no locks, targets, dynamics, fixed angles or physics, so their effect is baked into the
    /// angles of the bones that they turn, and the places of those that a simulation moves: see SkeletonTimeline.
    void ExportHTML5(QK_IoStream* stream, QK_Message& options);

    int fBindingMode = FLEXI_BINDING;

private:
    /// A bone's place, angle and scale channels with the values that it really takes keyed at every other frame,
    /// where the web player would show them otherwise; none where it would not.
    struct BakedBone {
        std::optional<AnimVec2> fPos;
        std::optional<AnimVal> fAngle;
        std::optional<AnimVal> fScale;
    };
    /// One walk through the frames serves every bone.
    std::vector<BakedBone> BakedBones(const QK_Message& options);
    /// The bone, or null after printing "M_Skeleton:`operation` - out of range".
    M_Bone* CheckedBone(int id, const char* operation) const;
    bool IsChildOf(int childID, int id, bool freeOnly) const;
    int RootOf(int id) const;
    /// Uses the first free number from `number` on, and returns the one to try next.
    int NameIfUnnamed(M_Bone& bone, int number) const;
    void HandOverChildren(int id);
    void CloseEmptySlots();
    void ApplyControlLinks();
    void BuildWithAncestors(int id);
    QK_Vector2 BlendBones(QK_Vector2 point);
    KeywordTable Keywords(BoneSlots& bonesRead);

    BoneSlots fBones;
    // Both are null unless elbow binding is in effect.
    const M_Bone* fElbowChild = nullptr;
    const M_Bone* fElbowParent = nullptr;
};
