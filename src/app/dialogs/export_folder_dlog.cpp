/*
 * Gives export dialogs a style pop-up and an OK that takes two passes. The first MSG_OK has no
 * path and opens the folder chooser; the chooser's answer has one, which sets the export folder
 * and lets the base class go on. A subclass fills its column between BeginLayout and FinishLayout,
 * and has to call MakeStylePopup before LoadStyle or StoreStyle, which use that menu.
 */
#include "app/dialogs/export_folder_dlog.h"

#include "app/dialogs/export_style_menu.h"
#include "gui/widgets/qk_popup_menu.h"
#include "gui/window/qk_app.h"
#include "gui/window/qk_layout_view.h"
#include "gui/window/qk_wnd.h"

ExportFolderDlog::ExportFolderDlog(const char* title, VexoDoc* doc, ExportHTMLOptions* options, QK_Wnd* owner,
                                   const char* noStyleLabel, const char* chooserTitle, const char* placementKey)
    : QK_Dialog(title, owner), fDoc(doc), fOptions(options), fNoStyleLabel(noStyleLabel), fChooserTitle(chooserTitle) {
    RestoreLocation(placementKey);
}

QK_LayoutView* ExportFolderDlog::BeginLayout() {
    return new QK_LayoutView(LAYOUT_COLUMN, DEFAULT_PADDING, {DEFAULT_PADDING, DEFAULT_PADDING});
}

void ExportFolderDlog::FinishLayout(QK_LayoutView* layout, int gapAboveButtons) {
    layout->AddPadding(gapAboveButtons);
    AddStandardOKAndCancelButtons(layout);
    AddChild(layout);
}

QK_PopupMenu* ExportFolderDlog::MakeStylePopup() {
    constexpr int kStyleMenuWidth = 180;
    fStyleMenu = new QK_PopupMenu(kStyleMenuWidth, true);
    fStyleMenu->SetMenu(MakeExportStyleMenu(fNoStyleLabel));
    return fStyleMenu;
}

void ExportFolderDlog::LoadStyle() {
    // The choice starts afresh each time; the path stored in the options is not consulted.
    CheckFirstExportStyle(fStyleMenu);
}

void ExportFolderDlog::StoreStyle() {
    fOptions->fStyleSheetPath = CheckedExportStyleFolder(fStyleMenu);
}

void ExportFolderDlog::HandleMessage(QK_Message* message) {
    if (message->fWhat != MSG_OK)
        return QK_Dialog::HandleMessage(message);
    QK_String folder;
    if (!message->Get("path", &folder)) {
        // The chooser answers with MSG_OK and the folder; cancelling it leaves the dialog open.
        QK_App::ChooseFolderDialog(Window(), fChooserTitle, this, MSG_OK);
        return;
    }
    // The folder is set before the base class handles OK, so it is in place when the dialog ends.
    // The document must not be null here.
    fOptions->fExportFolder = ExportFolderFor(folder, *fDoc);
    QK_Dialog::HandleMessage(message);
}
