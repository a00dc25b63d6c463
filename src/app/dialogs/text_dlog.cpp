#include "app/dialogs/text_dlog.h"

#include "app/dialogs/text_options_view.h"
#include "base/text/app_strings.h"
#include "engine/vexo_globals.h"
#include "gui/widgets/qk_button.h"

namespace {

constexpr int kButtonWidth = 64;

}  // namespace

TextDlog::TextDlog(VexoDoc* doc, QK_Wnd* owner, bool layerOnly, bool forceLayer)
    : QK_Dialog(AppString("/Dialogs/InsertText/Title=Insert Text"), owner), fDoc(doc) {
    RestoreLocation("TextDlog");
    VexoGlobals::InsertText.fInheritedStyleName.Free();
    VexoGlobals::InsertText.fInheritedStyleName2.Free();
    fView = new TextOptionsView(doc, nullptr, layerOnly, forceLayer);
    auto* cancel = new QK_Button(AppString("/Strings/Cancel=Cancel"), MSG_CANCEL, kButtonWidth);
    auto* ok = new QK_Button(AppString("/Strings/OK=OK"), MSG_OK, kButtonWidth, true);
    fView->PushH(ALIGN_RIGHT);
    fView->AddChild(cancel);
    fView->AddChild(ok);
    fView->Pop();
    SetKeyButtons(ok, cancel);
    AddChild(fView);
}

void TextDlog::UpdateData(bool save) {
    fView->UpdateData(save);
    if (!save && std::exchange(fFocusPending, false))
        fView->ResetFocus();
}

bool TextDlog::ValidateData() {
    return fView->ValidateData();
}
