/*
 * Checks the values that channels give between, before and after their keys, with expected numbers
 * worked out by hand. The tests build a channel, set a key's record and compare GetValue at chosen
 * frames, mostly through ExpectValues. They cover the formula of each mode, holds and intervals,
 * cycles, Bezier handles, noise and keys that play an action. Others compare the value cached by
 * SetCurFrame with the evaluator's, and drive frames and settings to the ends of the int range.
 * Reads go through const channels where two threads share one.
 */
#include <gtest/gtest.h>

#include <climits>
#include <thread>
#include <typeinfo>

#include "base/math/qk_math.h"
#include "engine/anim/anim_bool.h"
#include "engine/anim/anim_color.h"
#include "engine/anim/anim_string.h"
#include "engine/anim/anim_vec2.h"
#include "engine/anim/anim_vec3.h"
#include "tests/engine/anim/channel_fixtures.h"
#include "tests/engine/support/text_stream.h"

namespace {

void ExpectValues(const AnimVal& channel, KeyList expected, float tolerance = 1e-4f) {
    for (const auto& [frame, value] : expected)
        EXPECT_NEAR(channel.GetValue(frame), value, tolerance) << "frame " << frame;
}

TEST(ChannelEvaluation, EachModeFollowsItsFormula) {
    // From (0, 0) to (10, 10). At frame 2 the smooth step is 0.104, and applied twice 0.030198.
    const struct {
        // Modes that cannot be carried out fall back to linear: both the unknown mode 99 and a
        // reference to action 3, which does not exist, give 2 at frame 2.
        int mode;
        float val1, val2;
        int frame;
        // For the bounces, 5.2 is 10 · (1 − 0.5 · 4 · 0.4 · 0.6), and 7.6 is the same with a
        // height of 0.25, half that of the first arc. The last elastic case mirrors the one before
        // it: 10 − 10.18817 = −0.18817, at frame 6 instead of 4.
        float expected;
    } cases[] = {
        {INTERP_LINEAR, 0, 0, 2, 2},
        {99, 0, 0, 2, 2},
        {INTERP_POSE, 3, -1, 2, 2},  // There is no such action.
        {INTERP_SMOOTH, 0, 0, 2, 1.04f},
        {INTERP_NOISY, 0, 1, 2, 1.04f},
        {INTERP_EASE, 0, 0, 2, 0.30198f},
        {INTERP_STEP, 0, 0, 9, 0},
        {INTERP_EASE_IN, 0, 0, 2, 0.37874f},
        {INTERP_EASE_OUT, 0, 0, 2, 0.96325f},
        {INTERP_BOUNCE, 4, 0.5f, 2, 6.4f},           // The fall: (0.2 / 0.25)².
        {INTERP_BOUNCE, 4, 0.5f, 4, 5.2f},           // 0.4 into the first arc.
        {INTERP_BOUNCE, 4, 0.5f, 7, 7.6f},           // 0.4 into the second.
        {INTERP_BOUNCE, 0.1f, 0, 2, 4.8f},           // Three bounces: 0.04 · 12.
        {INTERP_ELASTIC, 0.1f, 0.5f, 2, 12.77883f},  // 1 − 1.85⁻² cos 0.9π.
        {INTERP_ELASTIC, 2, 0.1f, 4, 10.18817f},     // 1 + 2.7⁻⁴.
        {INTERP_ELASTIC, 10002, 0.1f, 6, -0.18817f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        AnimVal channel = Keyed({{0, 0}, {10, 10}});
        channel.SetKeyInterp(0, c.mode, c.val1, c.val2);
        // Whatever the mode, the channel must keep the first value before its first key, hit both
        // keys exactly and keep the last value after them.
        ExpectValues(channel, {{-3, 0}, {0, 0}, {c.frame, c.expected}, {10, 10}, {15, 10}});
    }
}

TEST(ChannelEvaluation, SmoothCurvesTakeTheirSlopesFromTheNeighbours) {
    // Control values 10 + 20/20 · 10/3 and 20 − 30/20 · 10/3.
    AnimVal channel = Keyed({{0, 0}, {10, 10}, {20, 20}, {30, 40}}, INTERP_SMOOTH);
    // Frame 15 is the middle of the segment, where the curve is (10 + 3 · 13.3333 + 3 · 15 + 20) /
    // 8 = 14.375.
    ExpectValues(channel, {{15, 14.375f}});
    // The hold shifts the previous key too: the control values are 10 + 20/18 · 8/3 and 20 − 30/18 · 8/3.
    EditInterp(channel, 10, [](InterpSetting& interp) { interp.hold = 2; });
    // With the hold, the curve runs from 12 to 20, so its middle is frame 16: (10 + 3 · 12.96296 +
    // 3 · 15.55556 + 20) / 8 = 14.44444.
    ExpectValues(channel, {{12, 10}, {16, 14.44444f}});
}

TEST(ChannelEvaluation, HoldsStepsAndStagger) {
    // Gives a ramp from (0, 0) to (12, 12), so without a hold or steps the value equals the frame.
    const auto timed = [](int hold, int interval, bool stagger) {
        AnimVal channel = Keyed({{0, 0}, {12, 12}});
        EditInterp(channel, 0, [&](InterpSetting& interp) {
            interp.hold = hold;
            interp.interval = interval;
            interp.stagger = stagger;
        });
        return channel;
    };
    // The ramp is squeezed into what the hold leaves: at 8 it is (8 − 4) / (12 − 4) = 0.5 of the
    // way, which gives 6.
    ExpectValues(timed(4, 1, false), {{1, 0}, {4, 0}, {8, 6}});
    // A hold longer than the segment keeps the first value up to the next key but does not delay
    // that key.
    ExpectValues(timed(20, 1, false), {{11, 0}, {12, 12}});
    ExpectValues(timed(0, 3, false), {{2, 0}, {3, 3}, {5, 3}, {11, 9}});
    // Steps are counted from the end of the hold, not from the key. The first one comes at 4 + 3 =
    // 7 and gives 3 / 8 · 12 = 4.5.
    ExpectValues(timed(4, 3, false), {{6, 0}, {7, 4.5f}});
    // Stagger swaps neighbouring steps, 2 with 4 and 6 with 8. The step at 10 stays, as its
    // partner would be the next key at 12.
    ExpectValues(timed(0, 2, true), {{1, 1}, {2, 4}, {4, 2}, {6, 8}, {8, 6}, {10, 10}});
    // An interval of 0 works as 1, so the neighbours 3 and 4 are swapped.
    ExpectValues(timed(0, 0, true), {{3, 4}, {4, 3}});
}

TEST(ChannelEvaluation, CyclesRepeatAnEarlierStretch) {
    AnimVal channel = Keyed({{0, 0}, {20, 20}});
    // The last argument is the frame to go back to. The stretch includes both of its ends, 10 to
    // 20, so it repeats after 11 frames: 21 and 32 both show frame 10.
    channel.SetKeyInterp(20, INTERP_CYCLE, 0, 10);
    ExpectValues(channel, {{21, 10}, {30, 19}, {31, 20}, {32, 10}});
    // With −1 as the last argument, the one before it counts frames back from the key: 20 − 5 =
    // 15, repeated after 6 frames.
    channel.SetKeyInterp(20, INTERP_CYCLE, 5, -1);
    ExpectValues(channel, {{21, 15}, {26, 20}, {27, 15}});

    // With a later key the cycle runs only up to it. The hold of 3 delays the first return from 21
    // to 24, so frame 25 shows frame 16.
    channel.SetValue(40, -1);
    EditInterp(channel, 20, [](InterpSetting& interp) { interp.hold = 3; });
    ExpectValues(channel, {{23, 20}, {24, 15}, {40, -1}});
    EXPECT_EQ(channel.VirtualTime(25, 20, 15), 16);
    // A start that lies after the key leaves nothing to repeat, and the key's value stays.
    channel.SetKeyInterp(20, INTERP_CYCLE, 0, 30);
    ExpectValues(channel, {{35, 20}});
}

TEST(ChannelEvaluation, BezierHandlesShapeEachDimension) {
    AnimVec2 channel;
    channel.SetValue(30, {30, 60});
    channel.SetKeyInterp(0, INTERP_LINEAR, 0, 0);
    channel.SetKeyInterp(0, INTERP_BEZIER, 0, 0);
    // The handles still describe the straight line here: frame 10 is a third of the way to (30,
    // 60).
    EXPECT_NEAR(channel.GetValue(10).x, 10, 0.05f);
    EXPECT_NEAR(channel.GetValue(10).y, 20, 0.1f);

    // Flattens both ends of the second dimension alone. At 6 / 30 = 0.2 it follows the smooth step
    // of 0.104, while the first dimension stays linear.
    EditInterp(channel, 0, [](InterpSetting& interp) {
        interp.SetBezierOutAngle(1, 0);
        interp.SetBezierInAngle(1, 0);
    });
    EXPECT_NEAR(channel.GetValue(6).x, 6, 0.05f);
    EXPECT_NEAR(channel.GetValue(6).y, 60 * 0.104f, 0.2f);  // The search along the curve is coarse.
}

TEST(ChannelEvaluation, NoiseIsSampledAtEachTypesOwnSeeds) {
    const auto noisy = [](auto channel) {
        channel.SetKeyInterp(0, INTERP_NOISY, 0.5f, 0.7f);
        return channel;
    };
    // The noise is sampled at the frame, the plain value and a seed, and is added to that value.
    // The seeds differ between dimensions, so that equal components do not move together. A
    // colour's alpha gets no noise.
    const auto noise = [](float value, float seed) { return value + QK_Math::Noise({7, value, seed}, 0.5f, 0.7f); };
    EXPECT_EQ(noisy(AnimVal(2)).GetValue(7), noise(2, (5 * 2 + 1) / 2.0f));
    EXPECT_EQ(noisy(AnimVec2({1, 2})).GetValue(7), QK_Vector2(noise(1, 6.3456f), noise(2, -3.2345f)));
    EXPECT_EQ(noisy(AnimVec3({1, 2, 3})).GetValue(7), QK_Vector3(noise(1, 0), noise(2, 6.3456f), noise(3, -3.2345f)));
    EXPECT_EQ(noisy(AnimColor(QK_ColorVector(1, 0, 1, 0.5f))).GetValue(7),
              QK_ColorVector(noise(1, 0), noise(0, 6.3456f), noise(1, -3.2345f), 0.5f));

    AnimVal between = noisy(Keyed({{0, 0}, {14, 8}}));
    // Half way the plain value is 4, and the seed is built from it and from the next key's 8: 42 /
    // 4 = 10.5. The blend is computed, so this needs a tolerance where the single keys above
    // compare exactly.
    EXPECT_NEAR(between.GetValue(7), noise(4, (5 * 8 + 2) / 4.0f), 1e-4f);
}

AnimVal PlayingAnAction() {
    AnimVal channel = Keyed({{0, 1}, {10, 50}, {25, 200}});
    AddAction(channel, "Wave", {{2, 100}, {6, 140}});
    channel.SetKeyInterp(0, INTERP_LINEAR, 0, 0);
    channel.SetKeyInterp(10, INTERP_POSE, 0, -1);
    return channel;
}

TEST(ChannelEvaluation, ActionsStartFromTheirKeyAndRunOnToTheNext) {
    // A key at 10 shows the action's frame 1 at 10 itself, so 13 shows frame 4, half way from 100
    // to 140. The segment before it aims at 75, which gives 1 + 74 / 2 = 38 at frame 5. After the
    // action's last key, at 15, the value runs on to 200, with 170 half way.
    AnimVal channel = PlayingAnAction();
    // The action's frame 1 lies half way from the key's 50 to 100, and the segment before it leads there.
    ExpectValues(channel, {{5, 38}, {10, 75}, {11, 100}, {13, 120}, {15, 140}, {20, 170}, {25, 200}});
    // With no later key, the action's last value stays, and the channel ends where the action
    // does: 10 + 6 − 1 = 15.
    channel.DeleteKey(25);
    ExpectValues(channel, {{13, 120}, {99, 140}});
    EXPECT_EQ(channel.Duration(), 15);
}

TEST(ChannelEvaluation, ReadingChangesNothingAndIsSafeFromSeveralThreads) {
    AnimVal channel = PlayingAnAction();
    const std::string before = SavedText(channel, Medium::Memory);
    const auto read = [&constant = std::as_const(channel)] {
        for (int round = 0; round < 500; ++round)
            ExpectValues(constant, {{10, 75}, {20, 170}});
    };
    {
        const std::jthread first(read);
        const std::jthread second(read);
    }
    // The threads are joined at the end of the block above, so the text is taken when no one else
    // reads.
    EXPECT_EQ(SavedText(channel, Medium::Memory), before);
}

TEST(ChannelEvaluation, ExtremeSettingsAndDisorderedKeysAreSurvived) {
    for (int mode = INTERP_LINEAR; mode <= INTERP_ELASTIC; ++mode) {
        for (const int extreme : {INT_MIN, INT_MAX}) {
            AnimVal channel = Keyed({{INT_MIN, 1}, {5, 2}, {9, 4}, {INT_MAX, 3}});
            // Its only own key is at the largest frame, so a frame sum made with it in plain int
            // would overflow.
            AddAction(channel, "Far", {{INT_MAX, 1}});
            for (const int frame : KeyFrames(channel)) {
                EditInterp(channel, frame, [&](InterpSetting& interp) {
                    // The product is about ±1.9e10, beyond the range of int, so these settings
                    // cannot simply be cast to a frame. The action index stays 0 so that the pose
                    // mode really plays Far.
                    interp.SetMode(mode, mode == INTERP_POSE ? 0 : extreme * 9.0f, extreme * 9.0f);
                    interp.hold = frame == 5 ? extreme : 0;
                    interp.interval = extreme;
                    interp.stagger = true;
                });
            }
            // IDs 2 and 3 are the keys at 5 and 9, as the key at 0 is still there as ID 1. Most of
            // what follows only has to return.
            channel.SwapKeys(2, 3);
            for (const int frame : {INT_MIN + 1, -1, 3, 7, 10, INT_MAX - 1})
                channel.SetCurFrame(frame);
            EXPECT_EQ(channel.GetValue(INT_MIN), 1);
        }
    }
}

/// Sets the frames of a one-key channel in every mode, with and without an action that its key may play.
template <class Channel, class Value>
void ExpectOneKeyFramesAsEvaluated(Value first, Value inAction) {
    for (int mode = INTERP_LINEAR; mode <= INTERP_ELASTIC; ++mode) {
        for (const bool withAction : {false, true}) {
            Channel channel(first);
            if (withAction) {
                channel.SetActivePose("Wave");
                channel.SetValue(4, inAction);
                channel.SetActivePose(nullptr);
            }
            // In the pose mode, the 0 refers to Wave if it was added and to nothing otherwise.
            channel.SetKeyInterp(0, mode, 0, 3);
            for (const int frame : {-4, 0, 2, 7, 40}) {
                channel.value = inAction;  // Setting the frame drops a change that was not stored.
                channel.SetCurFrame(frame);
                const auto expected = channel.GetValue(frame);
                // The cached type can be coarser than the evaluated one, as the 8-bit colour is,
                // so the expected value is converted before the comparison.
                EXPECT_TRUE(channel.value == decltype(channel.value)(expected))
                    << typeid(Channel).name() << " mode " << mode << " action " << withAction << " frame " << frame;
            }
        }
    }
}

TEST(ChannelEvaluation, OneKeySetsTheSameFrameValuesAsTheEvaluator) {
    ExpectOneKeyFramesAsEvaluated<AnimVal>(3.0f, 9.0f);
    ExpectOneKeyFramesAsEvaluated<AnimBool>(true, false);
    ExpectOneKeyFramesAsEvaluated<AnimString>(QK_String("one"), QK_String("two"));
    ExpectOneKeyFramesAsEvaluated<AnimVec2>(QK_Vector2(1, 2), QK_Vector2(5, -5));
    ExpectOneKeyFramesAsEvaluated<AnimVec3>(QK_Vector3(1, 2, 3), QK_Vector3(5, -5, 0));
    ExpectOneKeyFramesAsEvaluated<AnimColor>(QK_ColorVector(0.2f, 0.4f, 0.6f, 1), QK_ColorVector(1, 1, 1, 1));
}

TEST(ChannelEvaluation, ColorsCacheEightBitsAndBlendAlpha) {
    AnimColor color;
    EXPECT_EQ(color.GetValue(9), QK_ColorVector(0, 0, 0, 1));
    color.SetValue(0, QK_ColorVector(1.2f, -0.1f, 0.3f, 1));
    color.SetValue(10, QK_ColorVector(1.2f, -0.1f, 0.3f, 0));
    color.SetCurFrame(5);
    // The cache clamps and rounds: 1.2 gives 255, −0.1 gives 0, 0.3 · 255 = 76.5 gives 77, and the
    // blended alpha of 0.5 gives 128. The keys themselves keep 1.2.
    EXPECT_EQ(color.value, (rgb_color{255, 0, 77, 128}));
    EXPECT_FLOAT_EQ(color.GetValue(5).r, 1.2f);
    // Stores the cached colour as a key at frame 5, so its blue is now 77 / 255 and no longer
    // exactly 0.3.
    color.StoreValue();
    EXPECT_FLOAT_EQ(color.GetValue(5).b, 77 / 255.0f);
}

TEST(ChannelEvaluation, SwitchesAndTextsStepButStillCycleAndPlayActions) {
    AnimBool on;
    on.SetValue(5, true);
    on.SetValue(10, false);
    // Goes back to frame 0 and repeats after 11 frames, so 11 shows frame 0 and 16 shows frame 5.
    on.SetKeyInterp(10, INTERP_CYCLE, 0, 0);
    for (const auto& [frame, expected] : {std::pair{4, false}, {5, true}, {9, true}, {11, false}, {16, true}})
        EXPECT_EQ(on.GetValue(frame), expected) << frame;

    AnimString text("rest");
    text.SetActivePose("Talk");
    text.SetValue(3, "ah");
    text.SetValue(7, "oh");
    text.SetActivePose("");
    text.SetValue(20, "start");
    text.InsertPoseByReference("Talk", 20);
    // Frame 21 is the action's frame 2, before its first own text at 3, so the key's text still
    // shows.
    EXPECT_STREQ(text.GetValue(21), "start");
    EXPECT_STREQ(text.GetValue(22), "ah");
    EXPECT_STREQ(text.GetValue(40), "oh");

    QK_String current, next;
    float fraction;
    // Frame 23 is the action's frame 4, a quarter of the way from 3 to 7.
    text.GetInterp(23, current, next, fraction);
    EXPECT_EQ(current + next, "ahoh");
    EXPECT_EQ(fraction, 0.25f);
}

TEST(ChannelEvaluation, TextsGiveTheFractionOfACrossFade) {
    const struct {
        int mode, hold, interval, frame;
        const char* texts;
        float fraction;
    } cases[] = {
        {INTERP_LINEAR, 0, 1, 4, "ab", 0.4f},  {INTERP_STEP, 0, 1, 4, "ab", 0},
        {INTERP_LINEAR, 5, 1, 4, "ab", 0},     {INTERP_LINEAR, 5, 1, 8, "ab", 0.6f},
        {INTERP_LINEAR, 0, 3, 8, "ab", 0.6f},  {INTERP_LINEAR, 10, 20, 4, "ab", 0},
        {INTERP_LINEAR, 15, 1, 4, "ab", 0},    {INTERP_LINEAR, 0, 1, 10, "bb", 0},
        {INTERP_LINEAR, 0, 1, 13, "ab", 0.2f},
    };
    for (const auto& c : cases) {
        AnimString text("a");
        text.SetValue(10, "b");
        // Frame 13 in the last case is two frames after the return to 0 at 11, hence "ab" at 0.2.
        // On the key itself both texts are "b".
        text.SetKeyInterp(10, INTERP_CYCLE, 0, 0);
        EditInterp(text, 0, [&](InterpSetting& interp) {
            interp.interpMode = c.mode;
            interp.hold = c.hold;
            interp.interval = c.interval;
        });
        QK_String current, next;
        float fraction;
        text.GetInterp(c.frame, current, next, fraction);
        EXPECT_STREQ(current + next, c.texts) << &c - cases;
        EXPECT_FLOAT_EQ(fraction, c.fraction) << &c - cases;
    }
}

}  // namespace
