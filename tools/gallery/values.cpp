/*
 * Fills two boxes of the gallery with controls for ranges, angles and colours. Add hands back the
 * control it is given, so settings can follow in the same expression. Live controls get a message
 * from Command; disabled ones get 0, except the disabled slider, whose message AddSlider makes
 * from its name.
 */
#include "gallery.h"
#include "gui/widgets/qk_angle_knob.h"
#include "gui/widgets/qk_angle_widget.h"
#include "gui/widgets/qk_color_swatch.h"
#include "gui/widgets/qk_scroll_bar.h"
#include "gui/widgets/qk_slider.h"
#include "gui/widgets/qk_stepper.h"

namespace {

constexpr int kLength = 190;
constexpr int kHeight = 160;

QK_Slider* AddSlider(QK_LayoutView& box, const char* name, bool vertical, bool showTicks) {
    // The length follows the direction: 160 for a vertical slider, 190 for a horizontal one.
    auto* slider = Add(box, new QK_Slider(vertical ? kHeight : kLength, vertical, showTicks, Command(name)));
    slider->SetRange(0, 100);
    slider->SetNumTicks(10);
    slider->SetValue(30);
    return slider;
}

}  // namespace

void AddRanges(QK_LayoutView& box) {
    // One row holds a column, two vertical controls and a second column. Each Pop closes the
    // innermost group still open, so the last one ends the row.
    box.PushH();
    box.PushV();
    AddSlider(box, "Slider", false, false)->SetToolTip("A slider");
    AddSlider(box, "Snapping slider", false, true)->SetSnapToTicks(true);
    AddSlider(box, "Fat slider", false, false)->SetFatSlider(true);
    AddSlider(box, "Disabled slider", false, true)->Enable(false);
    Add(box, new QK_ScrollBar(kLength, false, Command("Scroll bar")))->SetValue(40);
    Add(box, new QK_ScrollBar(kLength, false, 0))->Enable(false);
    box.Pop();
    AddSlider(box, "Vertical slider", true, true);
    Add(box, new QK_ScrollBar(kHeight, true, Command("Vertical scroll bar")));
    box.PushV();
    Add(box, new QK_Stepper(Command("Vertical stepper"), true));
    Add(box, new QK_Stepper(Command("Stepper"), false));
    Add(box, new QK_Stepper(0, false))->Enable(false);
    box.Pop();
    box.Pop();
}

void AddAnglesAndColors(QK_LayoutView& box) {
    box.PushH();
    Add(box, new QK_AngleWidget(Command("Angle")))->SetValue(1);
    Add(box, new QK_AngleWidget(Command("Turns"), false, FOLLOW_LEFT_TOP, false))->AllowWrapAround(true);
    Add(box, new QK_AngleKnob(true, 0))->Enable(false);
    box.Pop();
    box.PushH();
    Add(box, new QK_ColorSwatch({230, 120, 30, 255}, Command("Colour"), false));
    // The only swatch passed true, and the only one whose fourth colour part is below 255.
    Add(box, new QK_ColorSwatch({30, 120, 230, 110}, Command("Colour with alpha"), true))->SetConstantMessages(true);
    Add(box, new QK_ColorSwatch({0, 0, 0, 255}, 0, false))->Enable(false);
    box.Pop();
}
