/*
 * Builds the tables of channel rows that a bone layer adds to those of a group. A row pairs a
 * filter over the skeleton's bones with some of a bone's channels, and looks the bones up afresh
 * at each call. So the count and the channel at an index follow the present selection, hiding and
 * tags, and an index holds only until one of these changes. Groups() and VisibleGroups() fill one
 * table template with different filters.
 */
#include "engine/layer/bone/bone_layer.h"
#include "engine/layer/bone/bone_tags.h"
#include "engine/skeleton/skeleton.h"

namespace {

using enum ChannelGroup::Flags;

/// Which bones a row holds. The colour tags stand for themselves.
enum BoneFilter : int { kRed = 1, kOrange, kYellow, kGreen, kBlue, kPurple, kAll, kShown, kSelected, kShownSelected };

// The tag filters have the same values as the tags, so the default case compares them directly: a
// shown bone with tag 3 passes kYellow. A hidden bone fails whatever its tag, so the colour rows
// hold the same bones in both tables.
bool Passes(const M_Bone& bone, BoneFilter filter) {
    switch (filter) {
        case kAll: return true;
        case kShown: return !bone.fHidden;
        case kSelected: return bone.fSelected;
        case kShownSelected: return bone.fSelected && !bone.fHidden;
        default: return !bone.fHidden && ColorTagOf(bone) == filter;
    }
}

/// Among all bones, the nth is the one whose ID is n.
int CountBones(const M_Skeleton& skeleton, BoneFilter filter) {
    if (filter == kAll)
        return skeleton.GetNumBones();
    int count = 0;
    for (const auto& [id, bone] : skeleton.Bones())
        count += Passes(bone, filter);
    return count;
}

// Counts n down only on bones that pass: with n = 1 and bones that fail, pass, pass, the third is
// returned. It must use the same test as CountBones(), or counts and indices would disagree.
M_Bone* NthBone(const M_Skeleton& skeleton, BoneFilter filter, int n) {
    if (filter == kAll)
        return skeleton.GetBone(n);
    for (auto [id, bone] : skeleton.Bones()) {
        if (Passes(bone, filter) && n-- == 0)
            return &bone;
    }
    return nullptr;
}

/// A row that has these members of each bone that passes the filter.
template <BoneFilter kFilter, auto... kMembers>
constexpr ChannelGroup Row(int id, const char* icon, const char* name, unsigned flags) {
    constexpr int kEach = sizeof...(kMembers);
    // The sub-index runs through the members of one bone before it goes on to the next. With three
    // members, sub 7 is bone 7 / 3 = 2 and member 7 % 3 = 1. Filter and members are template
    // arguments, so the lambda needs no capture.
    const auto channel = [](VexoLayer& layer, int sub, VexoDoc*) -> AnimChannel* {
        M_Bone* bone = NthBone(*layer.Skeleton(), kFilter, sub / kEach);
        return bone ? std::array<AnimChannel*, kEach>{&(bone->*kMembers)...}[sub % kEach] : nullptr;
    };
    const auto count = [](VexoLayer& layer) { return CountBones(*layer.Skeleton(), kFilter) * kEach; };
    return {id, icon, name, channel, flags, count};
}

constexpr auto kAngleOf = &M_Bone::fAnimAngle;
constexpr auto kPosOf = &M_Bone::fAnimPos;
constexpr auto kScaleOf = &M_Bone::fAnimScale;
constexpr auto kDynamicsOf = &M_Bone::fBoneDynamics;
constexpr auto kMotorOf = &M_Bone::fPhysicsMotorSpeed;

template <BoneFilter kFilter>
constexpr ChannelGroup LockRow(int id, const char* icon, const char* name, unsigned flags) {
    // The order of the members fixes the sub-indices: for each bone the lock, then the target,
    // then the global angle. Four bones give twelve.
    return Row<kFilter, &M_Bone::fIKLock, &M_Bone::fIKParentTarget, &M_Bone::fIKGlobalAngle>(id, icon, name, flags);
}

// clang-format off
#define CHANNEL_NAME(key, text) "/Animation/Channels/" key "=" text
// The digit is the tag's number and goes into the icon and the ID. Base + 1 belongs to the
// selected bones, so red has CHANNEL_BONE + 2 and purple CHANNEL_BONE + 7. `lastFlags` reaches
// just the scale row, the last of the three, which puts the separator after the whole red set.
#define TAG_ROWS(Color, digit, lastFlags)                                                                              \
    Row<k##Color, kAngleOf>(CHANNEL_BONE + 1 + digit, "channel_bone_" #digit,                                          \
                            CHANNEL_NAME(#Color "BoneAngle", #Color " Bone Angle"), kNoCurve | kAngle),                \
    Row<k##Color, kPosOf>(CHANNEL_BONE_T + 1 + digit, "channel_bone_" #digit "_t",                                     \
                          CHANNEL_NAME(#Color "BoneTranslation", #Color " Bone Translation"), kNoCurve),               \
    Row<k##Color, kScaleOf>(CHANNEL_BONE_S + 1 + digit, "channel_bone_" #digit "_s",                                   \
                            CHANNEL_NAME(#Color "BoneScale", #Color " Bone Scale"), kNoCurve | lastFlags)

template <BoneFilter kBones, BoneFilter kPicked>
constexpr ChannelGroup kRows[] = {
    Row<kBones, kAngleOf>(CHANNEL_BONE, "channel_bone", CHANNEL_NAME("BoneAngle", "Bone Angle"), kNoCurve | kAngle),
    Row<kBones, kPosOf>(CHANNEL_BONE_T, "channel_bone_t", CHANNEL_NAME("BoneTranslation", "Bone Translation"), kNoCurve),
    Row<kBones, kScaleOf>(CHANNEL_BONE_S, "channel_bone_s", CHANNEL_NAME("BoneScale", "Bone Scale"), kNoCurve | kAngle),
    LockRow<kBones>(CHANNEL_BONE_LOCK, "channel_bone_lock", CHANNEL_NAME("BoneLock", "Bone Lock"), kNoCurve),
    Row<kBones, kDynamicsOf>(CHANNEL_BONE_DYNAMICS, "channel_bone_dynamics",
                             CHANNEL_NAME("BoneDynamics", "Bone Dynamics"), kNoCurve),
    Row<kBones, kMotorOf>(CHANNEL_BONE_MOTOR_SPEED, "channel_physics",
                          CHANNEL_NAME("BoneMotorSpeed", "Bone Motor Speed"), 0),

    Row<kPicked, kAngleOf>(CHANNEL_BONE + 1, "channel_bone_sel",
                           CHANNEL_NAME("SelectedBoneAngle", "Selected Bone Angle"), kSelectionBased | kAngle),
    Row<kPicked, kPosOf>(CHANNEL_BONE_T + 1, "channel_bone_sel_t",
                         CHANNEL_NAME("SelectedBoneTranslation", "Selected Bone Translation"), kSelectionBased),
    Row<kPicked, kScaleOf>(CHANNEL_BONE_S + 1, "channel_bone_sel_s",
                           CHANNEL_NAME("SelectedBoneScale", "Selected Bone Scale"), kSelectionBased | kAngle),
    LockRow<kPicked>(CHANNEL_BONE_LOCK + 1, "channel_bone_sel_lock",
                     CHANNEL_NAME("SelectedBoneLock", "Selected Bone Lock"), kSelectionBased | kOnOff | kNoCurve),
    Row<kPicked, kDynamicsOf>(CHANNEL_BONE_DYNAMICS + 1, "channel_bone_sel_dynamics",
                              CHANNEL_NAME("SelectedBoneDynamics", "Selected Bone Dynamics"),
                              kSelectionBased | kOnOff | kNoCurve),
    Row<kPicked, kMotorOf>(CHANNEL_BONE_MOTOR_SPEED + 1, "channel_sel_physics",
                           CHANNEL_NAME("SelectedBoneMotorSpeed", "Selected Bone Motor Speed"), kSelectionBased),

    TAG_ROWS(Purple, 6, 0),
    TAG_ROWS(Blue, 5, 0),
    TAG_ROWS(Green, 4, 0),
    TAG_ROWS(Yellow, 3, 0),
    TAG_ROWS(Orange, 2, 0),
    TAG_ROWS(Red, 1, kSeparatorAfter),
};
#undef TAG_ROWS
#undef CHANNEL_NAME
// clang-format on

}  // namespace

ChannelGroups BoneLayer::Groups() const {
    // Built at the first call and then kept. All bone layers can share it because a row gets its
    // layer as an argument.
    static const auto groups = InsertChannelGroups(kRows<kAll, kSelected>, GroupLayer::Groups());
    return groups;
}

ChannelGroups BoneLayer::VisibleGroups() const {
    static const auto groups = InsertChannelGroups(kRows<kShown, kShownSelected>, GroupLayer::Groups());
    return groups;
}
