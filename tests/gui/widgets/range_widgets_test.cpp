/*
 * Checks the widgets that hold a number within a range: slider, scroll bar, stepper, angle knob
 * and angle field. Tests place a widget with ShowColumn(), press or drag at computed pixels, and
 * compare both the value and the kChanged messages sent. DirectedWidgetTest runs its tests for
 * both directions, with Along() hiding which axis is meant. Repeating steps depend on fClock, so a
 * held button acts again when a test advances it.
 */
#include <climits>
#include <cmath>

#include "base/math/numeric.h"
#include "gui/widgets/qk_angle_knob.h"
#include "gui/widgets/qk_angle_widget.h"
#include "gui/widgets/qk_scroll_bar.h"
#include "gui/widgets/qk_slider.h"
#include "gui/widgets/qk_stepper.h"
#include "gui/widgets/qk_text_control.h"
#include "tests/gui/support/real_input.h"
#include "tests/gui/support/widget_test.h"

using testing::ElementsAre;
using testing::IsEmpty;
using testing::SizeIs;

namespace {

constexpr int kChanged = 7;

using RangeWidgetTest = WidgetTest;

/// Each of these runs for a horizontal widget and for a vertical one.
class DirectedWidgetTest : public WidgetTest, public testing::WithParamInterface<bool> {
protected:
    // The parameter is true for a vertical widget. The distance runs along its length, and the
    // other coordinate is the middle across it.
    Spot Along(QK_View* view, int distance) const {
        return {view, GetParam() ? QK_Point(view->Width() / 2, distance) : QK_Point(distance, view->Height() / 2)};
    }
};

INSTANTIATE_TEST_SUITE_P(Direction, DirectedWidgetTest, testing::Bool());

TEST_P(DirectedWidgetTest, ASliderFollowsTheDragAndSnapsOnRelease) {
    // The track is inset by half the widget's height at both ends. The 101 pixels between serve
    // the values 0 to 100, one pixel each, so inset + 43 reads 43.
    const int inset = QK_Slider::WidgetHeight() / 2;
    auto* slider = new QK_Slider(101 + 2 * inset, GetParam(), true, kChanged);
    slider->SetRange(0, 100);
    slider->SetNumTicks(4);
    slider->SetSnapToTicks(true);
    ShowColumn({slider});
    PressMouse(Along(slider, inset + 10));
    MoveMouse(Along(slider, inset + 43));
    EXPECT_EQ(slider->Value(), 43);
    ReleaseMouse(Along(slider, inset + 43));
    // Four ticks over 100 are 25 apart, and 43 is nearer to 50 than to 25. Snapping waits for the
    // release, which sends the third message after those of the press and the move.
    EXPECT_EQ(slider->Value(), 50);
    EXPECT_TRUE(slider->HasValueChanged());
    EXPECT_THAT(TakeCodes(), SizeIs(3));

    slider->SetConstantMessages(false);
    Drag(Along(slider, inset), Along(slider, 190));
    EXPECT_EQ(slider->Value(), 100);
    EXPECT_THAT(TakeCodes(), ElementsAre(kChanged));
    slider->Enable(false);
    Click(Along(slider, inset));
    EXPECT_THAT(TakeCodes(), IsEmpty());
}

TEST_F(RangeWidgetTest, SnappingCountsFromZeroStaysInRangeAndSurvivesOddTicks) {
    auto* slider = new QK_Slider(100, false, true, 0);
    ShowColumn({slider});
    slider->SetSnapToTicks(true);
    // Two ticks over 5..25 are 10 apart, and multiples count from zero, not from 5: 12 becomes 10.
    // In 3..23 the nearest multiple to 3 is 0, so the range brings it back to 3. For 0..29 with 7
    // ticks, a step cut to a whole 4 would give 28. Zero or negative ticks mean no snapping, and
    // the last range has a span that overflows an int.
    const struct {
        int min, max, ticks, value, snapped;
    } cases[] = {{5, 25, 2, 12, 10}, {5, 25, 2, 25, 25}, {3, 23, 2, 3, 3},   {-8, 8, 4, -5, -4},
                 {0, 10, -3, 7, 7},  {4, 4, 0, 9, 4},    {0, 29, 7, 29, 29}, {INT_MIN, INT_MAX, 0, 12, 12}};
    for (const auto& each : cases) {
        // The value goes last, so that it meets this case's range and ticks and not those of the
        // case before.
        slider->SetRange(each.min, each.max);
        slider->SetNumTicks(each.ticks);
        slider->SetValue(each.value);
        EXPECT_EQ(slider->Value(), each.snapped) << each.min << ".." << each.max;
    }
}

TEST_F(RangeWidgetTest, ARealDragKeepsTheThumbOutsideTheSliderAndOptionGivesTheDefault) {
    auto* slider = new QK_Slider(100, false, false, kChanged);
    slider->SetDefaultValue(4);
    slider->SetSnapToDefault(true);
    QK_Wnd* window = ShowColumn({slider});
    RealMove(slider);
    RealPress();
    RealMove({window, {280, 150}});
    ASSERT_TRUE(WaitFor([&] { return slider->Value() == 10; }));
    RunBeside({"xdotool", "keydown", "alt"});
    RealRelease();
    // Alt counts as Option at the release. This check does not abort the test, so the key is let
    // go below even if the wait fails.
    EXPECT_TRUE(WaitFor([&] { return slider->Value() == 4; }));
    RunBeside({"xdotool", "keyup", "alt"});
}

TEST_P(DirectedWidgetTest, AScrollBarStepsWhileHeldAndPagesUpToThePointer) {
    auto* bar = new QK_ScrollBar(300, GetParam(), kChanged);
    bar->SetHandler(&App());
    ShowColumn({bar}, {400, 400});
    PressMouse(Along(bar, 295));
    // The press on the far arrow steps by 5 at once, and 0.25 s bring two more steps. Off the
    // arrow nothing repeats, so a further second adds no fourth message.
    EXPECT_EQ(bar->Value(), 5);
    fClock.Advance(0.25);
    EXPECT_EQ(bar->Value(), 15);
    MoveMouse(Along(bar, 200));
    fClock.Advance(1);
    ReleaseMouse(Along(bar, 200));
    EXPECT_THAT(TakeCodes(), ElementsAre(kChanged, kChanged, kChanged));

    bar->SetStepSize(1, 10);
    PressMouse(Along(bar, 200));
    // Paging ends once the thumb lies under the pointer, however long the button is held.
    fClock.Advance(5);
    EXPECT_EQ(bar->PickTarget(GetParam() ? QK_Point(5, 200) : QK_Point(200, 5)), QK_ScrollBar::kThumb);
    ReleaseMouse(Along(bar, 200));

    Drag(Along(bar, 200), Along(bar, 2));
    EXPECT_EQ(bar->Value(), 0);
    EXPECT_FALSE(bar->ThumbRect().Intersects(bar->UpRect()));
}

TEST_F(RangeWidgetTest, AScrollBarDisabledWhileHeldStopsAtTheRelease) {
    auto* bar = new QK_ScrollBar(200, false, kChanged);
    ShowColumn({bar});
    const Spot arrow(bar, {195, 5});
    PressMouse(arrow);
    bar->Enable(false);
    // The release reaches a disabled bar and must still end the repeat, or the value would run on
    // once the bar is enabled again.
    ReleaseMouse(arrow);
    bar->Enable(true);
    fClock.Advance(1);
    EXPECT_EQ(bar->Value(), 5);
    EXPECT_EQ(fClock.CountTimers(), 0);
}

TEST_P(DirectedWidgetTest, AStepperStepsByOneOrToTheNextTen) {
    auto* stepper = new QK_Stepper(kChanged, GetParam());
    stepper->SetRange(-50, 100);
    ShowColumn({stepper});
    // Option goes to the next multiple of ten in the given direction, so -23 goes down to -30 and
    // 20 to 10. At the limit of 100 the value stays, yet a message is still sent.
    const struct {
        int from;
        bool up;
        unsigned modifiers;
        int to;
    } cases[] = {{3, true, 0, 4},
                 {3, false, 0, 2},
                 {100, true, 0, 100},
                 {23, true, MODIFIER_OPTION, 30},
                 {23, false, MODIFIER_OPTION, 20},
                 {20, false, MODIFIER_OPTION, 10},
                 {-23, true, MODIFIER_OPTION, -20},
                 {-23, false, MODIFIER_OPTION, -30},
                 {95, true, MODIFIER_OPTION, 100}};
    for (const auto& each : cases) {
        stepper->SetValue(each.from);
        // The top half increases, and so does the right one.
        Click(Along(stepper, each.up == GetParam() ? 3 : 2 * QK_Stepper::WidgetHeight()), BUTTON_LEFT, each.modifiers);
        EXPECT_EQ(stepper->Value(), each.to) << each.from;
        EXPECT_THAT(TakeCodes(), ElementsAre(kChanged));
    }
    stepper->SetValue(5);
    // A press that is released away from the stepper changes nothing.
    Drag(Along(stepper, 3), Along(stepper, 150));
    EXPECT_EQ(stepper->Value(), 5);
}

TEST_F(RangeWidgetTest, AKnobCountsTurnsOnlyWithWrapAround) {
    auto* knob = new QK_AngleKnob(true, kChanged);
    knob->SetShapeForced(41, 41);
    ShowColumn({knob});
    // The centre is (20, 20), and the moves pass top, left, bottom and right. The release, 3
    // pixels beside the bottom, is about 8.5 degrees off, which Shift snaps to 270 degrees.
    const auto turnThreeTimes = [knob] {
        PressMouse({knob, {40, 20}});
        for (int turn = 0; turn < 3; ++turn) {
            for (const QK_Point where : {QK_Point(20, 0), QK_Point(0, 20), QK_Point(20, 40), QK_Point(40, 20)})
                MoveMouse({knob, where});
        }
        ReleaseMouse({knob, {23, 40}}, BUTTON_LEFT, MODIFIER_SHIFT);
    };
    turnThreeTimes();
    EXPECT_NEAR(knob->Value(), 1.5 * kPi, 1e-5);
    knob->AllowWrapAround(true);
    knob->SetValue(0);
    turnThreeTimes();
    // Three turns make 6 pi, and the release lies a quarter turn back, at 5.5 pi. Without
    // wrap-around the same path leaves 1.5 pi.
    EXPECT_NEAR(knob->Value(), 5.5 * kPi, 1e-5);

    // A float this large is far coarser than one turn, so the click must end without counting
    // turns singly.
    knob->SetValue(1e30f);
    Click(knob);
    knob->SetValue(INFINITY);
    EXPECT_EQ(knob->Value(), 0);
    knob->AllowWrapAround(false);
    knob->SetValue(-1e30f);
    EXPECT_THAT(knob->Value(), testing::AllOf(testing::Ge(0), testing::Lt(kTwoPiF)));
}

TEST_F(RangeWidgetTest, TheKnobAndTheFieldOfAnAngleKeepInStep) {
    auto* angle = new QK_AngleWidget(kChanged);
    QK_Wnd* window = ShowColumn({angle});
    // The widget holds radians and the field shows degrees. A value set by code does not count as
    // changed.
    angle->SetValue(-kPiF / 2);
    EXPECT_FLOAT_EQ(angle->Field()->FloatValue(), 270);
    EXPECT_FALSE(angle->HasValueChanged());

    TurnWheel(angle->Knob(), 1, MODIFIER_COMMAND | MODIFIER_SHIFT);
    EXPECT_FLOAT_EQ(angle->Field()->FloatValue(), 280);
    EXPECT_TRUE(angle->HasValueChanged());
    EXPECT_THAT(TakeCodes(), ElementsAre(kChanged));

    angle->Field()->Focus(true);
    // Typing replaces the 280 in the focused field, and each of the two digits sends a message.
    TypeText(window, "90");
    EXPECT_FLOAT_EQ(angle->Value(), kPiF / 2);
    EXPECT_THAT(TakeCodes(), ElementsAre(kChanged, kChanged));
}

}  // namespace
