/*
 * Builds a form with a name, a description and a status line, and turns its OK button into the
 * save itself. ValidateData checks the fields in turn; AskFor shows what is missing and puts the
 * user back in that field. The document is only borrowed through its pointer.
 */
#include "app/shell/save_template_dlog.h"

#include "app/shell/alerts.h"
#include "app/shell/project_template.h"
#include "gui/widgets/qk_button.h"
#include "gui/widgets/qk_dynamic_text.h"
#include "gui/widgets/qk_static_text.h"
#include "gui/widgets/qk_text_control.h"
#include "gui/window/qk_layout_view.h"

namespace {

constexpr int kFieldWidth = 276;
constexpr int kDescriptionLines = 3;

}  // namespace

SaveTemplateDlog::SaveTemplateDlog(QK_Wnd* owner, VexoDoc* doc)
    : QK_Dialog(AppString("/Dialogs/SaveTemplateDlog/Title=Save As A Template"), owner),
      fDoc(doc),
      fName(new QK_TextControl(kFieldWidth, "")),
      fDescription(new QK_TextControl(kFieldWidth, "", 0, FIELD_MULTILINE)),
      fStatus(new QK_DynamicText("", kFieldWidth)) {
    // Both fields are one line high until now; the description becomes three times as high as the
    // name, so it follows the font.
    fDescription->SetShapeForced(kFieldWidth, kDescriptionLines * fName->Height());
    auto* layout = new QK_LayoutView(LAYOUT_COLUMN, DEFAULT_PADDING, {DEFAULT_PADDING, DEFAULT_PADDING});
    const auto addText = [layout](const char* key) { layout->AddChild(new QK_StaticText(AppString(key))); };
    addText(
        "/Dialogs/SaveTemplateDlog/TemplatesAreDisplayed=Templates are shown in the list of available types when "
        "creating a new project");
    // One row holds two columns, the labels and then the fields; each Push needs its own Pop, or
    // the closing text would land inside the row.
    layout->PushH();
    layout->PushV();
    addText("/Dialogs/SaveTemplateDlog/TemplateName=Name:");
    addText("/Dialogs/SaveTemplateDlog/Description=Description:");
    layout->Pop();
    layout->PushV();
    layout->AddChild(fName);
    layout->AddChild(fDescription);
    layout->AddChild(fStatus);
    layout->Pop();
    layout->Pop();
    addText(
        "/Dialogs/SaveTemplateDlog/TemplatesAreSaved=This template will be saved in the Templates folder of your User "
        "Content folder");
    AddStandardOKAndCancelButtons(layout);
    // The default button exists only once the standard buttons have been added.
    DefaultButton()->SetLabel(AppString("/Strings/Save=Save"), false);
    AddChild(layout);
    SetPreFocusView(fName);
}

bool SaveTemplateDlog::AskFor(QK_TextControl* field, const char* request) {
    fStatus->SetValue(request);
    field->Focus(true);
    return false;
}

bool SaveTemplateDlog::ValidateData() {
    // The trimmed copy is what gets checked and saved, so a name of spaces alone counts as empty;
    // the field keeps what was typed.
    QK_String name = fName->Value();
    name.TrimLeft();
    name.TrimRight();
    if (name.IsEmpty())
        return AskFor(fName,
                      AppString("/Dialogs/SaveTemplateDlog/PleaseEnterName=Please enter a name for your template."));
    if (fDescription->Empty())
        return AskFor(
            fDescription,
            AppString(
                "/Dialogs/SaveTemplateDlog/PleaseEnterDescription=Please enter a description for your template."));
    if (SaveTemplate(*fDoc, name, fDescription->Value()))
        return true;
    Warn(AppString(
        "/Dialogs/SaveTemplateDlog/ErrorSavingTemplate=An error occurred while trying to save the template."));
    return false;
}
