/*
 * Lays out the sequence visibility dialog and moves its values between the controls and the static
 * fSaved. UpdateData(false) fills the controls from fSaved; UpdateData(true) stores them there and
 * passes a copy to SequenceSelectedVisibility. ValidateData limits both frame counts. The controls
 * are created in LayOut, which the constructor calls, and the other methods use them without a
 * null check.
 */
#include "app/dialogs/visibility_dlog.h"

#include <cmath>
#include <string>

#include "base/text/app_strings.h"
#include "engine/document/vexo_doc.h"
#include "gui/widgets/qk_check_box.h"
#include "gui/widgets/qk_radio_button.h"
#include "gui/widgets/qk_static_text.h"
#include "gui/widgets/qk_text_control.h"
#include "gui/window/qk_layout_view.h"

namespace {

constexpr int kLongestWait = 3000;
constexpr int kFieldWidth = 64;
constexpr QK_Point kMargin(DEFAULT_PADDING, DEFAULT_PADDING);

/// The translation is text, not a format: only its "%d" is replaced.
QK_String FrameRateNote(const VexoDoc* doc) {
    std::string note =
        AppString("/Dialogs/VisibilityDlog/YourProjectFrameRate=Your project frame rate is %d frames per second.");
    // Rounded to a whole number, so 29.97 is shown as 30. Without a document the note says 0.
    const long fps = doc ? std::lround(doc->Fps()) : 0;
    // Only the first placeholder is replaced. A translation without one is shown unchanged.
    if (const size_t at = note.find("%d"); at != std::string::npos)
        note.replace(at, 2, std::to_string(fps));
    return note.c_str();
}

}  // namespace

VisibilityDlog::VisibilityDlog(VexoDoc* doc, QK_Wnd* owner)
    : QK_Dialog(AppString("/Dialogs/VisibilityDlog/Title=Sequence Visibility"), owner), fDoc(doc) {
    RestoreLocation("VisibilityDlog");
    LayOut();
}

void VisibilityDlog::LayOut() {
    auto* layout = new QK_LayoutView(LAYOUT_COLUMN, DEFAULT_PADDING, kMargin);
    // Adds a label and a number field in one row, and returns the field so that LayOut can keep it
    // for UpdateData and ValidateData.
    const auto addFieldRow = [layout](const char* label) {
        auto* field = new QK_TextControl(kFieldWidth, "00000", 0, FIELD_UINT);
        layout->PushH();
        layout->AddChildWithOptions(new QK_StaticText(AppString(label)), ALIGN_CENTER);
        layout->AddChild(field);
        layout->Pop();
        return field;
    };
    layout->AddChildWithOptions(
        new QK_StaticText(
            AppString("/Dialogs/VisibilityDlog/TogggleVisibility=Toggle the Visibility of Selected Objects")),
        ALIGN_CENTER);
    fIntervalText = addFieldRow("/Dialogs/VisibilityDlog/DurationBetweenObjects=Frames between toggling objects:");
    fFadeText = addFieldRow("/Dialogs/VisibilityDlog/FadeDurationFrames=Fade duration (frames):");
    layout->AddChild(new QK_StaticText(AppString("/Dialogs/VisibilityDlog/ObjectOrder=Object Order:")));
    fBottomToTopRadio = new QK_RadioButton(AppString("/Dialogs/VisibilityDlog/BottomToTop=Bottom to top"), 0);
    fTopToBottomRadio = new QK_RadioButton(AppString("/Dialogs/VisibilityDlog/TopToBottom=Top to bottom"), 0);
    fRandomRadio = new QK_RadioButton(AppString("/Dialogs/VisibilityDlog/Random=Random"), 0);
    layout->Indent(DEFAULT_INDENT);
    for (QK_RadioButton* radio : {fBottomToTopRadio, fTopToBottomRadio, fRandomRadio})
        layout->AddChild(radio);
    layout->Unindent(DEFAULT_INDENT);
    fReverseCheck = new QK_CheckBox(
        AppString("/Dialogs/VisibilityDlog/ReverseToggleAfterDuration=Reverse fade and toggle after first completes"),
        0);
    layout->AddChild(fReverseCheck);
    layout->AddChildWithOptions(new QK_StaticText(FrameRateNote(fDoc)), ALIGN_CENTER);
    AddStandardOKAndCancelButtons(layout);
    AddChild(layout);
    SetPreFocusView(fIntervalText);
}

// Maps an order to its radio button, so that UpdateData can load and save all three in a loop. The
// default covers BottomToTop and any unknown value, so the result is not null once LayOut has run.
QK_RadioButton* VisibilityDlog::OrderButton(VisibilityOrder order) const {
    switch (order) {
        case VisibilityOrder::TopToBottom: return fTopToBottomRadio;
        case VisibilityOrder::Random: return fRandomRadio;
        default: return fBottomToTopRadio;
    }
}

void VisibilityDlog::UpdateData(bool save) {
    constexpr VisibilityOrder kOrders[] = {VisibilityOrder::BottomToTop, VisibilityOrder::TopToBottom,
                                           VisibilityOrder::Random};
    if (!save) {
        fIntervalText->SetValue(fSaved.fInterval);
        // Each button is set, not just the chosen one, so that the other two are switched off.
        for (VisibilityOrder order : kOrders)
            OrderButton(order)->SetValue(order == fSaved.fOrder);
        fFadeText->SetValue(fSaved.fFade);
        // Starts off at each load, whatever was confirmed before.
        fReverseCheck->SetValue(false);
        fIntervalText->SelectAll();
        fIntervalText->Focus(true);
        return;
    }
    fSaved.fInterval = fIntervalText->IntValue();
    // If no button is on, fSaved keeps its former order.
    for (VisibilityOrder order : kOrders) {
        if (OrderButton(order)->Value())
            fSaved.fOrder = order;
    }
    fSaved.fFade = fFadeText->IntValue();
    // The reverse switch goes into a copy, because writing it to fSaved would carry it over to the
    // next time.
    VisibilitySequence sequence = fSaved;
    sequence.fReverse = fReverseCheck->Value();
    // Without a document the values are still remembered, but nothing is keyed. fRandom is static
    // and starts from the default seed, so it is shared by all openings of the dialog in one run.
    if (fDoc)
        SequenceSelectedVisibility(*fDoc, sequence, fRandom);
}

bool VisibilityDlog::ValidateData() {
    // Both checks run before their results are combined. Joining the calls directly with && would
    // skip the fade field whenever the interval is refused.
    const bool interval = ValidateInt(fIntervalText, 0, kLongestWait);
    const bool fade = ValidateInt(fFadeText, 0, kLongestWait);
    return interval && fade;
}
