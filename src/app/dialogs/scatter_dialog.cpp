/*
 * Asks for the settings of a scatter and writes them to the caller's ScatterParams. The frame
 * fields, info texts and fit check box come from ArrangeDialog; the distance, rotation and random
 * rotation are added here. Distance has a slider and a text field that are kept equal through
 * HandleMessage, and the slider is the one read on OK. The constructor builds everything,
 * UpdateData(false) loads what is shown from the params, and UpdateData(true) stores the result.
 */
#include "app/dialogs/scatter_dialog.h"

#include "app/dialogs/form/label_column.h"
#include "app/dialogs/form/slider_field.h"
#include "base/message/qk_message.h"
#include "base/text/app_strings.h"
#include "gui/widgets/qk_check_box.h"
#include "gui/widgets/qk_slider.h"
#include "gui/widgets/qk_static_text.h"
#include "gui/widgets/qk_text_control.h"
#include "gui/window/qk_layout_view.h"

namespace {

// The moved and typed codes must differ, because each is answered by copying in the opposite
// direction between slider and field.
enum : int {
    kDistanceSliderMoved = -1001,
    kDistanceTyped = -1003,
    // Sent by the slider's parts; nothing to do.
    kIgnored1 = -1000,
    kIgnored2 = -1002,
};

constexpr int kSliderLength = 300;
constexpr int kFieldWidth = 50;
// Serves as the slider's default and as the first value of both slider and field. It is the middle
// of the slider's range of 0 to 100.
constexpr int kDefaultDistance = 50;
constexpr QK_Point kMargin(16, 16);

}  // namespace

// Only a reference to the params is kept, so they must outlive the dialog. They are not read here
// but in UpdateData.
ScatterDialog::ScatterDialog(VexoDoc* doc, ScatterParams& params, bool fitAvailable, QK_Wnd* owner)
    : ArrangeDialog(AppString("/Windows/ScatterSettings/Title=Scatter"), doc, fitAvailable, owner), fParams(params) {
    auto* layout = new QK_LayoutView(LAYOUT_COLUMN, DEFAULT_PADDING, kMargin);
    QK_LayoutView* animation = BeginBox(layout, AppString("/Windows/ScatterSettings/Animation/Animation=Animation"));
    AddInfo(animation, AppString("/Windows/ScatterSettings/Animation/Info1=Set a start frame and end frame to animate "
                                 "the scatter:"));
    AddInfo(animation, AppString("/Windows/ScatterSettings/Animation/InfoNew1=If the start and end frames both have "
                                 "values, and end frame > start frame, then you will create an animated scatter."));
    AddInfo(animation, AppString("/Windows/ScatterSettings/Animation/InfoNew2=In all other cases, you get a static "
                                 "scatter at frame 0."));
    AddFrameFields(animation, AppString("/Windows/ScatterSettings/Animation/Start=Start Frame:"),
                   AppString("/Windows/ScatterSettings/Animation/End=End Frame:"));
    LayOutSettings(BeginBox(layout, AppString("/Windows/ScatterSettings/Settings=Scatter Settings")));
    AddStandardOKAndCancelButtons(layout);
    AddChild(layout);
    SetPreFocusView(fStartText);
}

// Creates the controls first and lays them out afterwards, as the label column needs their
// preferred heights.
void ScatterDialog::LayOutSettings(QK_LayoutView* layout) {
    AddInfo(layout, AppString("/Windows/ScatterSettings/Scatter/Info=Customize the look of the scatter."));
    fDistanceSlider = new QK_Slider(kSliderLength, false, true, kDistanceSliderMoved);
    fDistanceSlider->SetRange(0, 100);
    fDistanceSlider->SetNumTicks(2);
    fDistanceSlider->SetSnapToDefault(true);
    fDistanceSlider->SetDefaultValue(kDefaultDistance);
    fDistanceSlider->SetValue(kDefaultDistance);
    fDistanceText = new QK_TextControl(kFieldWidth, "", kDistanceTyped, FIELD_TEXT);
    // The field gets the slider's first value by hand, so the two agree before either has sent a
    // message.
    fDistanceText->SetValue(kDefaultDistance);
    // This field and the check box below carry the code 0, which has no case in HandleMessage.
    // Nothing follows their edits; they are read when the dialog is saved.
    fRotationText = new QK_TextControl(kFieldWidth, "", 0, FIELD_TEXT);
    fRandomRotationCheck =
        new QK_CheckBox(AppString("/Windows/ScatterSettings/Scatter/RandomRotation=Randomize Rotation"), 0);

    layout->PushH();
    // The first label takes the height of the taller control in its row. With a slider of 20 and a
    // field of 24 the label is 24 high, so the Rotation label starts level with its own row.
    AddLabelColumn(*layout,
                   {AppString("/Windows/ScatterSettings/ScatterDistance=Scatter Distance:"),
                    AppString("/Windows/ScatterSettings/Rotation=Rotation:")},
                   {std::max(fDistanceSlider->PreferredSize().y, fDistanceText->PreferredSize().y),
                    fRotationText->PreferredSize().y},
                   kTextRight);
    layout->PushV();
    layout->PushH();
    layout->AddChildWithOptions(fDistanceSlider, ALIGN_FILL);
    layout->AddChildWithOptions(fDistanceText, ALIGN_CENTER);
    layout->Pop();
    layout->PushH();
    layout->AddChildWithOptions(fRotationText, ALIGN_CENTER);
    layout->AddChildWithOptions(fRandomRotationCheck, ALIGN_CENTER);
    layout->Pop();
    layout->Pop();
    layout->Pop();
    AddFitCheck(layout, AppString("/Windows/ScatterSettings/Scatter/FitToPanel=Fit Scatter to panel"));
}

// A typed distance is taken over by the slider, and a moved slider is shown in the field.
// SliderField is made afresh for each message and holds no state between them.
void ScatterDialog::HandleMessage(QK_Message* message) {
    switch (message->fWhat) {
        case kDistanceTyped: return SliderField(fDistanceSlider, fDistanceText).TakeFieldValue();
        case kDistanceSliderMoved: return SliderField(fDistanceSlider, fDistanceText).ShowSliderValue();
        case kIgnored1:
        case kIgnored2: return;
        default: QK_Dialog::HandleMessage(message);
    }
}

// Loading leaves the distance at the value set in LayOutSettings and ticks random rotation
// whatever the params say. Only the frames and the rotation are loaded.
void ScatterDialog::UpdateData(bool save) {
    if (!save) {
        LoadFrames();
        fRotationText->SetValue(fParams.fRotation);
        fRandomRotationCheck->SetValue(true);
        return;
    }
    StoreFrames(fParams.fStartFrame, fParams.fEndFrame, fParams.fFitToPanel);
    // Read from the slider, not the field: a typed distance counts because kDistanceTyped has
    // already moved the slider.
    fParams.fDistance = fDistanceSlider->Value();
    // The field accepts free text, but the rotation is taken as a whole number.
    fParams.fRotation = fRotationText->IntValue();
    fParams.fRandomRotation = fRandomRotationCheck->Value();
}
