/*
 * Joins a skeleton, which the layer owns, to a group layer: it saves and loads the bones as one
 * block among the layer's keywords, and answers which bones are tagged or smart. Loading empties
 * the skeleton and forgets the joint before the group layer reads the stream.
 */
#include "engine/layer/bone/bone_layer.h"

#include <algorithm>

#include "engine/io/keyword_table.h"
#include "engine/io/vexo_doc_writer.h"
#include "engine/layer/base/action_blend.h"
#include "engine/layer/bone/bone_tags.h"
#include "engine/skeleton/skeleton.h"

BoneLayer::BoneLayer() : fSkeleton(std::make_unique<M_Skeleton>()) {
    fMetadata.Set(kReachesDescendantsKey, true);
}

BoneLayer::~BoneLayer() = default;

void BoneLayer::UpdateTagBoneCounts() {
    fTagBoneCounts = {};
    for (const auto& [id, bone] : fSkeleton->Bones()) {
        // Tags count from 1, so tag 3 lands in slot 2; hidden bones are left out.
        if (const int tag = ColorTagOf(bone); tag != kNoColorTag && !bone.fHidden)
            ++fTagBoneCounts[tag - 1];
    }
}

bool BoneLayer::HasTaggedBones() {
    UpdateTagBoneCounts();
    // The counts are refreshed first, so the answer never rests on an earlier state of the bones.
    return std::ranges::max(fTagBoneCounts) > 0;
}

bool BoneLayer::IsSmartBone(const M_Bone* bone) const {
    if (!bone || bone->fName.IsEmpty())
        return false;
    const QK_String action = HasPose(bone->Name()) ? bone->fName : SecondActionName(bone->Name());
    // The layer having the action is not enough: the bone's own angle channel must hold a pose of
    // that name.
    return HasPose(action) && bone->fAnimAngle.PoseByName(action);
}

void BoneLayer::AddOwnKeywords(KeywordTable& table) {
    table.Heading("### bone layer values");
    table.Add("expanded", fExpanded);
    AddOrderKeywords(table, true);
    AddPhysicsKeywords(table, false);
    AddSkeletonKeyword(table);
}

void BoneLayer::AddSkeletonKeyword(KeywordTable& table) {
    // These callbacks hold the layer by pointer, so the table must not be used after the layer is
    // gone.
    const auto read = [this](QK_IoStream* stream) { return fSkeleton->Load(stream); };
    const auto write = [this](QK_IoStream* stream) { fSkeleton->Save(stream); };
    table.AddBlock("skeleton", read, write).Json([this](VexoDocWriter& writer) {
        writer.WriteKey("skeleton");
        fSkeleton->Save(writer);
    });
}

bool BoneLayer::Load(QK_IoStream* stream) {
    fSkeleton->Empty();
    fPhysicsJoint = nullptr;
    return GroupLayer::Load(stream);
}

void BoneLayer::FinishLoading(QK_IoStream* stream) {
    TurnPhysicsOff();
    GroupLayer::FinishLoading(stream);
}
