#include "engine/html/baked_layer_motion.h"

#include <algorithm>
#include <functional>

#include "engine/document/vexo_doc.h"
#include "engine/layer/base/layer_placement.h"
#include "engine/layer/base/vexo_layer.h"
#include "engine/skeleton/skeleton.h"

/// The generic channels that the player reads, which smart bones may pose.
struct BakedLayerMotion::Channels {
    explicit Channels(VexoLayer& layer) {
        ForEach(layer, [](auto& mine, const auto& layers) { mine = layers; });
    }

    /// Calls `visit` with each channel of these and the layer's channel that it stands for.
    template <class Visit>
    void ForEach(VexoLayer& layer, const Visit& visit) {
        visit(fTranslation, layer.fTranslation);
        visit(fScale, layer.fScale);
        visit(fShear, layer.fShear);
        visit(fRotationX, layer.fRotationX);
        visit(fRotationY, layer.fRotationY);
        visit(fRotationZ, layer.fRotationZ);
        visit(fBlur, layer.fBlur);
        visit(fAlpha, layer.fAlpha);
        visit(fFlipH, layer.fFlipH);
        visit(fFlipV, layer.fFlipV);
        visit(fVisibility, layer.fVisibility);
    }

    AnimVec3 fTranslation;
    AnimVec3 fScale;
    AnimVec3 fShear;
    AnimVal fRotationX;
    AnimVal fRotationY;
    AnimVal fRotationZ;
    AnimVal fBlur;
    AnimVal fAlpha;
    AnimBool fFlipH;
    AnimBool fFlipV;
    AnimBool fVisibility;
};

namespace {

/// Calls `bake` with each document frame, and its layer frame, that gets a key: every other frame from the first up
/// to the story's last, which holds to the end, and those where `ownKey` finds a key of the layer's own, to which the
/// player would otherwise go back.
void ForEachBakedFrame(VexoLayer& layer, const std::function<bool(int)>& ownKey,
                       const std::function<void(int, int)>& bake) {
    const int last = std::max(layer.AnimDuration(), layer.Doc()->EndFrame());
    for (int frame = 1; frame <= last; ++frame) {
        const int layerFrame = layer.DocToLayerFrame(frame);
        if (layerFrame > 0 && (frame % 2 == 1 || frame == last || ownKey(layerFrame)))
            bake(frame, layerFrame);
    }
}

bool HasSmartBonePoses(const VexoLayer& layer) {
    for (int index = 0; index < layer.CountPoses(); ++index) {
        if (layer.IsSmartBonePose(layer.PoseName(index)))
            return true;
    }
    return false;
}

}  // namespace

struct BakedLayerMotion::Path {
    AnimVec3 fTranslation;
    AnimVal fRotationZ;
    bool fTurns;
};

// Actions first: a posed layer may also follow a curve, whose place then holds over the posed translation.
BakedLayerMotion::BakedLayerMotion(VexoLayer& layer) : fLayer(layer) {
    if (!layer.Doc())
        return;
    BakeActions();
    BakePath();
}

// In the reverse order of the baking.
BakedLayerMotion::~BakedLayerMotion() {
    if (fPath) {
        fLayer.fTranslation = fPath->fTranslation;
        fLayer.fRotationZ = fPath->fRotationZ;
        fLayer.SetRotateToFollow(fPath->fTurns);
    }
    if (fPosed)
        fPosed->ForEach(fLayer, [](const auto& mine, auto& layers) { layers = mine; });
}

void BakedLayerMotion::BakePath() {
    VexoLayer& layer = fLayer;
    VexoDoc* doc = layer.Doc();
    if (!layer.GetFollowingLayer() || !layer.GetFollowingCurve() || layer.fFollowBending)
        return;
    fPath = std::make_unique<Path>(Path{layer.fTranslation, layer.fRotationZ, layer.DoesRotateToFollow()});
    AnimVec3 translation = layer.fTranslation;
    AnimVal turn = layer.fRotationZ;
    translation.SetActivePose(nullptr);
    turn.SetActivePose(nullptr);
    const auto ownKey = [&](int layerFrame) { return translation.HasKey(layerFrame) || turn.HasKey(layerFrame); };
    ForEachBakedFrame(layer, ownKey, [&](int frame, int layerFrame) {
        const auto [place, heading] = LayerPlacement(layer, frame, doc).PlaceOnPath();
        translation.SetValue(layerFrame, place);
        turn.SetValue(layerFrame, heading);
    });
    layer.fTranslation = translation;
    if (fPath->fTurns) {
        layer.fRotationZ = turn;
        layer.SetRotateToFollow(false);
    }
}

void BakedLayerMotion::BakeActions() {
    VexoLayer& layer = fLayer;
    VexoDoc* doc = layer.Doc();
    if (!HasSmartBonePoses(layer))
        return;
    fPosed = std::make_unique<Channels>(layer);
    Channels baked(layer);
    baked.ForEach(layer, [](AnimChannel& mine, const AnimChannel&) { mine.SetActivePose(nullptr); });
    const int shown = doc->CurFrame();
    const auto ownKey = [&](int layerFrame) {
        bool keyed = false;
        baked.ForEach(layer, [&](const AnimChannel& mine, const AnimChannel&) { keyed |= mine.HasKey(layerFrame); });
        return keyed;
    };
    ForEachBakedFrame(layer, ownKey, [&](int frame, int layerFrame) {
        doc->SetCurFrame(frame, false);
        baked.ForEach(layer, [&](auto& mine, const auto& layers) { mine.SetValue(layerFrame, layers.value); });
    });
    doc->SetCurFrame(shown, false);
    baked.ForEach(layer, [](const auto& mine, auto& layers) { layers = mine; });
}

KeptBoneRecords::KeptBoneRecords(const VexoDoc& doc) {
    for (const auto& layer : doc.Layers())
        Keep(*layer);
}

void KeptBoneRecords::Keep(const VexoLayer& layer) {
    if (M_Skeleton* skeleton = layer.IsBoneType() ? layer.Skeleton() : nullptr) {
        for (auto [id, bone] : skeleton->Bones())
            fKept.push_back({skeleton, &bone, bone.fAnimPos, bone.fAnimAngle});
    }
    for (const auto& child : layer.Children())
        Keep(*child);
}

KeptBoneRecords::~KeptBoneRecords() {
    for (Kept& kept : fKept) {
        if (kept.fSkeleton->GetBoneID(kept.fBone) == M_Bone::kNone)  // deleted by a layer's script
            continue;
        kept.fBone->fAnimPos = kept.fPos;
        kept.fBone->fAnimAngle = kept.fAngle;
    }
}
