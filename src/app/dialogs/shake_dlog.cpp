/*
 * Asks for the duration, speed and intensity of a shake and applies it to the selected layers on
 * OK. Speed and intensity each have a slider and a number field, which HandleMessage keeps equal;
 * the slider holds the value that counts. UpdateData(false) shows the settings in fSaved, and
 * UpdateData(true) replaces them and starts the shake, so the values used last are offered again.
 */
#include "app/dialogs/shake_dlog.h"

#include <utility>

#include "app/dialogs/form/label_column.h"
#include "app/dialogs/form/slider_field.h"
#include "base/message/qk_message.h"
#include "base/text/app_strings.h"
#include "gui/widgets/qk_slider.h"
#include "gui/widgets/qk_static_text.h"
#include "gui/widgets/qk_text_control.h"
#include "gui/window/qk_layout_view.h"

namespace {

// Each slider and field pair has two codes, so that HandleMessage knows which pair has changed and
// which of the two to copy from.
enum : int {
    kSpeedSliderMoved = -1000,
    kSpeedTyped = -999,
    kIntensitySliderMoved = -998,
    kIntensityTyped = -997,
};

// The limits belong to the duration and are both checked in ValidateData. Speed and intensity are
// held to 0 to 100 by their sliders' range.
constexpr int kShortestShake = 5;
constexpr int kLongestShake = 3000;
constexpr int kSliderLength = 128;
constexpr int kNumberWidth = 48;
constexpr QK_Point kMargin(DEFAULT_PADDING, DEFAULT_PADDING);

}  // namespace

ShakeDlog::ShakeDlog(VexoDoc* doc, QK_Wnd* owner)
    : QK_Dialog(AppString("/Dialogs/ShakeDlog/Title=Shake Object"), owner), fDoc(doc) {
    RestoreLocation("ShakeDlog");
    LayOut();
}

void ShakeDlog::LayOut() {
    auto* layout = new QK_LayoutView(LAYOUT_COLUMN, DEFAULT_PADDING, kMargin);
    const auto newSlider = [](int message) {
        auto* slider = new QK_Slider(kSliderLength, false, false, message);
        slider->SetRange(0, 100);
        return slider;
    };
    // Constant messages let the slider follow while a number is typed. This matters beyond looks,
    // as UpdateData reads the slider and not the field.
    const auto newField = [](int message) {
        auto* field = new QK_TextControl(kNumberWidth, "", message, FIELD_UINT);
        field->SetConstantMessages(true);
        return field;
    };
    // Its code is 0, which HandleMessage has no case for: the duration has no slider to follow it
    // and is read on OK. The zeros are replaced by the saved duration in UpdateData.
    fDurationText = new QK_TextControl(64, "00000", 0, FIELD_UINT);
    fSpeedSlider = newSlider(kSpeedSliderMoved);
    fSpeedText = newField(kSpeedTyped);
    fIntensitySlider = newSlider(kIntensitySliderMoved);
    fIntensityText = newField(kIntensityTyped);

    layout->PushH();
    AddLabelColumn(*layout,
                   {AppString("/Dialogs/ShakeDlog/Duration=Duration"), AppString("/Dialogs/ShakeDlog/Speed=Speed"),
                    AppString("/Dialogs/ShakeDlog/Intensity=Intensity")},
                   {fDurationText->PreferredSize().y});
    layout->PushV();
    layout->AddChild(fDurationText);
    // The pairs are in the order of the Speed and Intensity labels above; changing one order means
    // changing the other.
    for (auto [slider, field] : {std::pair{fSpeedSlider, fSpeedText}, std::pair{fIntensitySlider, fIntensityText}}) {
        layout->PushH();
        layout->AddChildWithOptions(slider, ALIGN_CENTER);
        layout->AddChild(field);
        layout->Pop();
    }
    layout->Pop();
    layout->Pop();
    AddStandardOKAndCancelButtons(layout);
    AddChild(layout);
    SetPreFocusView(fDurationText);
}

void ShakeDlog::HandleMessage(QK_Message* message) {
    switch (message->fWhat) {
        case kSpeedSliderMoved: return SliderField(fSpeedSlider, fSpeedText).ShowSliderValue();
        case kSpeedTyped: return SliderField(fSpeedSlider, fSpeedText).TakeFieldValue();
        case kIntensitySliderMoved: return SliderField(fIntensitySlider, fIntensityText).ShowSliderValue();
        case kIntensityTyped: return SliderField(fIntensitySlider, fIntensityText).TakeFieldValue();
        default: QK_Dialog::HandleMessage(message);
    }
}

void ShakeDlog::UpdateData(bool save) {
    if (!save) {
        fDurationText->SetValue(fSaved.fDuration);
        fSpeedSlider->SetValue(fSaved.fSpeed);
        fIntensitySlider->SetValue(fSaved.fIntensity);
        // The sliders must have their values by now, because the number fields are filled from
        // them and not from fSaved.
        SliderField(fSpeedSlider, fSpeedText).ShowSliderValue();
        SliderField(fIntensitySlider, fIntensityText).ShowSliderValue();
        // With the old duration selected, the first digit typed replaces it.
        fDurationText->SelectAll();
        fDurationText->Focus(true);
        return;
    }
    // The values go in by position: duration, speed, intensity. They are stored before the
    // document is checked, so they are kept even when there is none to shake.
    fSaved = {fDurationText->IntValue(), fSpeedSlider->Value(), fIntensitySlider->Value()};
    if (fDoc)
        ShakeSelectedLayers(*fDoc, fSaved, fRandom);
}

// Only the duration needs a check: 4 and 3001 are outside the limits.
bool ShakeDlog::ValidateData() {
    return ValidateInt(fDurationText, kShortestShake, kLongestShake);
}
