#pragma once

#include <memory>
#include <vector>

#include "engine/anim/anim_val.h"
#include "engine/anim/anim_vec2.h"

class M_Bone;
class M_Skeleton;
class VexoDoc;
class VexoLayer;

/// The web player follows no curve: while a layer that follows one is written, its translation, and its turn where it
/// turns to follow its path, hold where the curve takes it, keyed at every other frame to the story's end and at the
/// layer's own keys.
class BakedPath {
public:
    explicit BakedPath(VexoLayer& layer);
    ~BakedPath();
    BakedPath(const BakedPath&) = delete;
    BakedPath& operator=(const BakedPath&) = delete;

private:
    struct Saved;
    VexoLayer& fLayer;
    std::unique_ptr<Saved> fSaved;
};

/// The web player has no actions: while a layer that smart bones pose is written, its channels hold the values that
/// it really takes, keyed at every other frame to the story's end and at its own keys.
class BakedActions {
public:
    explicit BakedActions(VexoLayer& layer);
    ~BakedActions();
    BakedActions(const BakedActions&) = delete;
    BakedActions& operator=(const BakedActions&) = delete;

private:
    struct Channels;
    VexoLayer& fLayer;
    std::unique_ptr<Channels> fSaved;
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
