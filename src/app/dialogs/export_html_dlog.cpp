/*
 * Lays out the style pop-up and two check boxes, and moves their values between the controls and
 * the caller's options. The constructor builds the controls, and UpdateData fills them or, when
 * saving, writes them back. Asking for the folder is left to the base class.
 */
#include "app/dialogs/export_html_dlog.h"

#include "base/text/app_strings.h"
#include "gui/widgets/qk_check_box.h"
#include "gui/widgets/qk_popup_menu.h"
#include "gui/widgets/qk_static_text.h"
#include "gui/window/qk_layout_view.h"

namespace {

constexpr int kGapAboveSwitches = 5;
constexpr int kGapAboveButtons = 155;

}  // namespace

// The options must not be null, since they are read during construction, and must outlive the
// dialog, which writes to them on saving.
ExportHTMLDlog::ExportHTMLDlog(VexoDoc* doc, ExportHTMLOptions* options, QK_Wnd* owner)
    : ExportFolderDlog(AppString("/Dialogs/ExportHTML5/Title=Export HTML5"), doc, options, owner,
                       AppString("/Dialogs/ExportHTML/None=None"), AppString("/Dialogs/ExportHTML/ExportAs=Export As"),
                       "ExportHTMLDlog") {
    QK_LayoutView* layout = BeginLayout();
    layout->PushH();
    layout->AddChildWithOptions(new QK_StaticText(AppString("/Dialogs/ExportHTML/Stylesheet=Style sheet")),
                                ALIGN_CENTER);
    layout->AddChildWithOptions(MakeStylePopup(), ALIGN_CENTER);
    layout->Pop();
    layout->AddPadding(kGapAboveSwitches);
    fScaleImages = new QK_CheckBox(AppString("/Dialogs/ExportHTML/ScaleImages=Scale images for the Web"), 0);
    fFullScreen = new QK_CheckBox(AppString("/Dialogs/ExportHTML/FullScreenPlayback=Full-screen playback"), 0);
    fScaleImages->SetValue(options->fScaleImages);
    layout->AddChild(fScaleImages);
    layout->AddChild(fFullScreen);
    FinishLayout(layout, kGapAboveButtons);
}

void ExportHTMLDlog::UpdateData(bool save) {
    if (!save) {
        // Unlike the two check boxes, the style does not come from the options.
        LoadStyle();
        fScaleImages->SetValue(fOptions->fScaleImages);
        fFullScreen->SetValue(fOptions->fFullScreen);
        return;
    }
    // A style whose folder has gone is stored as an empty path, the same as no style.
    StoreStyle();
    fOptions->fScaleImages = fScaleImages->Value();
    fOptions->fFullScreen = fFullScreen->Value();
}
