/*
 * Edits the grid's style and spacing, which live in VexoGlobals and so apply to the whole program,
 * not to one document. UpdateData copies the globals into the controls or back, and ValidateData
 * limits the spacing. The style travels as a menu message: kSquare plus the style's number.
 */
#include "app/dialogs/grid_settings_dlog.h"

#include "base/text/app_strings.h"
#include "engine/vexo_globals.h"
#include "gui/widgets/qk_menu.h"
#include "gui/widgets/qk_popup_menu.h"
#include "gui/widgets/qk_static_text.h"
#include "gui/widgets/qk_text_control.h"
#include "gui/window/qk_layout_view.h"

namespace {

// Style 2, isometric, is message 5703; the menu items, the loading and the saving all depend on
// this order.
constexpr int kSquare = 5701;  ///< Then polar and isometric, in the order of QK_gridStyle.
constexpr int kStyleMenuWidth = 128;
constexpr int kSpacingWidth = 48;
constexpr int kSmallestSpacing = 1;
constexpr int kLargestSpacing = 1024;

}  // namespace

GridSettingsDlog::GridSettingsDlog(QK_Wnd* owner)
    : QK_Dialog(AppString("/Dialogs/GridSettingsDlog/Title=Grid Settings"), owner) {
    RestoreLocation("GridSettingsDlog");
    auto* menu = new QK_Menu("Grid Style");
    menu->AddItem(AppString("/Dialogs/GridSettingsDlog/Square=Square"), 0, kSquare);
    menu->AddItem(AppString("/Dialogs/GridSettingsDlog/Polar=Polar"), 0, kSquare + 1);
    menu->AddItem(AppString("/Dialogs/GridSettingsDlog/Isometric=Isometric"), 0, kSquare + 2);
    fStyleMenu = new QK_PopupMenu(kStyleMenuWidth, true);
    fStyleMenu->SetMenu(menu);
    // The spacing is a whole number of pixels.
    fSpacing = new QK_TextControl(kSpacingWidth, "", 0, FIELD_UINT);
    fSpacing->SetWheelInc(1);

    auto* layout = new QK_LayoutView(LAYOUT_COLUMN, DEFAULT_PADDING, {DEFAULT_PADDING, DEFAULT_PADDING});
    layout->PushH();
    layout->PushV();
    // The labels stand in a column of their own, so their order must match that of the controls
    // added below.
    for (const char* label : {AppString("/Dialogs/GridSettingsDlog/GridStyle=Grid style"),
                              AppString("/Dialogs/GridSettingsDlog/GridSpacing=Grid spacing")})
        layout->AddChildWithOptions(new QK_StaticText(label), ALIGN_RIGHT);
    layout->Pop();
    layout->PushV();
    layout->AddChild(fStyleMenu);
    layout->AddChild(fSpacing);
    layout->Pop();
    layout->Pop();
    AddStandardOKAndCancelButtons(layout);
    AddChild(layout);
    SetPreFocusView(fSpacing);
}

void GridSettingsDlog::UpdateData(bool save) {
    if (!save) {
        // Clears the former choice first, since saving takes the first checked item and an older
        // mark could win.
        fStyleMenu->Menu()->UncheckAll();
        fStyleMenu->Menu()->SetChecked(kSquare + VexoGlobals::GridStyle, true);
        fStyleMenu->Redraw();
        fSpacing->SetValue(VexoGlobals::GridSize);
        fSpacing->SelectAll();
        fSpacing->Focus(true);
        return;
    }
    // With no style checked, the message is not expected to reach kSquare, and the current style
    // then stays.
    if (const int checked = fStyleMenu->Menu()->FirstCheckedMsg(); checked >= kSquare)
        VexoGlobals::GridStyle = checked - kSquare;
    VexoGlobals::GridSize = fSpacing->IntValue();
    VexoGlobals::GridOn = true;
}

bool GridSettingsDlog::ValidateData() {
    // Accepts 1 to 1024, both included; zero is refused.
    return ValidateInt(fSpacing, kSmallestSpacing, kLargestSpacing);
}
