/*
 * Feeds hand-made finger frames to the shared multitouch object and checks three results: the
 * messages that reach the application, the touches a display claims, and the hold gesture. The
 * fixture attaches a pad of known place and size, for which Send makes frames. Delivered also lets
 * the application settle, so that a test can hand the newest message to a recognizer.
 */
#include "gui/window/qk_gesture_recognizer.h"
#include "gui/window/qk_multitouch.h"
#include "tests/gui/support/fake_clock.h"
#include "tests/gui/support/gui_test.h"

using enum TouchFinger::State;

namespace {

constexpr int kPad = 7;

class Touch : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        QK_App::gInputDeviceWnd = new QK_Wnd("Touch", {0, 0, 99, 99}, false);
        QK_App::InitMultiTouch();
        QK_Multitouch::Shared()->DeviceAttached({.id = kPad, .x = 10, .y = 10, .width = 200, .height = 100});
    }

    void TearDown() override {
        QK_App::ShutdownMultiTouch();
        GuiTest::TearDown();
    }

    static void Send(int fingers, TouchFinger::State state, float x = 110) {
        // Finger 99 leads the frame but is not confident, so it must not count: one real finger
        // still gives a FingerCount of 1.
        std::vector<TouchFinger> frame = {{.id = 99, .state = state, .confident = false}};
        for (int id = 0; id < fingers; ++id)
            frame.push_back({.id = id, .state = state, .x = x, .y = 35});
        QK_Multitouch::Shared()->Touched(kPad, frame);
    }

    const QK_Message& Delivered(int fingers, TouchFinger::State state) {
        Send(fingers, state);
        Settle();
        return App().fMessages.back();
    }

    FakeClock clock;
};

}  // namespace

TEST_F(Touch, FramesBecomeMessagesAndStaleMovesAreDropped) {
    Send(1, kDown);
    // Nothing settles between these frames, so the release overtakes the moves and they leave no
    // message.
    for (const float x : {20, 30, 40})
        Send(1, kHeld, x);
    Send(1, kUp);
    clock.Advance(0.3);
    Send(11, kHeld);  // Never seen to go down.
    ASSERT_TRUE(WaitFor([this] { return App().fMessages.size() == 3; }));

    const auto& messages = App().fMessages;
    // Positions are fractions of the pad: (110 - 10) / 200 = 0.5 across and (35 - 10) / 100 = 0.25
    // down.
    EXPECT_FLOAT_EQ(messages[0].GetFloat("X_0"), 0.5f);
    EXPECT_FLOAT_EQ(messages[0].GetFloat("Y_0"), 0.25f);
    // Of the eleven held fingers ten are reported, and as down, since no earlier frame had them.
    const int expected[][4] = {
        {1, kDown, kTouchBegan, false}, {1, kUp, kTouchEnded, false}, {10, kDown, kTouchBegan, true}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_THAT(expected[i],
                    testing::ElementsAre(messages[i].GetInt("FingerCount"), messages[i].GetInt("TouchState_0"),
                                         messages[i].GetInt("MultitouchState"), messages[i].GetBool("DoubleTouch")));
    }
}

TEST_F(Touch, AScreenGivesOnlyTheTouchesInTheHitRect) {
    QK_Multitouch& touch = *QK_Multitouch::Shared();
    touch.DeviceAttached({.id = 1, .isDisplay = true});
    const auto wants = [&](float x) {
        return touch.WantsTouch(1, {.x = x, .y = 5}, *QK_App::gInputDeviceWnd->PlatformWindow());
    };
    QK_App::UpdateTouchHitRects({0, 0, 49, 49}, false);
    EXPECT_TRUE(wants(20));
    EXPECT_FALSE(wants(60));
    // The same rectangle with true takes the area back.
    QK_App::UpdateTouchHitRects({0, 0, 49, 49}, true);
    EXPECT_FALSE(wants(20));
}

TEST_F(Touch, FiveFingersHeldAWhileAreAGesture) {
    const struct {
        int fingers;
        double seconds;
        bool recognized;
    } cases[] = {{5, 0.5, false}, {5, 2, true}, {6, 2, false}, {4, 2, false}, {5, 5, false}, {5, 3, true}};
    // One recognizer serves all cases, so a hold that fails must not spoil the next.
    QK_FiveFingerHoldGestureRecognizer gesture;
    for (const auto& each : cases) {
        EXPECT_FALSE(gesture.HandleTouches(&Delivered(each.fingers, kDown)));
        clock.Advance(each.seconds);
        EXPECT_EQ(gesture.HandleTouches(&Delivered(each.fingers, kUp)), each.recognized)
            << each.fingers << " " << each.seconds;
    }
}
