/*
 * Wraps a TextOptionsView in a dialog: loading, storing and validation all go to the view, which
 * is built after the inherited style names are freed.
 */
#include "app/dialogs/text_dlog.h"

#include "app/dialogs/text_options_view.h"
#include "base/text/app_strings.h"
#include "engine/vexo_globals.h"

TextDlog::TextDlog(VexoDoc* doc, QK_Wnd* owner, bool layerOnly, bool forceLayer)
    : QK_Dialog(AppString("/Dialogs/InsertText/Title=Insert Text"), owner), fDoc(doc) {
    RestoreLocation("TextDlog");
    VexoGlobals::InsertText.fInheritedStyleName.Free();
    VexoGlobals::InsertText.fInheritedStyleName2.Free();
    fView = new TextOptionsView(doc, nullptr, layerOnly, forceLayer);
    AddStandardOKAndCancelButtons(fView);
    AddChild(fView);
}

void TextDlog::UpdateData(bool save) {
    fView->UpdateData(save);
    // Only the first load resets the focus; later loads leave it where the user put it.
    if (!save && std::exchange(fFocusPending, false))
        fView->ResetFocus();
}

bool TextDlog::ValidateData() {
    return fView->ValidateData();
}
