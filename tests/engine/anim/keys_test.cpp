/*
 * Checks how keys and actions are found, added, moved, deleted and copied, and what is reported
 * for bad IDs. A key is named by its frame or by its ID, its place in frame order, so IDs shift
 * when keys are added or removed before it. Actions are timelines of their own that share the
 * channel's first key. While one is active, edits and reads go to it, and several tests must
 * return to the main timeline before they check it. Results are mostly compared as lists of
 * frames.
 */
#include <gmock/gmock.h>

#include <algorithm>
#include <random>

#include "base/util/scope_guard.h"
#include "engine/anim/anim_color.h"
#include "engine/anim/anim_string.h"
#include "engine/vexo_globals.h"
#include "tests/base/support/captured_reports.h"
#include "tests/engine/anim/channel_fixtures.h"

namespace {

TEST(ChannelKeys, AreFoundByFrame) {
    // The keys are given out of order and are sorted. The channel's own key at 0 stays, so the IDs
    // 0, 1 and 2 stand for the frames 0, 10 and 20.
    const AnimVal channel = Keyed({{20, 2}, {10, 1}});
    const struct {
        int frame, closest, next, previous;
    } cases[] = {{-5, 0, 1, -1}, {0, 0, 1, -1}, {10, 1, 2, 0}, {15, 1, 2, 1}, {20, 2, -1, 1}, {99, 2, -1, 2}};
    // On a key, next and previous mean its neighbours and not the key itself. Frame 15 is equally
    // far from 10 and 20, and the earlier one wins. Before the first key, next is still ID 1 and
    // not 0.
    for (const auto& c : cases) {
        EXPECT_EQ(channel.GetClosestKeyID(c.frame), c.closest) << c.frame;
        EXPECT_EQ(channel.GetNextKeyID(c.frame), c.next) << c.frame;
        EXPECT_EQ(channel.GetPrevKeyID(c.frame), c.previous) << c.frame;
    }
    // The value 1.32 is reached at 13.2, and 13 is the nearest whole frame. In the second search
    // frame 0 would match exactly but is left out, so frame 1 is the answer.
    EXPECT_EQ(channel.ClosestFrameToValue(1.32f, false), 13);
    EXPECT_EQ(channel.ClosestFrameToValue(0, true), 1);
}

TEST(ChannelKeys, NewKeysTakeThePreferredModeAndTheCachedValue) {
    AnimVal before(3);  // Made under other preferences.
    const ScopedValue preferred(VexoGlobals::DefaultInterp, INTERP_STEP);
    AnimVal channel(3);
    // Changed after the first channel was made, so the record for new keys has to follow each
    // preference, and a channel that already exists must keep its own.
    const ScopedValue interval(VexoGlobals::DefaultInterval, 4);
    InterpSetting first;
    AnimVal(3).GetKeyInterpByID(0, first);
    EXPECT_EQ(std::pair(first.interpMode, first.interval), std::pair(int(INTERP_STEP), 4));
    EXPECT_EQ(channel.GetKeyInterpModeByID(0), INTERP_STEP);
    EXPECT_EQ(before.GetKeyInterpModeByID(0), INTERP_SMOOTH);
    channel.SetCurFrame(6);
    channel.value = 9;
    // Frame 4 is not the current one, so its key takes the evaluated 3. Frame 6 is current and
    // takes the 9 that was put in the cache but not stored.
    channel.AddKey(4);
    channel.AddKey(6);
    channel.Reset(8);
    EXPECT_EQ(channel.GetKeyInterpModeByID(2), INTERP_STEP);
    EXPECT_EQ(channel.GetValue(4), 3);
    EXPECT_EQ(channel.GetValue(6), 9);
    // The 9 at frame 6 would run on to here, but Reset puts back the 3 that the channel was made
    // with.
    EXPECT_EQ(channel.GetValue(8), 3);
}

TEST(ChannelKeys, AreClearedAndDeleted) {
    const auto after = [](void (AnimChannel::*operation)(int), int argument) {
        AnimVal channel = Keyed({{-2, 1}, {4, 1}, {8, 1}, {10, 1}, {16, 1}});
        (channel.*operation)(argument);
        return KeyFrames(channel);
    };
    // The key at 0 survives although it lies before 10. ClearAfter keeps the key on its own frame,
    // and keeps the first key even when that lies later.
    EXPECT_EQ(after(&AnimChannel::ClearBefore, 10), (Frames{0, 10, 16}));
    EXPECT_EQ(after(&AnimChannel::ClearBefore, -9), (Frames{-2, 0, 4, 8, 10, 16}));
    EXPECT_EQ(after(&AnimChannel::ClearAfter, 8), (Frames{-2, 0, 4, 8}));
    EXPECT_EQ(after(&AnimChannel::ClearAfter, -9), (Frames{-2}));
    EXPECT_EQ(after(&AnimChannel::Clear, 12), (Frames{12}));
    EXPECT_EQ(after(&AnimChannel::DeleteKey, 8), (Frames{-2, 0, 4, 10, 16}));

    AnimVal channel(7);
    // Deleting by frame leaves a channel's only key alone. Deleting by ID removes it, and the
    // empty channel gives 0 until a new key is set.
    channel.DeleteKey(0);
    EXPECT_EQ(channel.GetValue(0), 7);
    channel.DeleteKeyByID(0);
    EXPECT_EQ(channel.GetValue(0), 0);
    EXPECT_FALSE(channel.HasKey(0));
    channel.SetValue(3, 5);
    EXPECT_EQ(channel.GetValue(0), 5);
}

TEST(ChannelKeys, MovedKeysAreSortedWithTheirValues) {
    AnimVal channel;
    Frames frames;
    for (int frame = 0; frame < 50; ++frame) {
        channel.AddKey(frame);
        frames.push_back(frame);
    }
    std::shuffle(frames.begin(), frames.end(), std::mt19937(5));
    for (int id = 0; id < 50; ++id) {
        // This does not sort, so the ID still names the same key on the next line. Until the keys
        // are made consistent, their frames are out of order and may repeat.
        channel.SetKeyWhenNoRestriction(id, frames[id]);
        channel.SetValueByID(id, frames[id]);
    }
    channel.MakeKeyframesConsistent(false);
    // Frame 4 already has a key, so the move must be refused, and the loop below must still find
    // each key in its place.
    channel.SetKeyWhen(3, 4);
    for (int id = 0; id < 50; ++id) {
        ASSERT_EQ(channel.GetKeyWhen(id), id);
        ASSERT_EQ(channel.GetValueByID(id), id);
    }
}

TEST(ChannelKeys, OfTwoOnOneFrameTheSelectedOrTheLaterStays) {
    // Bit 0 selects the key at 10 and bit 1 the one at 11, which is then moved onto 10.
    for (const int selection : {0b00, 0b01, 0b10, 0b11}) {
        AnimVal channel = Keyed({{10, 1}, {11, 2}, {20, 3}});
        channel.SetKeySelected(10, selection & 1);
        channel.SetKeySelected(11, selection & 2);
        channel.SetKeyWhenNoRestriction(2, 10);
        channel.MakeKeyframesConsistent(true);
        EXPECT_EQ(KeyFrames(channel), (Frames{0, 10, 20}));
        // The earlier key stays only if it alone is selected. The survivor is selected unless
        // neither key was, which the edit of selected keys shows next.
        EXPECT_EQ(channel.GetValue(10), selection == 0b01 ? 1 : 2);
        channel.SetValueForSelectedKeys(8);
        EXPECT_EQ(channel.GetValue(10) == 8, selection != 0);
        EXPECT_EQ(channel.GetValue(20), 3);
    }
}

TEST(ChannelKeys, BadIDsAreReportedAndChangeNothing) {
    const CapturedReports errors(SetScriptErrorHandler);
    AnimString text("a");
    EXPECT_EQ(text.GetValueByID(1), nullptr);
    text.DeleteKeyByID(-1);
    text.SwapKeys(0, 1);
    // Reported twice, as selecting a key reads its record and writes it back, and both steps check
    // the ID.
    text.SetKeySelectedByID(4, true);
    EXPECT_EQ(AnimColor().GetValueByID(5), QK_ColorVector(0, 0, 0, 1));
    EXPECT_STREQ(text.GetValue(0), "a");
    EXPECT_THAT(
        errors.Lines(),
        testing::ElementsAre("AnimString:GetValueByID - out of range", "AnimString:DeleteKeyByID - out of range",
                             "AnimChannel:SwapKeys - out of range", "AnimChannel:GetKeyInterpByID - out of range",
                             "AnimChannel:SetKeyInterpByID - out of range", "AnimColor:GetValueByID - out of range"));
}

TEST(ChannelKeys, BezierHandlesAreLimitedAndBelongToBezierKeys) {
    InterpSetting interp;
    // The setting is not Bezier yet, so the angle is dropped and does not turn up after the mode
    // changes.
    interp.SetBezierOutAngle(0, 1);
    interp.interpMode = INTERP_BEZIER;
    EXPECT_EQ(interp.BezierOutAngle(0), 0);
    // Dimension −1 sets them all, and angles are limited to a quarter turn. Percentages lose their
    // sign and stop at 1, while a dimension of 3 is ignored.
    interp.SetBezierOutAngle(-1, 2);
    interp.SetBezierInPercentage(1, -0.4f);
    interp.SetBezierInPercentage(0, 3);
    interp.SetBezierInAngle(3, 1);
    EXPECT_EQ(interp.BezierOutAngle(2), 1.5707964f);
    EXPECT_EQ(interp.BezierInPercentage(1), 0.4f);
    EXPECT_EQ(interp.BezierInPercentage(0), 1);
    EXPECT_EQ(interp.BezierOutPercentage(0), 0.25f);
    EXPECT_EQ(interp.BezierInAngle(3), 0);
}

TEST(ChannelKeys, BezierHandlesCopyDeeplyAndCompareByValue) {
    InterpSetting bezier;
    bezier.interpMode = INTERP_BEZIER;
    InterpSetting same = bezier;
    same.SetBezierInPercentage(InterpSetting::kAllDimensions, InterpSetting::kDefaultPercentage);
    EXPECT_EQ(same, bezier);  // Handles set to their defaults equal handles never set.

    bezier.SetBezierOutAngle(1, 0.5f);
    InterpSetting copy = bezier;
    // Changed after the copy was made, so shared handles would show up as −0.5 in the copy.
    bezier.SetBezierOutAngle(1, -0.5f);
    EXPECT_EQ(copy.BezierOutAngle(1), 0.5f);
    EXPECT_NE(copy, bezier);
    copy = bezier;
    EXPECT_EQ(copy, bezier);

    // A channel's keys keep their own handles through copies of the channel.
    AnimVal channel(0);
    channel.SetValue(10, 1);
    channel.SetKeyInterp(0, bezier);
    AnimVal duplicate = channel;
    // Overwrites the handles of the first channel only; the duplicate must still have −0.5.
    channel.SetKeyInterp(0, same);
    InterpSetting kept;
    duplicate.GetKeyInterp(0, kept);
    EXPECT_EQ(kept.BezierOutAngle(1), -0.5f);
}

TEST(ChannelKeys, WritingARecordLeavesTheFrameOfItsKey) {
    // A key's frame lies in the room at the end of its record, for the first key, held inline, and for the others.
    InterpSetting full;
    full.SetMode(INTERP_BEZIER, 3, 4);
    full.interval = 2;
    full.hold = 5;
    full.tags = -1;
    full.stagger = true;
    full.SetSelected(true);
    full.SetBezierOutAngle(InterpSetting::kAllDimensions, 0.5f);

    AnimVal channel;
    channel.StartAt(5, 1);
    channel.SetValue(15, 2);
    channel.SetKeyInterpByID(0, full);
    channel.SetKeyInterp(15, full);
    // Copied before key 1 is reset below. The handles released by that write must not be the ones
    // that the copy uses.
    const AnimVal copy = channel;
    channel.SetKeyInterpByID(1, InterpSetting());
    // The cast gives both pointers one type, without which the list could not be deduced.
    for (const AnimVal* keys : {static_cast<const AnimVal*>(&channel), &copy}) {
        EXPECT_EQ(keys->GetKeyWhen(0), 5);
        EXPECT_EQ(keys->GetKeyWhen(1), 15);
        InterpSetting read;
        keys->GetKeyInterpByID(0, read);
        EXPECT_EQ(read, full);
    }
}

TEST(ChannelKeys, OldWidthsConvertBothWays) {
    AnimVal width(-1);
    AddAction(width, "Thick", {{5, 3}});
    // An old −1 becomes 1, while 3 is divided by the argument: 3 / 2 = 1.5. On the way back, 1
    // turns into −1 again and not into 1 · 2. The cached value has to follow without a change of
    // frame.
    width.ConvertOldWidthToNew(2);
    EXPECT_EQ(width.value, 1);
    EXPECT_EQ(static_cast<AnimVal*>(width.Pose(0))->GetValue(5), 1.5f);
    width.ConvertNewWidthToOld(2);
    EXPECT_EQ(width.value, -1);
    EXPECT_EQ(static_cast<AnimVal*>(width.Pose(0))->GetValue(5), 3);
}

TEST(ChannelActions, TheActiveActionTakesEditsButSharesTheFirstKey) {
    AnimVal channel = Keyed({{0, 4}, {10, 6}});
    AddAction(channel, "Other", {{3, 1}});
    // A name that is not known yet makes a new action. It has only the shared first key, so frame
    // 10 gives 4 and not 6.
    channel.SetActivePose("Smile");
    EXPECT_STREQ(channel.ActivePose(), "Smile");
    EXPECT_EQ(channel.GetValue(10), 4);
    channel.SetValue(5, 2);
    channel.SetValue(0, 7);
    // With a step, frame 2 shows the first key's value in each timeline, whatever key comes next.
    channel.SetKeyInterp(0, INTERP_STEP, 0, 0);
    channel.SetCurFrame(5);
    EXPECT_EQ(channel.value, 2);
    EXPECT_EQ(KeyFrames(channel), (Frames{0, 5}));

    for (const char* timeline : {"Other", ""}) {
        channel.SetActivePose(timeline);
        EXPECT_EQ(channel.GetValue(2), 7) << timeline;
    }
    EXPECT_EQ(KeyFrames(channel), (Frames{0, 10}));
    EXPECT_EQ(channel.ActivePose(), nullptr);
}

TEST(ChannelActions, AChannelMadeLaterGivesItsActionsItsRestValue) {
    AnimVal channel;
    channel.StartAt(12, 5);
    channel.SetActivePose("Smile");
    EXPECT_EQ(channel.value, 5);
}

TEST(ChannelActions, DeletingOneRepairsReferencesAndKeepsTheActiveOne) {
    AnimVal channel = Keyed({{10, 0}, {20, 0}});
    for (const char* name : {"A", "B", "C"})
        AddAction(channel, name, {{2, 1}});
    channel.SetKeyInterp(10, INTERP_POSE, 1, -1);
    channel.SetKeyInterp(20, INTERP_POSE, 2, -1);
    channel.SetActivePose("C");
    // B has index 1 and C index 2. Once B is gone, C moves to index 1, and the key at 20 must
    // follow it. The key at 10 played B and becomes smooth.
    channel.RenamePose("B", "Gone");
    channel.DeletePose("Gone");
    EXPECT_STREQ(channel.ActivePose(), "C");

    // The keys at 10 and 20 are in the main timeline, so it has to be active before they are read.
    channel.SetActivePose(nullptr);
    InterpSetting interp;
    channel.GetKeyInterp(20, interp);
    EXPECT_EQ(interp.PoseIndex(), 1);
    EXPECT_EQ(channel.GetKeyInterpMode(10), INTERP_SMOOTH);
    channel.DeleteAllPoses();
    EXPECT_EQ(channel.GetKeyInterpMode(20), INTERP_SMOOTH);
}

TEST(ChannelActions, AreInsertedByReferenceOrAsACopy) {
    AnimVal original = Keyed({{35, 9}, {60, 0}});
    AddAction(original, "Hop", {{1, 2}, {12, 6}});
    AddAction(original, "Empty", {});

    AnimVal copied = original;
    copied.InsertPose("Empty", 5);
    copied.InsertPose("Missing", 5);
    copied.InsertPose("Hop", 30);
    // Hop's frame 1 lands on 30 and its frame 12 on 41. The key at 35 lies between them and is
    // replaced, and the one at 29 keeps what came before from blending into the action.
    EXPECT_EQ(KeyFrames(copied), (Frames{0, 29, 30, 41, 60}));
    EXPECT_EQ(copied.GetValue(41), 6);
    EXPECT_EQ(copied.GetKeyInterpMode(30), INTERP_LINEAR);

    AnimVal referred = original;
    referred.InsertPoseByReference("Hop", 40);
    referred.InsertPoseByReference("Hop", 30);
    // A reference adds a key at its start, one just before it and, where there is room, one at its
    // end: 40 + 12 − 1 = 51. The Hop at 30 would end at 41, after the next one has begun, and gets
    // no end key.
    EXPECT_EQ(KeyFrames(referred), (Frames{0, 29, 30, 35, 39, 40, 51, 60}));
    EXPECT_EQ(referred.GetValue(51), 6);

    // A null name inserts the main timeline into itself: 35 lands on 134 and 60 on 159.
    original.InsertPose(nullptr, 100);
    EXPECT_EQ(KeyFrames(original), (Frames{0, 35, 60, 99, 134, 159}));
    original.SetActivePose("Empty");
    original.InsertPose("Hop", 3);
    EXPECT_EQ(KeyFrames(original), (Frames{0, 2, 3, 14}));
}

TEST(ChannelActions, AreAddedByWeightToTheTimelineAsItWas) {
    AnimVal channel(10);
    AddAction(channel, "Hop", {{1, 2}, {6, 4}, {12, 6}});
    // The main timeline has only its first key, so there is nothing to add, and the weight
    // returned is 0.
    EXPECT_EQ(channel.AddPose("", 5, 0.5f), 0);
    EXPECT_EQ(channel.AddPose("Hop", 30, 0.5f), 0.5f);
    // The action is added to the value already there: 10 + 0.5 · 2 = 11, and 13 at its last key.
    EXPECT_EQ(channel.GetValue(30), 11);
    EXPECT_EQ(channel.GetValue(35), 12);
    EXPECT_EQ(channel.GetValue(41), 13);
    EXPECT_EQ(channel.AddPose("", 50, 0.25f), 0.25f);
    // Here the channel is added to itself: 13 at frame 50 plus 0.25 of the 10 at frame 1. Reading
    // keys already changed by the sum would give another result.
    EXPECT_EQ(channel.GetValue(50), 15.5f);

    AnimColor color(QK_ColorVector(0, 0, 0, 0.25f));
    color.SetActivePose("Glow");
    color.SetValue(1, QK_ColorVector(1, 0, 0, 1));
    color.SetActivePose(nullptr);
    color.AddPose("Glow", 4, 0.5f);
    EXPECT_EQ(color.GetValue(4), QK_ColorVector(0.5f, 0, 0, 0.75f));

    AnimString text;
    text.SetActivePose("Say");
    text.SetValue(1, "hi");
    text.SetActivePose(nullptr);
    // A weight this small counts as none. A text cannot be scaled, so half a weight takes it
    // whole.
    EXPECT_EQ(text.AddPose("Say", 4, 1e-7f), 0);
    EXPECT_EQ(text.AddPose("Say", 4, 0.5f), 0.5f);
    EXPECT_STREQ(text.GetValue(4), "hi");
}

TEST(ChannelActions, CopiesShareNothing) {
    AnimVal original = Keyed({{5, 1}});
    original.SetActivePose("Hop");
    original.SetValue(3, 2);
    AnimVal copy;
    copy = original;
    original.SetValue(3, 9);
    EXPECT_EQ(copy.GetValue(3), 2);
    // The source is owned by the target, so the assignment must have copied it before the old
    // actions are destroyed.
    copy = *static_cast<AnimVal*>(copy.Pose(0));
    EXPECT_EQ(KeyFrames(copy), (Frames{0, 3}));
}

}  // namespace
