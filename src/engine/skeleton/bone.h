#pragma once

#include <array>

#include "base/math/qk_matrix.h"
#include "engine/anim/anim_bool.h"
#include "engine/anim/anim_val.h"
#include "engine/anim/anim_vec2.h"

class M_Skeleton;
class PhysicsBody;
class PhysicsJoint;

/// How a bone's scale deforms the points that are bound to it.
enum BoneScalingMode : int {
    kScaleAlongBone = 0,
    kScaleUniformly = 1,
    kSquashAndStretch = 2,
};

/// One bone of a skeleton. Bones name each other by their IDs in the skeleton, with kNone for no bone.
/// A bone lies along its own x axis; angles are radians; frame 0 is the rest pose.
class M_Bone {
public:
    static constexpr int kNone = -1;
    static constexpr int kChannelCount = 9;

    /// The bone's keys stand at `frame`.
    explicit M_Bone(int frame);
    M_Bone(const M_Bone&) = delete;
    M_Bone& operator=(const M_Bone&) = delete;

    const char* Name() const { return fName; }
    /// Drops double quotes.
    void SetName(const char* name);

    // Files keep these three in the tags of the frame-0 key of fPhysicsMotorSpeed, so we do too.
    int Tags() const;
    void SetTags(int tags);
    bool IsLabelShowing() const;
    void ShowLabel(bool show);
    bool IsArcSolverEnabled() const;
    void EnableArcSolver(bool enable);

    std::array<AnimChannel*, kChannelCount> Channels();
    bool HasSelectedKeys() const;
    void DeselectKeys();
    /// Copies all keys but the first. Moves from the rest position are scaled by a positive `posFactor`, taken as they
    /// are for a negative one, and left out for 0.
    void CopyAnimation(const M_Bone* source, float posFactor);

    float RestAngle() const { return fAnimAngle.GetValue(0); }
    QK_Vector2 RestPos() const { return fAnimPos.GetValue(0); }
    float RestScale() const { return fAnimScale.GetValue(0); }
    /// The ends of the bone in layer space, by fMovedMatrix.
    QK_Vector2 MovedBase() const { return fMovedMatrix.Transformed(QK_Vector2(0, 0)); }
    QK_Vector2 MovedTip() const { return fMovedMatrix.Transformed(QK_Vector2(fLength, 0)); }
    /// `angle` within the bone's constraints, when they are on.
    float ConstrainAngle(float angle) const;
    /// The factor by which the current scale widens what is bound to the bone.
    float CrossScale() const;
    /// Whether neither another bone nor its own dynamics drive the bone.
    bool IsFree() const;

    /// `idOffset` is added to every bone ID that is read. A failure leaves the bone partly read.
    bool Load(QK_IoStream* stream, int idOffset);
    void Save(QK_IoStream* stream);
    bool Load(VexoDocReader&, int /*idOffset*/) { return true; }
    void Save(VexoDocWriter& writer) const;
    /// With `pos`, `angle` and `scale` as those channels, which the skeleton bakes where the web player would move,
    /// turn or stretch the bone otherwise.
    void ExportHTML5(QK_IoStream* stream, QK_Message& options, const AnimVec2& pos, const AnimVal& angle,
                     const AnimVal& scale) const;

    bool fSelected = false;
    bool fHidden = false;
    bool fShy = false;
    QK_String fName;
    int fParent = kNone;  ///< May be anything a script or a file says: ask M_Skeleton::ParentOf.

    // Links by which another bone's change from its rest pose, times a factor, becomes this one's.
    int fAngleControlParent = kNone;
    float fAngleControlScale = 1;
    int fPosControlParent = kNone;
    QK_Vector2 fPosControlScale = {1, 1};
    int fScaleControlParent = kNone;
    float fScaleControlScale = 1;

    float fLength = 0.25f;
    float fStrength = 1;  ///< The reach of smooth binding.

    float fPhysicsRadius = -1;  ///< Negative: derived from the strength.
    bool fPhysicsReturnToZero = false;
    AnimVal fPhysicsMotorSpeed;
    float fPhysicsTorque = 10;
    bool fPhysicsLockTip = false;

    QK_Vector2 fOffset;                  ///< Added to the current position.
    bool fFixedAngle = false;            ///< Keeps its keyed angle whatever its ancestors do.
    int fScalingMode = kScaleAlongBone;  ///< A BoneScalingMode.

    AnimVec2 fAnimPos;   ///< Of the base, in the parent's space.
    AnimVal fAnimAngle;  ///< Relative to the parent.
    AnimVal fAnimScale;

    bool fConstraints = false;
    float fMinConstraint = -1.2217305f;  ///< 70 degrees either way from the rest angle.
    float fMaxConstraint = 1.2217305f;
    float fSquashStretchScaling = 1;
    float fMaxAutoScaling = 1;  ///< The most that inverse kinematics may stretch the bone.

    // The current pose: the channels' values, changed by links, inverse kinematics, physics and dynamics.
    QK_Vector2 fPos;
    float fAngle = kPiF / 2;
    float fScale = 1;

    // Scratch values for tools.
    QK_Vector2 fTempPos;
    float fTempLength = 0;
    float fTempAngle = 0;
    float fTempScale = 0;

    AnimVal fTargetBone;  ///< The ID of the bone that this one reaches for; only frame 0 counts.
    AnimBool fIKLock;     ///< Pins the bone, in layer space, at the next two channels' values.
    AnimVec2 fIKParentTarget;
    AnimVal fIKGlobalAngle;

    // The spring simulation, and its state after the last step.
    AnimBool fBoneDynamics;
    float fTorqueForce = 2;
    float fSpringForce = 2;
    float fDampingForce = 1;
    QK_Vector2 fDynPrevBase;
    QK_Vector2 fDynPrevTip;
    float fDynAngle = 0;
    float fDynAccel = 0;
    float fDynVelocity = 0;

    // Built by M_Skeleton::UpdateBoneMatrix. Children start from the matrices without the bone's own scale.
    bool fMatricesUpdated = false;
    QK_Matrix fRestMatrix;   ///< Bone space to layer space, at rest.
    QK_Matrix fMovedMatrix;  ///< Bone space to layer space, now.
    QK_Matrix fPtMatrix;     ///< Takes a point bound to the bone from its rest position to its current one.
    QK_Matrix fElbowPtMatrix;
    QK_Matrix fRestMatrixInv;
    QK_Matrix fMovedMatrixNoScale;
    QK_Matrix fPtMatrixNoScale;
    QK_Vector2 fRestBase;  ///< In layer space.
    QK_Vector2 fRestTip;

    // Kept for the layer's physics world, which owns the body and the joint.
    PhysicsBody* fPhysicsBody = nullptr;
    PhysicsJoint* fPhysicsJoint = nullptr;
    QK_Vector2 fPhysicsAnchor;

    bool fFlexiEnabled = true;  ///< Takes part in smooth binding.
    float fFlexiWeight = 0;     ///< Its share in the point that was bound last.
    M_Skeleton* fSkeleton = nullptr;

private:
    int TagsWord() const;
    void SetTagBits(int mask, int bits);

    void Transfer(RecordIo& io);
    void TransferPhysics(RecordIo& io);
    void TransferPlacement(RecordIo& io);
    void TransferDynamics(RecordIo& io);
    void ResetNewerSettings(int version);
    void CollapseTarget();
};
