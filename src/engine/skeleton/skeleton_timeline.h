#pragma once

class M_Bone;
class QK_Message;

/// The layer that animates a skeleton, as the export of a bone sees it: something to step through its frames.
class SkeletonTimeline {
public:
    virtual ~SkeletonTimeline() = default;

    /// The timeline that the export's options name; null when there is none, and nothing is baked.
    static SkeletonTimeline* FromOptions(const QK_Message& options);
    /// Null takes the timeline out again, which must happen before it is destroyed.
    static void PutInOptions(QK_Message& options, SkeletonTimeline* timeline);

    virtual int CurDocFrame() const = 0;
    /// Poses the skeleton.
    virtual void SetDocFrame(int docFrame) = 0;
    virtual int DocToLayerFrame(int docFrame) const = 0;
    virtual int AnimDuration() const = 0;
    /// The story's last frame, to which springs and simulations go on moving bones after their last key.
    virtual int EndFrame() const { return AnimDuration(); }
    /// Whether a rigid-body simulation moves the bone, so that its place is baked as well as its angle.
    virtual bool SimulatesBone(const M_Bone& /*bone*/) const { return false; }
    /// Whether the action of that name is one that smart bones drive as they turn, so that it poses bones.
    virtual bool IsSmartBoneAction(const char* /*name*/) const { return false; }
};
