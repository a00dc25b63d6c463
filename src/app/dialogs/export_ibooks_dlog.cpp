/*
 * Offers just the style pop-up and sets the other options itself, leaving the folder and the two
 * passes of OK to the base class.
 */
#include "app/dialogs/export_ibooks_dlog.h"

#include "base/text/app_strings.h"
#include "gui/widgets/qk_popup_menu.h"
#include "gui/widgets/qk_static_text.h"
#include "gui/window/qk_layout_view.h"

namespace {

constexpr int kGapAbove = 10;
constexpr int kGapAboveButtons = 50;

}  // namespace

ExportIBooksDlog::ExportIBooksDlog(VexoDoc* doc, ExportIBooksOptions* options, QK_Wnd* owner)
    : ExportFolderDlog(AppString("/Dialogs/ExportIBooks/Title=Export iBooks Widget"), doc, options, owner,
                       AppString("/Dialogs/ExportIBooks/None=None"),
                       AppString("/Dialogs/ExportIBooks/ExportAs=Export As"), "ExportIBooksDlog") {
    QK_LayoutView* layout = BeginLayout();
    layout->AddPadding(kGapAbove);
    layout->AddChild(new QK_StaticText(AppString("/Dialogs/ExportIBooks/Stylesheet=Custom Style sheet")));
    layout->AddChild(MakeStylePopup());
    FinishLayout(layout, kGapAboveButtons);
}

void ExportIBooksDlog::UpdateData(bool save) {
    if (!save)
        return LoadStyle();
    StoreStyle();
    // Neither option has a control here, so saving overwrites whatever the caller had put there,
    // while loading leaves both as they are.
    fOptions->fScaleImages = true;
    fOptions->fFullScreen = true;
}
