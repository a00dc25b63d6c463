/*
 * Lets the user choose a first frame, a last frame and a step, and keeps them in the
 * ImportAssetDlog that opened it. It has no copy of its own: UpdateData reads and writes the
 * owner's range members directly, so the owner must outlive it. Each field's message corrects that
 * field alone, while UpdateData also sets the end against the start.
 */
#include "app/dialogs/set_frame_range_dlog.h"

#include <algorithm>

#include "app/dialogs/form/label_column.h"
#include "app/dialogs/import_asset_dlog.h"
#include "base/message/qk_message.h"
#include "base/text/app_strings.h"
#include "gui/widgets/qk_button.h"
#include "gui/widgets/qk_static_text.h"
#include "gui/widgets/qk_text_control.h"
#include "gui/window/qk_layout_view.h"

namespace {

constexpr int kStartField = 9434;
constexpr int kEndField = 9435;
constexpr int kIncrementField = 9436;
constexpr int kFieldWidth = 100;
constexpr int kButtonWidth = 64;
constexpr int kGapAboveRows = 4;

}  // namespace

SetFrameRangeDlog::SetFrameRangeDlog(ImportAssetDlog* owner)
    : QK_Dialog(AppString("/Dialogs/SetFrameRange/Title=Select Frame Range"), owner->DialogWnd()), fOwner(owner) {
    auto* layout = new QK_LayoutView(LAYOUT_COLUMN, 0, {DEFAULT_PADDING, DEFAULT_PADDING});
    // Frames count from 0, so the last is one less than the duration: 120 frames are shown as 0 -
    // 119.
    QK_String available = AppString("/Dialogs/SetFrameRange/FramesAvailable=Frames available:");
    available += " 0 - ";
    available += fOwner->fDuration - 1;
    layout->AddChild(new QK_StaticText(available));
    fStartFrame = new QK_TextControl(kFieldWidth, "", kStartField, FIELD_INT);
    fEndFrame = new QK_TextControl(kFieldWidth, "", kEndField, FIELD_INT);
    fIncrement = new QK_TextControl(kFieldWidth, "", kIncrementField, FIELD_INT);
    layout->PushH();
    AddLabelColumn(
        *layout,
        {AppString("/Dialogs/SetFrameRange/StartFrame=Start:"), AppString("/Dialogs/SetFrameRange/EndFrame=End:"),
         AppString("/Dialogs/SetFrameRange/FrameIncrement=Frame increment:")},
        {fStartFrame->Height()}, kTextLeft, kGapAboveRows);
    layout->PushV();
    // The same gap is passed to the label column above; the two must match for labels and fields
    // to stay level.
    layout->AddPadding(kGapAboveRows);
    for (QK_TextControl* field : {fStartFrame, fEndFrame, fIncrement})
        layout->AddChild(field);
    layout->Pop();
    layout->Pop();
    layout->AddPadding(16);
    layout->PushH(ALIGN_RIGHT);
    auto* cancel = new QK_Button(AppString("/Strings/Cancel=Cancel"), MSG_CANCEL, kButtonWidth);
    auto* ok = new QK_Button(AppString("/Strings/OK=OK"), MSG_OK, kButtonWidth);
    layout->AddChild(cancel);
    layout->AddChild(ok);
    layout->Pop();
    // The buttons are made here and not by AddStandardOKAndCancelButtons, so the dialog must be
    // told which one confirms and which one cancels.
    SetKeyButtons(ok, cancel);
    AddChild(layout);
    SetPreFocusView(fStartFrame);
}

// Keeps a typed frame between 0 and the last one: of 100 frames, 150 becomes 99 and -3 becomes 0.
// The inner max keeps the upper bound from falling below 0, which std::clamp does not allow; with
// a duration of 0 the result is 0. The field is written only if the value changes.
void SetFrameRangeDlog::ClampFrame(QK_TextControl* field) {
    const int typed = field->IntValue();
    const int value = std::clamp(typed, 0, std::max(fOwner->fDuration - 1, 0));
    if (value != typed)
        field->SetValue(value);
}

// A step of 0 or less would not move forward through the frames, so it becomes 1. There is no
// upper limit.
void SetFrameRangeDlog::ClampStep() {
    if (fIncrement->IntValue() <= 0)
        fIncrement->SetValue(1);
}

void SetFrameRangeDlog::HandleMessage(QK_Message* message) {
    switch (message->fWhat) {
        case kStartField: return ClampFrame(fStartFrame);
        case kEndField: return ClampFrame(fEndFrame);
        case kIncrementField: return ClampStep();
        default: QK_Dialog::HandleMessage(message);
    }
}

void SetFrameRangeDlog::UpdateData(bool save) {
    // References, so the corrections below change the owner's members themselves. This also
    // happens on load, before the user has confirmed anything.
    int& start = fOwner->fRangeStart;
    int& end = fOwner->fRangeEnd;
    int& step = fOwner->fRangeStep;
    if (save) {
        start = fStartFrame->IntValue();
        end = fEndFrame->IntValue();
        step = fIncrement->IntValue();
    }
    // The order counts. The start is settled first, as the end is measured against it: 30 and 10
    // become 30 and 30. Then the end is brought down to the last frame, so with 50 frames an end
    // of 80 becomes 49.
    start = std::max(start, 0);
    end = std::max(end, start);
    if (end >= fOwner->fDuration)
        end = std::max(fOwner->fDuration - 1, 0);
    step = std::max(step, 1);
    if (save)
        return;
    fStartFrame->SetValue(start);
    fEndFrame->SetValue(end);
    fIncrement->SetValue(step);
}
