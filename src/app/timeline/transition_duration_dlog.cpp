/*
 * Edits one number, the page's "transition_duration" metadata, in a modal dialog. The constructor
 * lays out the field and the two buttons. UpdateData(false) fills the field from the page,
 * ValidateData checks the range, and UpdateData(true) writes the number back to the same key.
 */
#include "app/timeline/transition_duration_dlog.h"

#include "base/message/qk_message.h"
#include "engine/document/vexo_doc.h"
#include "engine/layer/base/vexo_layer.h"
#include "gui/widgets/qk_button.h"
#include "gui/widgets/qk_static_text.h"
#include "gui/widgets/qk_text_control.h"
#include "gui/window/qk_app.h"
#include "gui/window/qk_layout_view.h"

namespace {

constexpr int kFieldWidth = 64;
constexpr int kButtonWidth = 64;

}  // namespace

TransitionDurationDlog::TransitionDurationDlog(VexoLayer* page, QK_Wnd* owner)
    : QK_Dialog(QK_App::AppString("/Dialogs/TransitionDurationDlog/Title=Transition Duration"), owner),
      fPage(page),
      fDurationField(new QK_TextControl(kFieldWidth, "00000", 0, FIELD_UINT)) {
    RestoreLocation("TransitionDurationDlog");
    auto* layout = new QK_LayoutView(LAYOUT_COLUMN, 8, {8, 8});
    layout->PushH();
    layout->AddChildWithOptions(
        new QK_StaticText(QK_App::AppString("/Dialogs/TransitionDurationDlog/Duration=Duration (frames)")),
        ALIGN_CENTER);
    layout->AddChild(fDurationField);
    layout->Pop();
    layout->PushH(ALIGN_RIGHT);
    auto* cancel = new QK_Button(QK_App::AppString("/Strings/Cancel=Cancel"), MSG_CANCEL, kButtonWidth);
    auto* ok = new QK_Button(QK_App::AppString("/Strings/OK=OK"), MSG_OK, kButtonWidth, true);
    layout->AddChild(cancel);
    layout->AddChild(ok);
    layout->Pop();
    SetKeyButtons(ok, cancel);
    AddChild(layout);
    SetPreFocusView(fDurationField);
}

void TransitionDurationDlog::UpdateData(bool save) {
    VexoDoc* doc = fPage->Doc();
    if (!save) {
        // A page with no stored value shows kDefaultDuration, 12; nothing is written to the page
        // until the dialog saves.
        fDurationField->SetValue(fPage->Metadata()->GetOr("transition_duration", kDefaultDuration));
        fDurationField->SelectAll();
        fDurationField->Focus(true);
        return;
    }
    // Undo is prepared before the metadata changes, so that the step starts from the old value. A
    // page without a document skips this block and is still given the new duration.
    if (doc) {
        doc->SetDirty();
        doc->PrepUndo(fPage, true);
    }
    fPage->Metadata()->Set("transition_duration", fDurationField->IntValue());
}

bool TransitionDurationDlog::ValidateData() {
    // Both ends count as valid: 1 and 1000 pass, 0 and 1001 do not. UpdateData(true) has no range
    // check of its own.
    return ValidateInt(fDurationField, 1, kLongest);
}
