/*
 * Builds a settings form from an effect's description and copies the values back on request. Most
 * controls leave a function in fStores that writes their value to the effect, and a text field
 * also leaves a range check in fChecks. Validate runs the checks and Store runs the writers; Store
 * tests no ranges itself. These functions hold pointers to the controls and into the effect, so
 * both must still exist whenever they run.
 */
#include "app/dialogs/effects/effect_form.h"

#include <algorithm>

#include "app/dialogs/effects/gradient_bar.h"
#include "base/io/qk_path.h"
#include "base/text/app_strings.h"
#include "engine/anim/anim_color.h"
#include "engine/anim/anim_val.h"
#include "engine/style/effects/ss_gradient2.h"
#include "gfx/image/qk_color_ops.h"
#include "gui/widgets/qk_angle_widget.h"
#include "gui/widgets/qk_button.h"
#include "gui/widgets/qk_check_box.h"
#include "gui/widgets/qk_color_swatch.h"
#include "gui/widgets/qk_dialog.h"
#include "gui/widgets/qk_menu.h"
#include "gui/widgets/qk_popup_menu.h"
#include "gui/widgets/qk_radio_button.h"
#include "gui/widgets/qk_static_text.h"
#include "gui/widgets/qk_text_control.h"
#include "gui/window/qk_layout_view.h"

namespace {

constexpr int kFieldWidth = 48;
constexpr int kMenuWidth = 128;
constexpr int kFileButtonWidth = 200;

template <class Control, class... Arguments>
Control* AddNew(QK_LayoutView& layout, Arguments... arguments) {
    auto* control = new Control(arguments...);
    layout.AddChild(control);
    return control;
}

QK_ColorSwatch* AddSwatch(QK_LayoutView& layout, rgb_color color) {
    auto* swatch = AddNew<QK_ColorSwatch>(layout, color, EffectForm::kChanged, true);
    swatch->SetConstantMessages(true);
    return swatch;
}

}  // namespace

EffectForm::EffectForm(DescribedEffect& effect, int docHeight, int frame)
    : fEffect(effect), fDocHeight(float(docHeight)), fFrame(frame) {}

/// What a control shows may be rounded, so it is stored only once it differs from what was shown.
template <class Get, class Set>
void EffectForm::Bind(Get get, Set set) {
    // The control must already show its value here, because get() is called at once to record it.
    // If 0.3333 is shown as 0.33, both reads give 0.33 and the effect keeps 0.3333. Recording the
    // new value on each write means that a second Store without an edit writes nothing.
    fStores.push_back([get, set, shown = get()]() mutable {
        if (get() != shown)
            set(shown = get());
    });
}

void EffectForm::AddControls(QK_LayoutView& layout) {
    for (const EffectField& field : fEffect.Description().fFields) {
        // A field without a label gets no control, so the form leaves its value alone.
        if (field.fLabel) {
            Add(layout, field, field.fValue(fEffect));
            layout.AddPadding(4);
        }
    }
}

void EffectForm::Add(QK_LayoutView& layout, const EffectField& field, EffectValue value) {
    const char* label = AppString(field.fLabel);
    // The writers capture the pointer into the effect, not the address of the variant's content:
    // value is a parameter and is gone when Store runs.
    if (bool* const* flag = std::get_if<bool*>(&value)) {
        auto* box = AddNew<QK_CheckBox>(layout, label, kChanged);
        box->SetValue(**flag);
        return Bind([box] { return box->Value(); }, [target = *flag](bool on) { *target = on; });
    }
    if (QK_Path* const* path = std::get_if<QK_Path*>(&value))
        return AddFileButton(layout, label, **path);

    // A check box and a file button carry the label themselves; the other controls get it as text
    // in front.
    AddNew<QK_StaticText>(layout, label);
    // A local copy lets the writers below capture the frame by value instead of reaching it
    // through the form.
    const int frame = fFrame;
    if (AnimVal* const* channel = std::get_if<AnimVal*>(&value))
        AddNumber(layout, field, (*channel)->GetValue(frame),
                  [=, target = *channel](float v) { target->SetValue(frame, v); });
    else if (float* const* number = std::get_if<float*>(&value))
        AddNumber(layout, field, **number, [target = *number](float v) { *target = v; });
    else if (AnimColor* const* keyed = std::get_if<AnimColor*>(&value))
        AddColor(layout, (*keyed)->GetValue(frame), [=, target = *keyed](rgb_color c) { target->SetValue(frame, c); });
    else if (rgb_color* const* color = std::get_if<rgb_color*>(&value))
        AddColor(layout, **color, [target = *color](rgb_color c) { *target = c; });
    else if (std::holds_alternative<GradientStops*>(value))
        AddStops(layout);
    else if (field.fControl == EffectField::kMenu)
        AddMenu(layout, field, *std::get<int*>(value));
    else if (field.fControl == EffectField::kRadioButtons)
        AddRadioButtons(layout, field, *std::get<int*>(value));
    else if (int* const* whole = std::get_if<int*>(&value))
        AddNumber(layout, field, float(**whole), [target = *whole](float v) { *target = RoundToInt(v); });
}

/// The button shows the name of the file, once there is one.
void EffectForm::AddFileButton(QK_LayoutView& layout, const char* label, const QK_Path& path) {
    auto* button = AddNew<QK_Button>(layout, label, kChooseFile, kFileButtonWidth);
    // Sits among the writers but changes nothing in the effect: each Store shows the name again,
    // in case another file was chosen. The path is held by reference to see that change, and an
    // empty path leaves the label as it is.
    const auto showName = [button, &path] {
        if (!path.IsEmpty())
            button->SetLabel(path.Name(), false);
    };
    showName();
    fStores.push_back(showName);
}

void EffectForm::AddNumber(QK_LayoutView& layout, const EffectField& field, float value,
                           std::function<void(float)> set) {
    if (field.fControl != EffectField::kAngle)
        return AddTextField(layout, field, value, std::move(set));
    auto* knob = AddNew<QK_AngleWidget>(layout, kChanged, true, FOLLOW_LEFT_TOP, false);
    knob->SetValue(value);
    Bind([knob] { return knob->Value(); }, std::move(set));
}

void EffectForm::AddTextField(QK_LayoutView& layout, const EffectField& field, float value,
                              std::function<void(float)> set) {
    const bool whole = field.fControl == EffectField::kWholePixels;
    // Pixel fields are kept as fractions of the document's height: at a height of 720, 0.05 is
    // shown as 36, and a typed 54 is stored as 54 / 720 = 0.075. Other fields use the value as it
    // is.
    const float unit = whole || field.fControl == EffectField::kPixels ? fDocHeight : 1;
    const float low = field.fMin;
    const float high = field.fMax;
    const unsigned kind = whole ? (low < 0 ? FIELD_INT : FIELD_UINT) : (low < 0 ? FIELD_FLOAT : FIELD_UFLOAT);

    auto* text = AddNew<QK_TextControl>(layout, kFieldWidth, "", kChanged, kind);
    // The limits are in the units shown, so clamping follows the scaling. A value outside them is
    // shown at the limit, but the effect keeps its own value until the field changes.
    const float shown = std::clamp(value * unit, low, high);
    if (whole)
        text->SetValue(RoundToInt(shown));
    else
        text->SetValue(shown);
    if (field.fWheelStep > 0)
        text->SetWheelInc(field.fWheelStep);

    fChecks.push_back([=] {
        return whole ? QK_Dialog::ValidateInt(text, int(low), int(high)) : QK_Dialog::ValidateFloat(text, low, high);
    });
    Bind([text] { return text->FloatValue(); }, [unit, set = std::move(set)](float typed) { set(typed / unit); });
}

void EffectForm::AddRadioButtons(QK_LayoutView& layout, const EffectField& field, int& choice) {
    std::vector<QK_RadioButton*> buttons;
    layout.Indent(DEFAULT_INDENT);
    for (const char* label : field.fChoices)
        buttons.push_back(AddNew<QK_RadioButton>(layout, AppString(label), kChanged));
    layout.Unindent(DEFAULT_INDENT);
    (choice >= 0 && choice < std::ssize(buttons) ? buttons[choice] : buttons.back())->SetValue(true);
    // The choice is the index of the first button that is on. A stored choice out of range shows
    // the last button, so the description must offer at least one; the odd value stays in the
    // effect until another button is picked.
    Bind([buttons] { return int(std::ranges::find_if(buttons, &QK_RadioButton::Value) - buttons.begin()); },
         [&choice](int chosen) { choice = chosen; });
}

void EffectForm::AddMenu(QK_LayoutView& layout, const EffectField& field, int& choice) {
    auto* menu = new QK_Menu(AppString(field.fLabel));
    int message = kFirstMenuChoice;
    for (const char* label : field.fChoices)
        menu->AddItem(AppString(label), 0, message++);
    // Must come before Bind, which records the checked item as the starting value. The effect
    // stores the item's index, not its message number.
    menu->SetCheckedAtIndex(choice, true);
    AddNew<QK_PopupMenu>(layout, kMenuWidth, true)->SetMenu(menu);
    Bind([menu] { return menu->FirstChecked(); }, [&choice](int chosen) { choice = chosen; });
}

void EffectForm::AddColor(QK_LayoutView& layout, rgb_color color, std::function<void(rgb_color)> set) {
    Bind([swatch = AddSwatch(layout, color)] { return swatch->Value(); }, std::move(set));
}

void EffectForm::AddStops(QK_LayoutView& layout) {
    QK_ColorSwatch* swatch = AddSwatch(layout, QK_ColorOps::White);
    layout.AddPadding(8);
    // Made directly because AddNew takes its arguments by value and would pass on copies of the
    // effect and the swatch. The cast relies on gradient stops appearing only in the description
    // of an SS_Gradient2.
    fBar = new GradientBar(static_cast<SS_Gradient2&>(fEffect), *swatch, fFrame, kChanged);
    layout.AddChild(fBar);
    fStores.push_back([this] { fBar->TakeSwatchColor(); });
}

bool EffectForm::Validate() {
    // Counting the failures runs every check, where a search for the first failure would stop
    // early and leave later fields untested.
    return std::ranges::count_if(fChecks, [](const auto& check) { return !check(); }) == 0;
}

void EffectForm::Store() {
    for (const auto& store : fStores)
        store();
}
