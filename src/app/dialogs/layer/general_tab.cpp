/*
 * Builds the General page of the layer dialog and moves values between its controls and the
 * layers. What the shown layer is (page, panel, floater or other) is settled in the constructor
 * and decides which controls exist; the rest stay null, and later steps test for that. AddControls
 * makes the controls and then the bindings, Fill loads the shown layer, Validate checks the
 * numbers, and the bindings write into the targets that suit each setting. AfterStore then passes
 * changed page styles on to the panels. Blur and outline widths are shown in pixels but stored as
 * fractions of Height().
 */
#include "app/dialogs/layer/general_tab.h"

#include "app/dialogs/form/dialog_form.h"
#include "app/dialogs/layer_dlog.h"
#include "base/text/app_strings.h"
#include "engine/document/vexo_doc.h"
#include "engine/layer/base/vexo_layer.h"
#include "engine/story/plix_utils.h"
#include "engine/story/scene_style.h"
#include "engine/story/story_settings.h"
#include "engine/vexo_globals.h"
#include "gui/widgets/qk_box.h"
#include "gui/widgets/qk_check_box.h"
#include "gui/widgets/qk_color_swatch.h"
#include "gui/widgets/qk_menu.h"
#include "gui/widgets/qk_popup_menu.h"
#include "gui/widgets/qk_static_text.h"
#include "gui/widgets/qk_text_control.h"
#include "gui/window/qk_layout_view.h"

namespace {

constexpr int kNameWidth = 256;
constexpr int kNumberWidth = 48;
constexpr int kOutlineWidth = 64;
constexpr int kBlendMenuWidth = 96;
constexpr int kSectionPadding = 8;
// The limits below serve twice, for the values that Fill shows and for those that Validate
// accepts, so the two cannot drift apart.
constexpr int kMostBlur = 256;
constexpr int kMostOpacity = 100;
constexpr int kMostOutline = 30;

// The position in this table is the blending mode number itself: Fill checks the item at
// kFirstBlendMode plus the layer's mode, and the binding hands the menu's index to
// SetBlendingMode. A layer of mode 3 therefore shows Overlay. Reordering the entries would change
// what existing layers show and what gets stored.
constexpr const char* kBlendModes[] = {
    "/Menus/LayerBlendMode/Normal=Normal", "/Menus/LayerBlendMode/Multiply=Multiply",
    "/Menus/LayerBlendMode/Screen=Screen", "/Menus/LayerBlendMode/Overlay=Overlay",
    "/Menus/LayerBlendMode/Add=Add",       "/Menus/LayerBlendMode/Difference=Difference",
    "/Menus/LayerBlendMode/Hue=Hue",       "/Menus/LayerBlendMode/Saturation=Saturation",
    "/Menus/LayerBlendMode/Color=Color",   "/Menus/LayerBlendMode/Luminosity=Luminosity",
};

/// The outline as the dialog compares it: the three controls are written together.
struct ShownOutline {
    // The defaulted comparison covers all three members, so a change to any one of them makes the
    // whole outline differ.
    bool on;
    int width;
    rgb_color color;
    bool operator==(const ShownOutline&) const = default;
};

// Also true for a panel itself, since ParentPanel gives a panel back as its own parent. Callers
// that want only the contents of a panel must rule it out with IsPanelItself.
bool InsidePanel(const VexoLayer& layer) {
    return PlixUtils::ParentPanel(&layer) != nullptr;
}

bool IsPanelItself(const VexoLayer& layer) {
    return PlixUtils::IsPanel(&layer);
}

/// Reads the setting without giving the layer the global default, as asking the story would.
bool MotionAssistOf(const VexoLayer& layer) {
    return layer.Metadata()->HasKey(kKeyframeSynchronizationKey)
               ? layer.Metadata()->GetBool(kKeyframeSynchronizationKey)
               : VexoGlobals::KeyframeSynchronization;
}

}  // namespace

// The three flags are read once and never updated, so they keep matching the controls that were
// built from them.
GeneralTab::GeneralTab(LayerDlog& dialog)
    : LayerTab(dialog),
      fPage(PlixUtils::ParentPage(dialog.ShownLayer())),
      fPanel(PlixUtils::ParentPanel(dialog.ShownLayer())),
      fIsPage(PlixUtils::IsPage(dialog.ShownLayer())),
      fIsPanel(PlixUtils::IsPanel(dialog.ShownLayer())),
      fIsFloater(PlixUtils::IsFloater(dialog.ShownLayer())) {}

// Defined here, where SceneStyle is a complete type; the header only declares it, and the
// unique_ptr needs the full type to delete it.
GeneralTab::~GeneralTab() = default;

// The name is left out because its binding is made with BindUncopied, which keeps one layer's name
// from being copied over the others.
const char* GeneralTab::CopyAllLabel() const {
    return "/Dialogs/LayerSettings/GeneralTab/CopyAllSettingsToOtherLayers=Copy all General settings to other selected "
           "layers (except Name)";
}

// Building

void GeneralTab::AddControls(QK_LayoutView& page) {
    // The order matters: the binding steps at the end skip a control that is still null, so
    // binding before building would silently leave settings unstored. A floater that is not a
    // panel gets both the outline section and its own.
    AddNameRow(page);
    if (!fIsPage) {
        fMotionAssist = new QK_CheckBox(AppString("/Dialogs/LayerSettings/GeneralTab/MotionAssist=Motion assist"), 0);
        page.AddChild(fMotionAssist);
    }
    page.PushH(ALIGN_TOP, kSectionPadding);
    AddCompositing(page);
    if (fIsPage)
        AddScene(page);
    else if (fIsPanel)
        AddPanel(page);
    else
        AddOutline(page);
    page.Pop();
    if (fIsPage)
        AddDefaultPanelStyle(page);
    else if (fIsFloater)
        AddFloater(page);

    BindCommon();
    if (fIsPage)
        BindPage();
    else if (fIsPanel)
        BindPanel();
    else
        BindOutline();
    if (fIsFloater)
        BindFloater();
}

void GeneralTab::AddNameRow(QK_LayoutView& page) {
    page.PushH(ALIGN_CENTER);
    page.AddChild(new QK_StaticText(AppString("/Dialogs/LayerSettings/GeneralTab/Name=Name")));
    fName = new QK_TextControl(kNameWidth, "");
    // The name of a patch layer can be seen here but not edited.
    fName->Enable(Primary()->LayerType() != LT_PATCH);
    page.AddChild(fName);
    page.Pop();
}

void GeneralTab::AddCompositing(QK_LayoutView& row) {
    const VexoLayer& layer = *Primary();
    QK_LayoutView* column = &DialogForm::AddSection(
        row, AppString("/Dialogs/LayerSettings/GeneralTab/CompositingEffects=Compositing Effects"));
    // A page has no Visible box, so fVisible stays null and both its binding and its filling are
    // skipped.
    if (!fIsPage) {
        fVisible = new QK_CheckBox(AppString("/Dialogs/LayerSettings/GeneralTab/Visible=Visible"), 0);
        column->AddChild(fVisible);
    }
    fBlur = NewIntField(kNumberWidth);
    fOpacity = NewIntField(kNumberWidth);
    fBlendMenu = new QK_PopupMenu(kBlendMenuWidth, true);
    auto* menu = new QK_Menu("Blending");
    // Each item's code is its mode number counted from kFirstBlendMode, which lets Fill find the
    // item again from the layer's mode.
    for (int mode = 0; mode < int(std::size(kBlendModes)); ++mode)
        menu->AddItem(AppString(kBlendModes[mode]), 0, LayerDlog::kFirstBlendMode + mode);
    fBlendMenu->SetMenu(menu);
    DialogForm::AddLabelledRows(
        *column,
        {{new QK_StaticText(AppString("/Dialogs/LayerSettings/GeneralTab/BlurRadius=Blur radius")), fBlur},
         {new QK_StaticText(AppString("/Dialogs/LayerSettings/GeneralTab/Opacity=Opacity (%)")), fOpacity},
         {new QK_StaticText(AppString("/Dialogs/LayerSettings/GeneralTab/BlendMode=Blend mode")), fBlendMenu}});
    // This condition and the next are opposites for anything but a page: a layer within a panel
    // can be masked by it, while a panel or a layer outside panels can be attached to the camera.
    // Such a layer gets exactly one of the two boxes.
    if (InsidePanel(layer) && !IsPanelItself(layer)) {
        fMask = new QK_CheckBox(AppString("/Dialogs/LayerSettings/GeneralTab/MaskThisLayer=Mask this layer"), 0);
        column->AddChild(fMask);
    }
    if (!fIsPage && (!InsidePanel(layer) || IsPanelItself(layer))) {
        fAttached =
            new QK_CheckBox(AppString("/Dialogs/LayerSettings/GeneralTab/AttachedToCamera=Attached to camera"), 0);
        column->AddChild(fAttached);
    }
}

void GeneralTab::AddOutline(QK_LayoutView& row) {
    QK_LayoutView* column =
        &DialogForm::AddSection(row, AppString("/Dialogs/LayerSettings/GeneralTab/Outline=Outline"));
    // The box carries a code so that a click reaches HandleControl, which then enables or disables
    // width and color.
    fOutlineOn =
        new QK_CheckBox(AppString("/Dialogs/LayerSettings/GeneralTab/OutlineOn=Outline on"), LayerDlog::kOutlineOn);
    column->AddChild(fOutlineOn);
    fOutlineWidth = NewIntField(kOutlineWidth);
    fOutlineColor = new QK_ColorSwatch({0, 0, 0, 255}, 0, true);
    SetSize(*fOutlineColor, kOutlineWidth, QK_BaseWidget::WidgetHeight());
    DialogForm::AddLabelledRows(
        *column, {{new QK_StaticText(AppString("/Dialogs/LayerSettings/GeneralTab/Width=Width")), fOutlineWidth},
                  {new QK_StaticText(AppString("/Dialogs/LayerSettings/GeneralTab/Color=Color")), fOutlineColor}});
}

/// The fill and stroke of a panel's shape, or of a page's default for them.
void GeneralTab::AddStyleRows(QK_LayoutView& row, QK_CheckBox*& fill, QK_ColorSwatch*& fillColor, QK_CheckBox*& stroke,
                              QK_ColorSwatch*& strokeColor, QK_TextControl*& width) {
    // The new controls are handed back through the reference parameters, so one builder can serve
    // separate sets of members. Both switches send kStorySwitch, which makes HandleControl refresh
    // the controls that depend on them. The check boxes also stand as the labels of their color
    // rows.
    row.PushV(ALIGN_LEFT);
    fill =
        new QK_CheckBox(AppString("/Dialogs/LayerSettings/GeneralTab/FillColor=Fill color"), LayerDlog::kStorySwitch);
    stroke = new QK_CheckBox(AppString("/Dialogs/LayerSettings/GeneralTab/StrokeColor=Stroke color"),
                             LayerDlog::kStorySwitch);
    fillColor = new QK_ColorSwatch({0, 0, 0, 255}, 0, false);
    strokeColor = new QK_ColorSwatch({0, 0, 0, 255}, 0, false);
    for (QK_ColorSwatch* swatch : {fillColor, strokeColor})
        SetSize(*swatch, kOutlineWidth, QK_BaseWidget::WidgetHeight());
    width = NewIntField(kOutlineWidth);
    DialogForm::AddLabelledRows(
        row, {{fill, fillColor},
              {stroke, strokeColor},
              {new QK_StaticText(AppString("/Dialogs/LayerSettings/GeneralTab/StrokeWidth=Stroke width")), width}});
    row.Pop();
}

// Binding: what each control writes, into which of the targets

void GeneralTab::BindCommon() {
    // Accepts each target, for the settings that any kind of layer has.
    const auto any = [](VexoLayer&) { return true; };
    // The binding's number is kept because ShowName needs it to rebase this one binding.
    fNameBinding = fBindings.BindUncopied<QK_String>(
        [this] { return QK_String(fName->Value()); },
        [this, any](const QK_String& name) { ForEach(any, [&](VexoLayer& layer) { layer.Rename(name); }); });
    if (fMotionAssist)
        fBindings.Bind<bool>([this] { return fMotionAssist->Value(); },
                             [this, any](const bool& on) {
                                 ForEach(any,
                                         [&](VexoLayer& layer) { PlixUtils::SetKeyframeSynchronization(&layer, on); });
                             });
    if (fVisible)
        fBindings.Bind<bool>([this] { return fVisible->Value(); },
                             [this, any](const bool& on) {
                                 // Visibility, blur and opacity are set at each target's own
                                 // current frame, so targets at different frames are each changed
                                 // where they stand.
                                 ForEach(any,
                                         [&](VexoLayer& layer) { layer.fVisibility.SetValue(layer.CurFrame(), on); });
                             });
    fBindings.Bind<int>(
        [this] { return fBlur->IntValue(); },
        [this, any](const int& pixels) {
            // Dividing by the height makes the blur independent of resolution: 12 pixels at a
            // height of 1200 are stored as 0.01, and Fill multiplies by the height to show 12
            // again.
            ForEach(any, [&](VexoLayer& layer) { layer.fBlur.SetValue(layer.CurFrame(), float(pixels) / Height()); });
        });
    fBindings.Bind<int>(
        [this] { return fOpacity->IntValue(); },
        [this, any](const int& percent) {
            // Percent become a fraction, so 50 is stored as 0.5.
            ForEach(any, [&](VexoLayer& layer) { layer.fAlpha.SetValue(layer.CurFrame(), float(percent) / 100); });
        });
    fBindings.Bind<int>([this] { return fBlendMenu->Menu()->FirstChecked(); },
                        [this, any](const int& mode) {
                            // A negative index stands for no checked item and must not reach the
                            // layers as a mode.
                            if (mode >= 0)
                                ForEach(any, [&](VexoLayer& layer) { layer.SetBlendingMode(mode); });
                        });
    if (fMask && !fIsPanel)
        fBindings.Bind<bool>(
            [this] { return fMask->Value(); },
            [this](const bool& masked) {
                // The shown layer passed this test when the box was made, but the other targets
                // may be of another kind, so it is repeated for each.
                ForEach([](VexoLayer& layer) { return InsidePanel(layer) && !IsPanelItself(layer); },
                        [&](VexoLayer& layer) { layer.SetMaskingMode(masked ? MM_MASKED : MM_NOTMASKED); });
            });
    if (fAttached)
        fBindings.Bind<bool>([this] { return fAttached->Value(); },
                             [this](const bool& immune) {
                                 // Takes the same kinds of layer as the box was made for, and
                                 // leaves out edit-only layers, for which Fill disables the box.
                                 ForEach(
                                     [](VexoLayer& layer) {
                                         return !layer.IsEditOnly() && (!InsidePanel(layer) || IsPanelItself(layer));
                                     },
                                     [&](VexoLayer& layer) { layer.SetImmuneToCamera(immune); });
                             });
}

// The three controls form one value, so changing only the color writes the switch and the width as
// well. Pages and panels among the targets are passed over, as they have no outline section in
// this tab.
void GeneralTab::BindOutline() {
    fBindings.Bind<ShownOutline>(
        [this] {
            return ShownOutline{fOutlineOn->Value(), fOutlineWidth->IntValue(), fOutlineColor->Value()};
        },
        [this](const ShownOutline& outline) {
            ForEach([](VexoLayer& layer) { return !PlixUtils::IsPage(&layer) && !PlixUtils::IsPanel(&layer); },
                    [&](VexoLayer& layer) {
                        layer.fLayerOutline.SetValue(0, outline.on);
                        layer.fOutlineWidth.SetValue(0, float(outline.width) / Height());
                        layer.fOutlineColor.SetValue(0, outline.color);
                    });
        });
}

// Filling

void GeneralTab::Fill() {
    // Loads the shown layer alone; other selected layers have no influence on what appears.
    // Animated values are read at its current frame.
    VexoLayer& layer = *Primary();
    const int t = layer.CurFrame();
    fName->SetValue(layer.Name());
    if (fMotionAssist)
        fMotionAssist->SetValue(MotionAssistOf(layer));
    if (fVisible)
        fVisible->SetValue(layer.fVisibility.GetValue(t));
    fBlur->SetValue(ClampedPixels(layer.fBlur.GetValue(t) * Height(), kMostBlur));
    fOpacity->SetValue(ClampedPixels(layer.fAlpha.GetValue(t) * 100, kMostOpacity));
    // Old marks have to go first: the binding reads the first checked item, so a leftover mark
    // higher in the menu would be taken for the layer's mode.
    fBlendMenu->Menu()->UncheckAll();
    fBlendMenu->Menu()->SetChecked(LayerDlog::kFirstBlendMode + layer.BlendingMode(), true);
    fBlendMenu->Redraw();
    if (fMask)
        fMask->SetValue(layer.MaskingMode() == MM_MASKED);
    // An edit-only layer always shows the box off and disabled, whatever its camera setting says.
    if (fAttached) {
        fAttached->Enable(!layer.IsEditOnly());
        fAttached->SetValue(!layer.IsEditOnly() && layer.IsImmuneToCamera());
    }
    if (fIsPage)
        FillPage();
    else if (fIsPanel)
        FillPanel();
    if (fIsFloater)
        FillFloater();
    // Tests the control and not the kind of layer, since the section exists only for layers that
    // are neither page nor panel.
    if (fOutlineOn)
        FillOutline();
}

// Ends by enabling the fields, which has to follow the setting of the switch they depend on.
void GeneralTab::FillOutline() {
    VexoLayer& layer = *Primary();
    const int t = layer.CurFrame();
    fOutlineOn->SetValue(layer.fLayerOutline.GetValue(t));
    fOutlineWidth->SetValue(ClampedPixels(layer.fOutlineWidth.GetValue(t) * Height(), kMostOutline));
    fOutlineColor->SetValue(layer.fOutlineColor.GetValue(t));
    EnableOutline();
}

// Called both after filling and after a click on the switch, so the two fields agree with it in
// either case.
void GeneralTab::EnableOutline() {
    fOutlineWidth->Enable(fOutlineOn->Value());
    fOutlineColor->Enable(fOutlineOn->Value());
}

// Rebasing makes the shown name the binding's new starting point. Without it the rename would look
// like an edit in the dialog, and the next store could write that name to the targets.
void GeneralTab::ShowName(const char* name) {
    fName->SetValue(name);
    fBindings.Rebase(fNameBinding);
}

// One side is turned into a QK_String so that the text is compared and not two pointers.
bool GeneralTab::NameDiffersFrom(const char* name) {
    return QK_String(fName->Value()) != name;
}

// The call stands before "&& valid" on purpose, so each field is checked even after an earlier one
// has failed. Turned round, the first failure would skip the remaining checks.
bool GeneralTab::Validate() {
    bool valid = QK_Dialog::ValidateInt(fBlur, 0, kMostBlur);
    valid = QK_Dialog::ValidateInt(fOpacity, 0, kMostOpacity) && valid;
    // The width must be at least 1 even while the outline is off, since the check does not look at
    // the switch.
    if (fOutlineWidth)
        valid = QK_Dialog::ValidateInt(fOutlineWidth, 1, kMostOutline) && valid;
    // Only the section of the dialog's kind of layer has its field; a missing one passes.
    for (QK_TextControl* duration : {fPageDuration, fPanelDuration, fFloaterDuration})
        valid = QK_Dialog::ValidateInt(duration, 0, kLongestDuration) && valid;
    return valid;
}

// True means that the code belongs to this tab, even where the layer lacks the controls and
// nothing happens.
bool GeneralTab::HandleControl(int code, QK_Message& /*message*/) {
    switch (code) {
        case LayerDlog::kOutlineOn:
            if (fOutlineOn)
                EnableOutline();
            return true;
        // Several boxes share this code, so the message does not tell which one was clicked. The
        // dependent controls are therefore all brought up to date from the current state of the
        // boxes.
        case LayerDlog::kStorySwitch:
            if (fIsPanel)
                UpdatePanelControls();
            else if (fIsPage)
                EnablePage();
            // A separate test and not another branch, because the floater's box exists
            // independently of the panel and page cases. An automatic duration locks the frame
            // field.
            if (fFloaterAutomatic)
                fFloaterDuration->Enable(!fFloaterAutomatic->Value());
            return true;
        case LayerDlog::kBrushPad: EditPanelBrush(); return true;
        case LayerDlog::kSceneStylePad: EditSceneStyleBrush(); return true;
        case LayerDlog::kApplyDefaultStyle:
            if (fIsPanel) {
                // Passing true also puts the page's brush on the panel's shape at once, before
                // anything is stored. The controls are updated afterwards so that they follow the
                // newly shown style.
                UpdatePanelSettingsFromSceneDefault(true);
                UpdatePanelControls();
            }
            return true;
        default: return false;
    }
}

int GeneralTab::AfterStore() {
    // An inheriting panel takes its page's new default style.
    for (VexoLayer* page : fRestyledPages)
        for (VexoLayer* panel : PlixUtils::Panels(page))
            if (PlixUtils::PanelInheritsDefaultStyle(panel))
                PlixUtils::SetPanelInheritsDefaultStyle(panel, true);
    // Without this, a later store would apply the style again to the panels of pages it had not
    // touched, and the set would hold on to layers that may be gone by then.
    fRestyledPages.clear();
    return 0;
}
