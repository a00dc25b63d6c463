/*
 * Shows the grid options in two boxes, one for the animation's frames and one for the fit to the
 * panel, above the OK and Cancel buttons. The base class supplies the helpers that build the
 * fields and move the frames, and UpdateData connects them to the caller's GridParams. That object
 * is held by reference, so it must outlive the dialog.
 */
#include "app/dialogs/grid_dialog.h"

#include "base/text/app_strings.h"
#include "gui/widgets/qk_text_control.h"
#include "gui/window/qk_layout_view.h"

namespace {

constexpr QK_Point kMargin(16, 16);

}  // namespace

GridDialog::GridDialog(VexoDoc* doc, GridParams& params, bool fitAvailable, QK_Wnd* owner)
    : ArrangeDialog(AppString("/Windows/GridSettings/Title=Grid"), doc, fitAvailable, owner), fParams(params) {
    auto* layout = new QK_LayoutView(LAYOUT_COLUMN, DEFAULT_PADDING, kMargin);
    QK_LayoutView* animation = BeginBox(layout, AppString("/Windows/GridSettings/Animation/Animation=Animation"));
    AddFrameFields(animation, AppString("/Windows/GridSettings/Animation/Start=Start Frame:"),
                   AppString("/Windows/GridSettings/Animation/End=End Frame:"));
    AddInfo(animation, AppString("/Windows/GridSettings/Animation/InfoNew1=If the start and end frames both have "
                                 "values, and end frame > start frame, then you will create an animated grid layout."));
    AddInfo(
        animation,
        AppString("/Windows/GridSettings/Animation/InfoNew2=In all other cases, you get a static grid at frame 0."));
    QK_LayoutView* settings = BeginBox(layout, AppString("/Windows/GridSettings/Settings=Grid Settings"));
    AddFitCheck(settings, AppString("/Windows/GridSettings/Grid/FitToPanel=Fit grid to panel"));
    AddInfo(settings, AppString("/Windows/GridSettings/Grid/Info=Customize the look of the grid."));
    AddStandardOKAndCancelButtons(layout);
    AddChild(layout);
    SetPreFocusView(fStartText);
}

void GridDialog::UpdateData(bool save) {
    // Saving overwrites both frames and the fit flag in the caller's object. Loading passes
    // nothing from fParams, so values set there beforehand do not reach the fields.
    if (save)
        StoreFrames(fParams.fStartFrame, fParams.fEndFrame, fParams.fFitToPanel);
    else
        LoadFrames();
}
