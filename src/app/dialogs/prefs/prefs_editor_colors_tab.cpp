/*
 * Builds the page for the edit view's colours and the default stroke width. The colours are edited
 * through the ColorSwatchTable handed in, which points straight at the VexoGlobals variables,
 * while the width goes through fBindings. Load sets up that binding, so it has to run before Store
 * can write a width. Reset changes the globals first and then has the dialog refill its controls.
 */
#include "app/dialogs/prefs/prefs_editor_colors_tab.h"

#include "app/dialogs/prefs/color_swatch_table.h"
#include "base/message/qk_message.h"
#include "base/text/app_strings.h"
#include "engine/vexo_globals.h"
#include "gui/widgets/qk_button.h"
#include "gui/widgets/qk_dialog.h"
#include "gui/widgets/qk_static_text.h"
#include "gui/widgets/qk_text_control.h"
#include "gui/window/qk_layout_view.h"

namespace {

constexpr int kButtonWidth = 64;
/// What Reset gives: 8 pixels in a frame of 486.
constexpr float kResetLineWidth = 0.016460905f;

}  // namespace

PrefsEditorColorsTab::PrefsEditorColorsTab(QK_Dialog& dialog, ColorSwatchTable& swatches)
    : PrefsTab(dialog), fSwatches(swatches) {
    using G = VexoGlobals;
    const std::pair<const char*, rgb_color*> columns[2][4] = {
        {{"/Dialogs/Preferences/PanelFill=Panel fill", &G::FillCol},
         {"/Dialogs/Preferences/PanelStroke=Panel stroke", &G::LineCol},
         {"/Dialogs/Preferences/SelectedObject=Selected object", &G::SelCol},
         {"/Dialogs/Preferences/Grid=Grid", &G::GridCol}},
        {{"/Dialogs/Preferences/CameraOutline=Camera outline", &G::CameraBoundsCol},
         {"/Dialogs/Preferences/CameraShade=Camera shade", &G::CameraShadeCol},
         {"/Dialogs/Preferences/CameraTarget=Camera target", &G::CameraTargetCol},
         {"/Dialogs/Preferences/Guides=Guides", &G::GuideCol}},
    };
    fPage->PushV(ALIGN_CENTER);
    fPage->PushH(ALIGN_CENTER, 3 * DEFAULT_PADDING);
    // The table adds each label and swatch to whichever column is open, hence a push and pop round
    // each group of four.
    for (const auto& column : columns) {
        fPage->PushV(ALIGN_TOP, 0);
        for (const auto& [label, target] : column)
            fSwatches.Add(fPage, AppString(label), target);
        fPage->Pop();
    }
    fPage->Pop();
    fStrokeWidth = new QK_TextControl(64, "100.00", 0, FIELD_UFLOAT);
    fPage->PushH(ALIGN_CENTER);
    fPage->AddChildWithOptions(
        new QK_StaticText(AppString("/Dialogs/Preferences/DefaultStrokeWidth=Default stroke width:")), ALIGN_CENTER);
    fPage->AddChild(fStrokeWidth);
    fPage->Pop();
    fPage->AddChildWithOptions(new QK_Button(AppString("/Dialogs/Preferences/Reset=Reset"), kReset, kButtonWidth),
                               ALIGN_CENTER);
    fPage->Pop();
}

void PrefsEditorColorsTab::Load() {
    // LineWidth is a fraction of the project height, but the field shows pixels: at a height of
    // 486, 0.0164609 shows as 8, and typing 8 stores 8 / 486.
    fStrokeWidth->SetValue(VexoGlobals::LineWidth * float(VexoGlobals::ProjHeight));
    // Dropping the old binding keeps repeated loads from leaving several for one field.
    fBindings.Clear();
    fBindings.Bind<float>([this] { return fStrokeWidth->FloatValue(); },
                          [](float pixels) { VexoGlobals::LineWidth = pixels / float(VexoGlobals::ProjHeight); });
}

void PrefsEditorColorsTab::Store() {
    fBindings.Store();
}

// Takes effect on the globals at once, without waiting for Store, and also sets BackCol, ElemCol
// and InacCol, which have no swatch on this page.
void PrefsEditorColorsTab::Reset() {
    using G = VexoGlobals;
    G::BackCol = {241, 242, 228, 255};
    G::ElemCol = {51, 102, 102, 255};
    G::SelCol = {101, 187, 253, 255};
    G::InacCol = {203, 152, 152, 255};
    G::FillCol = {192, 192, 192, 255};
    G::LineCol = {0, 0, 0, 255};
    G::GridCol = {72, 86, 98, 255};
    G::CameraShadeCol = {107, 45, 45, 255};
    G::CameraBoundsCol = {137, 31, 31, 255};
    G::GuideCol = {200, 200, 200, 255};
    G::CameraTargetCol = {128, 255, 128, 255};
    G::LineWidth = kResetLineWidth;
    // False means load, not store, so this has to follow the assignments above.
    fDialog.UpdateData(false);
    fDialog.InitBackground();
    fDialog.Refresh();
}

bool PrefsEditorColorsTab::Handle(QK_Message& message) {
    if (message.fWhat != kReset)
        return false;
    Reset();
    return true;
}
