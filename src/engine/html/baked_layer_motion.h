#pragma once

#include <memory>
#include <vector>

#include "engine/anim/anim_val.h"
#include "engine/anim/anim_vec2.h"

class M_Bone;
class M_Skeleton;
class VexoDoc;
class VexoLayer;

/// What the web player cannot do itself, baked into a layer while it is written and given back when it is done:
/// - it has no actions: the channels of a layer that smart bones pose hold the values that it really takes;
/// - it follows no curve: the translation of a layer that follows one, and its turn where it turns to follow its path,
///   hold where the curve takes it.
/// Both are keyed at every other frame to the story's end and at the layer's own keys.
class BakedLayerMotion {
public:
    explicit BakedLayerMotion(VexoLayer& layer);
    ~BakedLayerMotion();
    BakedLayerMotion(const BakedLayerMotion&) = delete;
    BakedLayerMotion& operator=(const BakedLayerMotion&) = delete;

private:
    struct Channels;
    struct Path;
    void BakeActions();
    void BakePath();
    VexoLayer& fLayer;
    std::unique_ptr<Channels> fPosed;
    std::unique_ptr<Path> fPath;
};

/// Baking steps the whole document where a simulation moves bones, and a simulation keys where it takes the bones
/// that get bodies, in every rig of its world: the places and angles of the bones of every rig are kept while the story
/// is exported, and given back when it is done.
class KeptBoneRecords {
public:
    explicit KeptBoneRecords(const VexoDoc& doc);
    ~KeptBoneRecords();
    KeptBoneRecords(const KeptBoneRecords&) = delete;
    KeptBoneRecords& operator=(const KeptBoneRecords&) = delete;

private:
    struct Kept {
        const M_Skeleton* fSkeleton;
        M_Bone* fBone;
        AnimVec2 fPos;
        AnimVal fAngle;
    };
    void Keep(const VexoLayer& layer);
    std::vector<Kept> fKept;
};
