#pragma once

#include <array>

#include "engine/layer/group/group_layer.h"

class M_Bone;
struct LayerDrawCall;

/// A group with a skeleton that moves and bends its children. It poses the skeleton before it evaluates them.
class BoneLayer : public GroupLayer {
public:
    /// A bone's colour tag runs from 1 to this: red, orange, yellow, green, blue, purple.
    static constexpr int kTagCount = 6;
    /// The metadata flag that lets the skeleton move layers deeper than its own children.
    static constexpr const char* kReachesDescendantsKey = "QK_GrandpaBones";

    BoneLayer();
    ~BoneLayer() override;

    int LayerType() const override { return LT_BONE; }
    M_Skeleton* Skeleton() const override { return fSkeleton.get(); }

    void UpdateTagBoneCounts();
    bool HasTaggedBones();
    /// Whether the bone's angle drives an action.
    bool IsSmartBone(const M_Bone* bone) const;

    void SetCurFrame(int docFrame) override;
    /// Poses the skeleton by its keys alone.
    void UpdateSkeletonFrame(int layerFrame);

    ChannelGroups Groups() const override;
    ChannelGroups VisibleGroups() const override;

    // Physics (bone_layer_physics.cpp)

    void BuildPhysicsBodies(int frame, PhysicsWorld* world, int& category, int& group) override;
    void ClearPhysicsBodies() override;
    /// Forgets the bones' bodies unless a group simulates the layer. True when any is left.
    bool ValidateBonePhysics(int docFrame);
    void ApplyPhysicsNudge(int docFrame) override;

    // The edit view (bone_layer_drawing.cpp). Unless `active`, all bones have the inactive colour.

    void DrawMe(VexoDoc* doc, XGraphics* g, const QK_image* target, VexoLayerDrawMode* mode, VexoLayer* current,
                VexoDrawStatus* status, VexoRenderOptions* options) override;
    void DrawBones(VexoDoc* doc, XGraphics* g, VexoLayerDrawMode mode, VexoDrawStatus* status, bool active);
    void DrawBonesInfluence(VexoDoc* doc, XGraphics* g, VexoLayerDrawMode mode, bool active);
    void DrawBonesPhysicsRegions(VexoDoc* doc, XGraphics* g, VexoLayerDrawMode mode, bool active);

    using GroupLayer::Load;
    bool Load(QK_IoStream* stream) override;

    /// The bones of each tag that are not hidden, as last counted.
    std::array<int, kTagCount> fTagBoneCounts{};

protected:
    void AddOwnKeywords(KeywordTable& table) override;
    void FinishLoading(QK_IoStream* stream) override;
    void AddSkeletonKeyword(KeywordTable& table);

    /// The overlay while the layer itself is selected.
    void DrawOwnOverlay(const LayerDrawCall& call);
    /// The overlay while a layer that the skeleton moves is selected. Tools can make it `active` too.
    void DrawOverlayForCurrent(const LayerDrawCall& call, bool active);
    /// Undoes what was changed on the bones without keys.
    void RestoreKeyedPose();

private:
    void PoseAt(int docFrame, bool withDynamics);
    bool BlendSmartBones(int docFrame);
    bool SwingBones(int docFrame);
    void DriveBoneBodies(int docFrame);
    void ReadBoneBodies(int docFrame);
    void RecordBoneBodies(int layerFrame);

    const std::unique_ptr<M_Skeleton> fSkeleton;
};
