// The Panel box of a panel and the Floating Object box of a floater. The panel settings go to the panel that holds
// each selected layer.

#include <algorithm>
#include <cmath>

#include "app/dialogs/form/dialog_form.h"
#include "app/dialogs/layer/brush_pad.h"
#include "app/dialogs/layer/general_tab.h"
#include "app/dialogs/layer_dlog.h"
#include "base/text/app_strings.h"
#include "engine/document/vexo_doc.h"
#include "engine/layer/base/vexo_layer.h"
#include "engine/mesh/m_mesh.h"
#include "engine/mesh/m_shape.h"
#include "engine/story/plix_utils.h"
#include "engine/story/scene_style.h"
#include "engine/story/story_settings.h"
#include "engine/style/m_style.h"
#include "gui/widgets/qk_box.h"
#include "gui/widgets/qk_button.h"
#include "gui/widgets/qk_check_box.h"
#include "gui/widgets/qk_color_swatch.h"
#include "gui/widgets/qk_divider.h"
#include "gui/widgets/qk_static_text.h"
#include "gui/widgets/qk_text_control.h"
#include "gui/window/qk_layout_view.h"

namespace {

constexpr int kFieldWidth = 64;

/// By how much a panel enlarges its shape's line: the mean of its scales at frame 0. It may be 0.
float MeanScale(const VexoLayer& panel) {
    // Scales of 2 and 1 give 1.5, and z is left out. A mirrored panel with -1 and 1 gives 0, which
    // is why BindPanelShape checks the result of its division.
    const QK_Vector3 scale = panel.fScale.GetValue(0);
    return (scale.x + scale.y) * 0.5f;
}

// The dialog shows the first shape on behalf of the whole panel. The result is null when the panel
// has no mesh or an empty one, so callers must test it.
M_Shape* FirstShape(const VexoLayer* panel) {
    const M_Mesh* mesh = PlixUtils::PanelMesh(panel);
    return mesh && !mesh->Shapes().empty() ? mesh->Shapes().front().get() : nullptr;
}

// The two pointers are taken by reference because the row stores its new widgets in the caller's
// members. The panel and the floater each pass their own pair.
void AddDurationRow(QK_LayoutView& column, const char* label, QK_CheckBox*& automatic, QK_TextControl*& field) {
    column.AddChild(new QK_StaticText(AppString(label)));
    column.PushH(ALIGN_CENTER);
    automatic =
        new QK_CheckBox(AppString("/Dialogs/LayerSettings/GeneralTab/Automatic=Automatic"), LayerDlog::kStorySwitch);
    field = NewIntField(kFieldWidth);
    column.AddChild(automatic);
    column.AddChild(field);
    column.Pop();
}

// The key tells whether the length is automatic, while the caller supplies the number to show.
// With a stored 0 and a duration of 72, the box is ticked and the disabled field reads 72.
void FillDuration(QK_CheckBox& automatic, QK_TextControl& field, const VexoLayer& layer, const char* key,
                  int duration) {
    const bool isAutomatic = layer.Metadata()->GetInt(key) < 1;
    field.SetValue(duration);
    automatic.SetValue(isAutomatic);
    field.Enable(!isAutomatic);
}

// While the box is ticked the field's number is ignored and 0 frames are returned, so a length
// that is only on display is not written as a fixed one.
ShownDuration DurationShown(QK_CheckBox& automatic, QK_TextControl& field) {
    const bool isAutomatic = automatic.Value();
    return {isAutomatic, isAutomatic ? 0 : field.IntValue()};
}

}  // namespace

// Building

void GeneralTab::AddPanel(QK_LayoutView& row) {
    QK_LayoutView* column = &DialogForm::AddSection(row, AppString("/Dialogs/LayerSettings/GeneralTab/Panel=Panel"));
    // An edit-only panel gets no inherit box. The other methods therefore test fInheritStyle
    // before using it and treat a panel without the box as not inheriting.
    if (!fPanel->IsEditOnly()) {
        fInheritStyle = new QK_CheckBox(
            AppString("/Dialogs/LayerSettings/GeneralTab/InheritsDefaultStyleFromScene=Inherits default style from "
                      "scene"),
            LayerDlog::kStorySwitch);
        column->AddChild(fInheritStyle);
    }
    fApplyDefault =
        new QK_Button(AppString("/Dialogs/LayerSettings/GeneralTab/ApplyDefaultSettings=Apply Default Settings"),
                      LayerDlog::kApplyDefaultStyle);
    column->AddChildWithOptions(fApplyDefault, ALIGN_CENTER);
    column->AddChildWithOptions(new QK_Divider(false), ALIGN_FILL);

    column->PushH(ALIGN_TOP, 16);
    AddStyleRows(*column, fPanelFill, fPanelFillColor, fPanelStroke, fPanelStrokeColor, fPanelStrokeWidth);
    // This pad is given the panel itself, where the scene style pad gets a working copy. Brush
    // changes here go straight into the panel's shape, and a redraw is enough to show them.
    fBrushPad = new BrushPad(fDialog.Doc(), fPanel, LayerDlog::kBrushPad);
    column->AddChildWithOptions(fBrushPad, ALIGN_RIGHT);
    column->Pop();

    column->AddChildWithOptions(new QK_Divider(false), ALIGN_FILL);
    AddDurationRow(*column, "/Dialogs/LayerSettings/GeneralTab/PanelDuration=Panel duration", fPanelAutomatic,
                   fPanelDuration);
    column->AddChildWithOptions(new QK_Divider(false), ALIGN_FILL);
    fIgnoreAutoCamera =
        new QK_CheckBox(AppString("/Dialogs/LayerSettings/GeneralTab/IgnoreAutoCamera=Ignore auto camera"), 0);
    fAllowAnimation = new QK_CheckBox(AppString("/Dialogs/LayerSettings/GeneralTab/AllowAnimation=Allow animation"), 0);
    column->AddChild(fIgnoreAutoCamera);
    column->AddChild(fAllowAnimation);
}

void GeneralTab::AddFloater(QK_LayoutView& page) {
    QK_LayoutView* column =
        &DialogForm::AddSection(page, AppString("/Dialogs/LayerSettings/GeneralTab/FloatingObject=Floating Object"));
    AddDurationRow(*column, "/Dialogs/LayerSettings/GeneralTab/Duration=Duration", fFloaterAutomatic, fFloaterDuration);
    column->AddChildWithOptions(new QK_Divider(false), ALIGN_FILL);
    // The panel box uses this same member for its own check box. A dialog should build only one of
    // the two boxes, or the later one takes over the pointer.
    fIgnoreAutoCamera =
        new QK_CheckBox(AppString("/Dialogs/LayerSettings/GeneralTab/IgnoreAutoCamera=Ignore auto camera"), 0);
    column->AddChild(fIgnoreAutoCamera);
}

// Binding

std::vector<VexoLayer*> GeneralTab::PanelsWritten(const std::vector<VexoLayer*>& targets) const {
    // Maps each target to the panel that holds it, skipping targets without one and keeping the
    // order of first appearance. Layers A and B in panel P and layer C in panel Q give P, Q, so a
    // panel with several selected layers is written once.
    std::vector<VexoLayer*> panels;
    // When the dialog is not showing a panel the list is empty, which turns every writer that
    // loops over it into a no-op.
    if (!fIsPanel)
        return panels;
    for (VexoLayer* target : targets)
        if (VexoLayer* panel = PlixUtils::ParentPanel(target);
            panel && std::ranges::find(panels, panel) == panels.end())
            panels.push_back(panel);
    return panels;
}

std::vector<VexoLayer*> GeneralTab::TargetPanels() const {
    return PanelsWritten(Targets());
}

void GeneralTab::ForEachStyledPanel(const std::function<void(VexoLayer& panel)>& write) const {
    // An inheriting panel takes its page's style in place of the dialog's, and a panel without a shape has none.
    if ((fInheritStyle && fInheritStyle->Value()) || !PlixUtils::PanelMesh(fPanel))
        return;
    // The first test concerned the panel on show; here each selected panel is asked for itself.
    // Another selected panel may still inherit, or have no mesh, even when the one shown does not.
    for (VexoLayer* panel : TargetPanels())
        if (!PlixUtils::PanelInheritsDefaultStyle(panel) && PlixUtils::PanelMesh(panel))
            write(*panel);
}

void GeneralTab::BindPanel() {
    // The writers capture this helper by value because they outlive this call; a reference would
    // dangle. It asks for the target panels when a write happens, so it follows the targets of
    // that moment.
    const auto forEachPanel = [this](const std::function<void(VexoLayer&)>& write) {
        for (VexoLayer* panel : TargetPanels())
            write(*panel);
    };
    // The inherit flag is bound ahead of the shape settings because ForEachStyledPanel reads each
    // panel's stored flag. Once a cleared box has been written, the panel accepts the fill and
    // stroke values that come after it.
    fBindings.Bind<bool>(
        [this] { return fInheritStyle && fInheritStyle->Value(); },
        [forEachPanel](const bool& inherits) {
            forEachPanel([&](VexoLayer& panel) { PlixUtils::SetPanelInheritsDefaultStyle(&panel, inherits); });
        });
    BindPanelShape();
    fBindings.Bind<ShownDuration>(
        [this] { return DurationShown(*fPanelAutomatic, *fPanelDuration); },
        [forEachPanel](const ShownDuration& duration) {
            forEachPanel([&](VexoLayer& panel) { PlixUtils::SetPanelDuration(&panel, duration.frames); });
        });
    fBindings.Bind<bool>([this] { return fIgnoreAutoCamera->Value(); },
                         [forEachPanel](const bool& ignores) {
                             forEachPanel([&](VexoLayer& panel) { PlixUtils::SetImmuneToAutoCamera(&panel, ignores); });
                         });
    fBindings.Bind<bool>([this] { return fAllowAnimation->Value(); },
                         [forEachPanel](const bool& animatable) {
                             forEachPanel([&](VexoLayer& panel) { PlixUtils::SetAnimatable(&panel, animatable); });
                         });
}

void GeneralTab::BindPanelShape() {
    // Writes to all shapes of a panel, although the dialog shows only the first. The mesh can be
    // used without a test here, since ForEachStyledPanel skips panels that have none.
    const auto forEachShape = [this](const std::function<void(M_Shape&, VexoLayer&)>& write) {
        ForEachStyledPanel([&](VexoLayer& panel) {
            for (const auto& shape : PlixUtils::PanelMesh(&panel)->Shapes())
                write(*shape, panel);
        });
    };
    fBindings.Bind<bool>(
        [this] { return fPanelFill->Value(); },
        [forEachShape](const bool& on) { forEachShape([&](M_Shape& shape, VexoLayer&) { shape.fHasFill = on; }); });
    fBindings.Bind<rgb_color>(
        [this] { return fPanelFillColor->Value(); },
        [forEachShape](const rgb_color& color) {
            // Only the colour at frame 0 is set, the one FillPanel shows.
            forEachShape([&](M_Shape& shape, VexoLayer&) { shape.fMyStyle.fFillCol.SetValue(0, color); });
        });
    fBindings.Bind<bool>(
        [this] { return fPanelStroke->Value(); },
        [forEachShape](const bool& on) { forEachShape([&](M_Shape& shape, VexoLayer&) { shape.fHasOutline = on; }); });
    fBindings.Bind<rgb_color>(
        [this] { return fPanelStrokeColor->Value(); },
        [forEachShape](const rgb_color& color) {
            forEachShape([&](M_Shape& shape, VexoLayer&) { shape.fMyStyle.fLineCol.SetValue(0, color); });
        });
    // The field shows the line as wide as the panel's scale makes it.
    fBindings.Bind<int>([this] { return fPanelStrokeWidth->IntValue(); },
                        [this, forEachShape](const int& pixels) {
                            forEachShape([&](M_Shape& shape, VexoLayer& panel) {
                                // Undoes both the pixel height and the panel's own scale. With a
                                // height of 1200 and a mean scale of 2, 6 pixels become 6 / 1200 /
                                // 2 = 0.0025. The scale is that of each panel written, so equal
                                // pixels can mean different stored widths.
                                const float width = float(pixels) / Height() / MeanScale(panel);
                                // A mean scale of 0 gives infinity, or not-a-number when the field
                                // is 0 as well. The shape then keeps the width it had.
                                if (std::isfinite(width))
                                    shape.fMyStyle.fLineWidth = width;
                            });
                        });
}

void GeneralTab::BindFloater() {
    // Floaters are the selected layers themselves, picked out by this test, whereas panel settings
    // go to the panel around each selected layer.
    const auto isFloater = [](VexoLayer& layer) { return PlixUtils::IsFloater(&layer); };
    fBindings.Bind<ShownDuration>(
        [this] { return DurationShown(*fFloaterAutomatic, *fFloaterDuration); },
        [this, isFloater](const ShownDuration& duration) {
            ForEach(isFloater, [&](VexoLayer& floater) { PlixUtils::SetFloaterDuration(&floater, duration.frames); });
        });
    fBindings.Bind<bool>([this] { return fIgnoreAutoCamera->Value(); },
                         [this, isFloater](const bool& ignores) {
                             ForEach(isFloater,
                                     [&](VexoLayer& floater) { PlixUtils::SetImmuneToAutoCamera(&floater, ignores); });
                         });
}

// Filling and enabling

void GeneralTab::FillPanel() {
    VexoLayer& panel = *fPanel;
    if (fInheritStyle)
        fInheritStyle->SetValue(PlixUtils::PanelInheritsDefaultStyle(&panel));
    // Asks the box that was just filled, so a panel without the box goes on to the next branch and
    // shows its own shape.
    if (fInheritStyle && fInheritStyle->Value()) {
        // The shape has the page's style already, brush and all, which the dialog only shows.
        UpdatePanelSettingsFromSceneDefault(false);
        for (QK_View* control : {static_cast<QK_View*>(fApplyDefault), static_cast<QK_View*>(fPanelFill),
                                 static_cast<QK_View*>(fPanelFillColor), static_cast<QK_View*>(fPanelStroke),
                                 static_cast<QK_View*>(fPanelStrokeColor), static_cast<QK_View*>(fPanelStrokeWidth),
                                 static_cast<QK_View*>(fBrushPad)})
            control->Enable(false);
    } else if (const M_Shape* shape = FirstShape(&panel)) {
        // The fill and stroke controls are filled only when there is a shape. For a panel without
        // one they keep their state, and ForEachStyledPanel writes nothing from them.
        fPanelFill->SetValue(shape->fHasFill);
        fPanelFillColor->SetValue(shape->fMyStyle.fFillCol.GetValue(0));
        fPanelStroke->SetValue(shape->fHasOutline);
        fPanelStrokeColor->SetValue(shape->fMyStyle.fLineCol.GetValue(0));
        // The reverse of the stroke binding: 0.0025 * 1200 * 2 shows as 6. The field holds whole
        // pixels, so a width that falls between two of them is shown rounded.
        fPanelStrokeWidth->SetValue(RoundToPixels(shape->fMyStyle.fLineWidth * Height() * MeanScale(panel)));
        fPanelFillColor->Enable(fPanelFill->Value());
        fPanelStrokeColor->Enable(fPanelStroke->Value());
        fPanelStrokeWidth->Enable(fPanelStroke->Value());
        fBrushPad->Enable(fPanelStroke->Value());
    }
    FillDuration(*fPanelAutomatic, *fPanelDuration, panel, kPanelDurationKey, PlixUtils::PanelDuration(&panel, false));
    fIgnoreAutoCamera->SetValue(PlixUtils::IsImmuneToAutoCamera(&panel));
    fAllowAnimation->SetValue(PlixUtils::IsAnimatable(&panel));
}

void GeneralTab::FillFloater() {
    VexoLayer& floater = *Primary();
    FillDuration(*fFloaterAutomatic, *fFloaterDuration, floater, kFloaterDurationKey,
                 PlixUtils::FloaterDuration(&floater, false));
    fIgnoreAutoCamera->SetValue(PlixUtils::IsImmuneToAutoCamera(&floater));
}

// Brings the panel controls in line with the check boxes. When inheriting is switched off nothing
// is refilled here: the page's values stay in the controls and become the starting point for
// editing.
void GeneralTab::UpdatePanelControls() {
    const bool inherits = fInheritStyle && fInheritStyle->Value();
    // Passing true also puts the page's brush into the panel's shape, which FillPanel avoids
    // because there the panel is merely being shown.
    if (inherits)
        UpdatePanelSettingsFromSceneDefault(true);
    for (QK_View* control :
         {static_cast<QK_View*>(fApplyDefault), static_cast<QK_View*>(fPanelFill), static_cast<QK_View*>(fPanelStroke)})
        control->Enable(!inherits);
    fPanelFillColor->Enable(!inherits && fPanelFill->Value());
    for (QK_View* control : {static_cast<QK_View*>(fPanelStrokeColor), static_cast<QK_View*>(fPanelStrokeWidth),
                             static_cast<QK_View*>(fBrushPad)})
        control->Enable(!inherits && fPanelStroke->Value());
    fPanelDuration->Enable(!fPanelAutomatic->Value());
}

// Shows the page's style in the panel's controls. If the page has no style, the controls keep what
// they show and no brush is copied.
void GeneralTab::UpdatePanelSettingsFromSceneDefault(bool copyBrush) {
    const std::unique_ptr<SceneStyle> style = PlixUtils::PageStyle(PlixUtils::ParentPage(fPanel));
    if (!style)
        return;
    fPanelFill->SetValue(style->fPanelFill);
    fPanelStroke->SetValue(style->fPanelStroke);
    fPanelFillColor->SetValue(style->fPanelStyle->fFillCol.GetValue(0));
    fPanelStrokeColor->SetValue(style->fPanelStyle->fLineCol.GetValue(0));
    // A page's width is a plain fraction of the height, so no panel scale enters here: 0.005 at a
    // height of 1200 shows as 6 for a panel of any size.
    fPanelStrokeWidth->SetValue(RoundToPixels(style->fPanelStrokeWidth * Height()));
    // The brush, unlike the rest, reaches the panel's shape at once.
    if (copyBrush)
        CopyPageBrush();
}

void GeneralTab::CopyPageBrush() {
    M_Shape* shape = FirstShape(fPanel);
    const std::unique_ptr<SceneStyle> style = PlixUtils::PageStyle(PlixUtils::ParentPage(fPanel));
    if (!shape || !style)
        return;
    // Only the first change records the original brush. Recording again on a later change would
    // save a brush the dialog itself had put there, and TakeBackBrush could no longer restore the
    // real one.
    if (!fOriginalBrush)
        fOriginalBrush = StyleBrush::Of(shape->fMyStyle);
    CopyBrush(*style->fPanelStyle, shape->fMyStyle);
    fBrushPad->Redraw();
}

// Puts a brush into the shown panel's first shape at once. With stored true no original is
// recorded, so TakeBackBrush can go back only to one that was recorded before.
void GeneralTab::PutPanelBrush(const StyleBrush& brush, bool stored) {
    M_Shape* shape = FirstShape(fPanel);
    if (!shape)
        return;
    // This must come before PutInto, which overwrites the brush that is being saved.
    if (!fOriginalBrush && !stored)
        fOriginalBrush = StyleBrush::Of(shape->fMyStyle);
    brush.PutInto(shape->fMyStyle);
    fBrushPad->Redraw();
}

// Restores the brush the shape had before the dialog changed it and returns the one it replaces,
// so that the caller can put it in again. An empty result means nothing was restored.
std::optional<StyleBrush> GeneralTab::TakeBackBrush() {
    // An undo or a deletion since the dialog opened may have made the panel anew, or taken it away.
    if (!fOriginalBrush || !fDialog.Doc() || !fDialog.Doc()->IsLayerValid(fPanel))
        return std::nullopt;
    // The shape is looked up afresh rather than remembered, and only after the document has
    // confirmed the panel, because the lookup reads through fPanel.
    M_Shape* shape = FirstShape(fPanel);
    if (!shape)
        return std::nullopt;
    // Read before the original goes back in, or the returned brush would be the original itself.
    const StyleBrush shown = StyleBrush::Of(shape->fMyStyle);
    fOriginalBrush->PutInto(shape->fMyStyle);
    // Clearing it makes a second call do nothing and lets the next brush change record a new
    // original.
    fOriginalBrush.reset();
    fBrushPad->Redraw();
    return shown;
}

void GeneralTab::EditPanelBrush() {
    // The test of fIsPanel comes first so that fPanel is looked into only when the dialog is
    // showing a panel.
    M_Shape* shape = fIsPanel ? FirstShape(fPanel) : nullptr;
    if (!shape)
        return;
    // The choice reaches the shape immediately, and false has the earlier brush recorded so that
    // it can be taken back. No chosen brush leaves the shape as it is.
    if (const std::optional<StyleBrush> chosen = ChooseStyleBrush(StyleBrush::Of(shape->fMyStyle), fDialog.Window()))
        PutPanelBrush(*chosen, false);
}
