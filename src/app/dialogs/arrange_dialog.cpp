/*
 * Supplies the building blocks from which a derived dialog assembles its layout, and moves the
 * frame range and the fit switch between the controls and the caller's variables. AddFrameFields
 * and AddFitCheck create the controls that LoadFrames and StoreFrames use without a null test, so
 * both must run first.
 */
#include "app/dialogs/arrange_dialog.h"

#include "app/dialogs/form/label_column.h"
#include "app/dialogs/form/wrapped_text.h"
#include "base/text/app_strings.h"
#include "engine/document/vexo_doc.h"
#include "gui/widgets/qk_box.h"
#include "gui/widgets/qk_check_box.h"
#include "gui/widgets/qk_dynamic_text.h"
#include "gui/widgets/qk_static_text.h"
#include "gui/widgets/qk_text_control.h"
#include "gui/window/qk_layout_view.h"

namespace {

constexpr int kFrameFieldWidth = 100;
constexpr int kInfoWidth = 300;
constexpr QK_Point kBoxMargin(DEFAULT_PADDING, DEFAULT_PADDING);

}  // namespace

ArrangeDialog::ArrangeDialog(const char* title, VexoDoc* doc, bool fitAvailable, QK_Wnd* owner)
    : QK_Dialog(title, owner), fDoc(doc), fFitAvailable(fitAvailable) {}

QK_LayoutView* ArrangeDialog::BeginBox(QK_LayoutView* layout, const char* title) {
    auto* box = new QK_Box(title);
    auto* column = new QK_LayoutView(LAYOUT_COLUMN, DEFAULT_PADDING, kBoxMargin);
    box->AddChild(column);
    layout->AddChildWithOptions(box, ALIGN_FILL);
    return column;
}

void ArrangeDialog::AddInfo(QK_LayoutView* layout, const char* text) {
    layout->AddChild(NewWrappedText(text, kInfoWidth));
}

void ArrangeDialog::AddFrameFields(QK_LayoutView* layout, const char* startLabel, const char* endLabel) {
    fStartText = new QK_TextControl(kFrameFieldWidth, "", 0, FIELD_TEXT);
    fEndText = new QK_TextControl(kFrameFieldWidth, "0", 0, FIELD_TEXT);
    layout->PushH();
    // The labels take the height of a field, so that each stands level with its own.
    AddLabelColumn(*layout, {startLabel, endLabel}, {fStartText->PreferredSize().y}, kTextRight);
    layout->PushV();
    layout->AddChild(fStartText);
    layout->AddChild(fEndText);
    layout->Pop();
    layout->Pop();
}

void ArrangeDialog::AddFitCheck(QK_LayoutView* layout, const char* label) {
    fFitCheck = new QK_CheckBox(label, 0);
    fFitCheck->Enable(fFitAvailable);
    layout->AddChild(fFitCheck);
}

// Without a document the end is 0. The fit box starts checked wherever it is available.
void ArrangeDialog::LoadFrames() {
    fEndText->SetValue(fDoc ? fDoc->CurFrame() : 0);
    fFitCheck->SetValue(fFitAvailable);
}

// The end is read first because an empty start copies it: an end of 48 alone gives 48 to 48. A
// typed 0 is not empty and gives 0 to 48.
void ArrangeDialog::StoreFrames(int& start, int& end, bool& fitToPanel) {
    end = fEndText->IntValue();
    start = fStartText->Empty() ? end : fStartText->IntValue();
    fitToPanel = fFitCheck->Value();
}
