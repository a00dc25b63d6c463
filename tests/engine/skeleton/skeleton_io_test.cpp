/*
 * Round-trips skeletons through their project text and checks what survives. SkeletonText holds
 * one bone in the current format, its channels written by Block; Load feeds such text to a
 * skeleton, and SavedText turns a skeleton back into text to compare or to load again. Further
 * tests read earlier file versions, load into a skeleton that already has bones, and try broken
 * text. The last two cover saved dynamics and the HTML5 export, for which TurningTimeline plays
 * the document's clock.
 */
#include <gmock/gmock.h>

#include "base/message/qk_message.h"
#include "engine/skeleton/skeleton_timeline.h"
#include "tests/engine/skeleton/skeleton_fixtures.h"
#include "tests/engine/support/text_stream.h"

namespace {

using testing::HasSubstr;

// Writes a channel with a single key at frame 0. Tabs and line breaks count, because the result is
// compared with saved text byte for byte.
std::string Block(const std::string& value, const std::string& record = "1 0.1 0.5 1 0 0 0") {
    return "\t\t[\n\t\t\tkeys 1\n\t\t\t\t0 " + record + " " + value + "\n\t\t]\n";
}

// Serves as both input and expected output, so a change to what is written at the current version
// has to be made here too.
std::string SkeletonText() {
    return "[\n\tbinding_mode 2\n\tbones 1\n"
           "\t\t\"arm\" -1 0 0.5 -1 2 3 0 4 true false true 0.75 1.5 0.1 true " +
           Block("6", "1 0.1 0.5 1 0 0 515") + "7 true 0.2 0.3 true 2 0.4 1.25\n\t\ttrue -0.5 0.6\n" + Block("true") +
           "\t\t3 4 5\n" + Block("1 2") + Block("0.7") + Block("1.1") + Block("0") + Block("false") + Block("8 9") +
           Block("0.9") + "]\n";
}

// A failed ASSERT returns from this helper, not from the test that called it, so the test runs on
// with whatever the skeleton then holds.
void Load(M_Skeleton& skeleton, const std::string& text, int version = gProjFileVersion) {
    TextStream stream(text, Medium::Disk, version);
    ASSERT_TRUE(skeleton.Load(&stream)) << stream.ErrorMessage();
}

TEST(SkeletonText, IsRewrittenByteForByte) {
    M_Skeleton skeleton;
    Load(skeleton, SkeletonText());
    EXPECT_EQ(SavedText(skeleton), SkeletonText());
    const M_Bone& bone = *skeleton.GetBone("arm");
    EXPECT_TRUE(bone.fShy && !bone.fHidden && bone.IsArcSolverEnabled());
    EXPECT_EQ(bone.Tags(), 3);
    EXPECT_EQ(bone.fMaxAutoScaling, 1.25f);
    // 0.7 stands in the text as the key of a channel, so loading must also bring the bone's live
    // angle to its keyed value.
    EXPECT_EQ(bone.fAngle, 0.7f);
    EXPECT_EQ(bone.fIKParentTarget.value, QK_Vector2(8, 9));
}

TEST(SkeletonText, OldVersionsHaveFewerFields) {
    // Keys of these versions have three numbers between frame and value, where Block writes seven.
    // The 9 in the last channel is checked for each version: it is read correctly only if the
    // fields before it were counted right.
    const std::string channels = " 3 4 5 [ keys 1 0 1 0 0 1 2 ] [ ] [ ] [ ] [ ] [ keys 1 0 1 0 0 9 ] ]";
    const std::pair<int, const char*> middles[] = {
        {12, "0 0 false -1 1 true"},
        {21, "0.1 0 0 false -1 1 [ ]"},
        {23, "0.1 true 6 7 0 0 false -1 1 [ ]"},
        {24, "0.1 true 6 7 true 0 0 false -1 1 [ ]"},
        {33, "0.1 true [ keys 1 0 1 0 0 6 ] 7 true 0 0 false -1 1 [ ]"},
    };
    for (const auto& [version, middle] : middles) {
        SCOPED_TRACE(version);
        M_Skeleton skeleton;
        // The bone is stored without a name and is found as "B1" after loading.
        Load(skeleton, std::string("[ bones 1 \"\" -1 -1 1 -1 1 1 -1 1 false 0.75 1 ") + middle + channels, version);
        const M_Bone& bone = *skeleton.GetBone("B1");
        // Version 12 stores this as a bare true; the later texts have an empty channel in its
        // place, which reads as false.
        EXPECT_EQ(bone.fBoneDynamics.value, version == 12);
        // The 6 is a plain number in versions 23 and 24 and a keyed channel in 33, and has to
        // arrive the same way from both.
        EXPECT_EQ(bone.fPhysicsMotorSpeed.value, version >= 22 ? 6 : 0);
        EXPECT_EQ(bone.fPhysicsLockTip, version >= 24);
        EXPECT_EQ(bone.fIKGlobalAngle.value, 9);
    }

    M_Skeleton current;
    Load(current, SkeletonText());
    // One switch is written between the 4 and the 0.75, where the current text has three.
    EXPECT_THAT(SavedText(current, Medium::Disk, gVersion9File), HasSubstr(" 4 true 0.75 1.5 0.1 true \t\t["));
    // Saves the same bone in each version and reads it back. A field that the version has no place
    // for must come back as its default, such as 1 for the scaling limits and -1 for no target.
    for (int version = gVersion9File; version <= gProjFileVersion; ++version) {
        M_Skeleton old;
        Load(old, SavedText(current, Medium::Disk, version), version);
        const M_Bone& bone = *old.GetBone(0);
        EXPECT_EQ(bone.fFixedAngle, version >= 41);
        EXPECT_EQ(bone.fTargetBone.value, version >= 42 ? 0 : -1);
        EXPECT_EQ(bone.fMaxAutoScaling, version >= 43 ? 1.25f : 1);
        EXPECT_EQ(bone.fSquashStretchScaling, version >= 44 ? 0.4f : 1);
    }
}

TEST(SkeletonText, LoadingAppendsRenumbersAndRenames) {
    M_Skeleton skeleton;
    AddChain(skeleton, 4);
    const char* names[] = {"arm", "leg_2", "", "B1"};
    for (auto [id, bone] : skeleton.Bones())
        bone.SetName(names[id]);
    // Bone numbers live in a float channel and are rounded: 0.6 means bone 1, which becomes 1 + 4
    // = 5 in the loaded copy.
    skeleton.GetBone(2)->fTargetBone.SetValue(0, 0.6f);
    skeleton.GetBone(2)->fTargetBone.SetValue(10, 3);

    // The text is complete before Load begins, so it holds the four bones as they were and the
    // skeleton ends with eight.
    Load(skeleton, SavedText(skeleton));
    std::vector<std::string> loaded;
    for (auto [id, bone] : skeleton.Bones())
        loaded.emplace_back(bone.Name());
    // A name already taken has its number raised if it ends in one after an underscore, leg_2 to
    // leg_3; otherwise it gets a suffix, B1 to B1_2.
    EXPECT_THAT(loaded, testing::ElementsAre("arm", "leg_2", "B2", "B1", "arm_2", "leg_3", "B3", "B1_2"));
    EXPECT_EQ(skeleton.GetBone(4)->fParent, M_Bone::kNone);
    EXPECT_EQ(skeleton.GetBone(6)->fParent, 5);
    EXPECT_EQ(skeleton.TargetOfBone(6, 0), 5);
    // Values were set at two frames, yet the loaded copy has one key.
    EXPECT_EQ(skeleton.GetBone(6)->fTargetBone.CountKeys(), 1);
}

TEST(SkeletonText, DamageAddsNoBones) {
    const std::string text = SkeletonText();
    // A negative count, a count far beyond what the text holds, and an unknown word after a line
    // that starts with #.
    std::vector<std::string> damaged = {"[ bones -1 ]", "[ bones 2000000000 ]", "[ # fine\n bogus ]"};
    // Cuts the text at each length short of the closing bracket. With that bracket in place, only
    // the final line break would be missing.
    for (size_t length = 1; length < text.size() - 2; ++length)
        damaged.push_back(text.substr(0, length));
    for (const std::string& source : damaged) {
        M_Skeleton skeleton;
        TextStream stream(source);
        // ASSERT ends the test at the first text that goes wrong, instead of reporting hundreds of
        // similar cuts.
        ASSERT_FALSE(skeleton.Load(&stream)) << source;
        ASSERT_THAT(stream.ErrorMessage(), HasSubstr(" at line "));
        ASSERT_EQ(skeleton.GetNumBones(), 0);
    }
}

TEST(SkeletonText, DynamicsAreRestoredToTheSameBones) {
    M_Skeleton skeleton;
    AddChain(skeleton, 2);
    M_Bone& bone = *skeleton.GetBone(1);
    bone.fBoneDynamics.value = true;
    bone.fDynVelocity = 2.5f;
    QK_MemStream state;
    // Nothing has been saved yet, so this must leave the velocity at 2.5 for the save that
    // follows.
    skeleton.RestoreDynamics(&state);
    skeleton.SaveDynamics(&state);
    bone.fDynVelocity = 0;
    skeleton.RestoreDynamics(&state);
    EXPECT_EQ(bone.fDynVelocity, 2.5f);

    bone.fDynVelocity = 0;
    skeleton.AddBone(0);
    // The state was saved for two bones and there are now three, so it must not be applied at all.
    skeleton.RestoreDynamics(&state);
    EXPECT_EQ(bone.fDynVelocity, 0);
}

/// Gives every bone the frame as its angle, and keys it as a lock would.
class TurningTimeline : public SkeletonTimeline {
public:
    explicit TurningTimeline(M_Skeleton& skeleton) : fSkeleton(skeleton) {}
    int CurDocFrame() const override { return fFrame; }
    // Layer frames run 10 ahead, which tells them apart from document frames in the exported keys.
    int DocToLayerFrame(int docFrame) const override { return docFrame + 10; }
    int AnimDuration() const override { return 6; }
    void SetDocFrame(int docFrame) override {
        fFrame = docFrame;
        for (auto [id, bone] : fSkeleton.Bones())
            bone.fAngle = docFrame;
        // Changes the skeleton while the export is stepping through time: document frame 2 is
        // layer frame 12. The export has to take this key out again.
        if (docFrame == 2)
            fSkeleton.GetBone(0)->fAnimAngle.AddKey(12);
    }

private:
    M_Skeleton& fSkeleton;
    // Lies outside the 6 frames of animation, so a clock that is not put back after the export is
    // noticed.
    int fFrame = 40;
};

TEST(SkeletonExport, BakesTheAnglesThatLocksTurnAndLeavesTheBonesAsTheyWere) {
    M_Skeleton skeleton;
    AddChain(skeleton, 4);
    skeleton.GetBone(2)->fIKLock.SetValue(4, true);
    const std::string before = SavedText(skeleton);
    TurningTimeline timeline(skeleton);
    QK_Message options;
    SkeletonTimeline::PutInOptions(options, &timeline);

    TextStream stream;
    skeleton.ExportHTML5(&stream, options);
    const std::string text = stream.Contents();
    EXPECT_THAT(text, testing::StartsWith("{\"_qkType_\":\"M_Skeleton\",\\\n\"bindingMode\":1,\\\n\"bones\":[\\\n"
                                          "{\"_qkType_\":\"M_Bone\",\\\n\"parent\":-1,\\\n"));
    EXPECT_THAT(text, testing::EndsWith("}]}\\\n}\\\n]\\\n}"));
    // Document frames 1, 3, 5 and the last one, 6, become layer frames 11, 13, 15 and 16, with the
    // frame as the angle. The leading 0 is the key that AddChain set.
    const std::string baked = "\"when\":[0,11,13,15,16],\\\n\"val\":[0,1,3,5,6]";
    int bakedBones = 0;
    for (size_t at = text.find(baked); at != std::string::npos; at = text.find(baked, at + 1))
        ++bakedBones;
    // Three of the four bones are baked, which matches bone 2 with the lock and its ancestors 1
    // and 0.
    EXPECT_EQ(bakedBones, 3);
    EXPECT_EQ(timeline.CurDocFrame(), 40);
    EXPECT_EQ(SavedText(skeleton), before);
}

}  // namespace
