/*
 * Edits the brush settings of a style and applies them to the selected shapes. UpdateData(false)
 * fills the controls from the style and then binds them; UpdateData(true) stores through the
 * bindings and copies the brush fields to the other selected shapes. Choosing a brush loads its
 * own defaults and takes the same route as a changed control, redrawing the preview and, if a
 * notify message was given, storing at once. All this happens inside a document preview that the
 * constructor begins and OnEndDialog turns into an undo step or cancels.
 */
#include "app/dialogs/brush_dlog.h"

#include <cmath>

#include "app/dialogs/form/label_column.h"
#include "base/text/app_strings.h"
#include "engine/document/vexo_doc.h"
#include "engine/layer/base/vexo_layer.h"
#include "engine/mesh/m_mesh.h"
#include "engine/mesh/m_shape.h"
#include "engine/style/m_brush.h"
#include "engine/style/m_style.h"
#include "gui/widgets/qk_check_box.h"
#include "gui/widgets/qk_dynamic_text.h"
#include "gui/widgets/qk_scrolling_view.h"
#include "gui/widgets/qk_static_text.h"
#include "gui/widgets/qk_text_control.h"
#include "gui/window/qk_layout_view.h"

namespace {

constexpr int kSettingChanged = 8701;
constexpr int kFieldWidth = 48;
constexpr float kHalfTurnDegrees = 180;
constexpr double kPiValue = 3.14159265358979323846;
constexpr QK_Point kMargin(DEFAULT_PADDING, DEFAULT_PADDING);

float Degrees(float radians) {
    // Styles keep the jitter in radians and the dialog shows degrees: pi / 2 is shown as 90.
    return float(radians * kHalfTurnDegrees / kPiValue);
}

float Radians(float degrees) {
    return float(degrees * kPiValue / kHalfTurnDegrees);
}

}  // namespace

BrushDlog::BrushDlog(VexoDoc* doc, M_Style* style, QK_Wnd* owner, int notifyMessage)
    : QK_Dialog(AppString("/Dialogs/BrushPicker/Title=Brush Settings"), owner),
      fDoc(doc),
      fStyle(style),
      fNotifyMessage(notifyMessage) {
    RestoreLocation("BrushDlog");
    // The brush is looked up again, with its texture, when the dialog stores.
    fStyle->fBrushGLTexture.Release();
    // fBrush stays null for a style without a brush name, and the rest of the dialog treats that
    // as no brush chosen.
    if (!fStyle->fBrushName.IsEmpty())
        fBrush = M_Brush::FindBrush(fStyle->fBrushName);
    if (fBrush)
        fBrush->Image();

    auto* layout = new QK_LayoutView(LAYOUT_COLUMN, DEFAULT_PADDING, kMargin);
    auto* scroller = new QK_ScrollingView(512, 200, FOLLOW_LEFT_TOP, SCROLL_BOTH);
    fPicker = new BrushPicker(this);
    scroller->AddScrollingChild(fPicker);
    layout->AddChild(scroller);
    fName = new QK_DynamicText("", 200);
    layout->AddChild(fName);
    fAlign = new QK_CheckBox(AppString("/Dialogs/BrushPicker/AlignBrush=Align brush with curve"), kSettingChanged);
    layout->AddChild(fAlign);
    fJitter = new QK_TextControl(kFieldWidth, "", kSettingChanged, FIELD_UFLOAT);
    fSpacing = new QK_TextControl(kFieldWidth, "", kSettingChanged, FIELD_UFLOAT);
    for (QK_TextControl* field : {fJitter, fSpacing}) {
        field->SetWheelInc(5);
        field->SetConstantMessages(true);
    }
    // The row holds the labels and, beside them, a column with the two fields; the spacing field
    // has a row of its own for its percent sign. The three Pop calls close these from the inside
    // out.
    layout->PushH();
    AddLabelColumn(*layout,
                   {AppString("/Dialogs/BrushPicker/JitterAngle=Brush jitter angle"),
                    AppString("/Dialogs/BrushPicker/Spacing=Brush spacing")},
                   {fJitter->Height()});
    layout->PushV();
    layout->AddChild(fJitter);
    layout->PushH();
    layout->AddChildWithOptions(fSpacing, ALIGN_CENTER);
    layout->AddChildWithOptions(new QK_StaticText("%"), ALIGN_CENTER);
    layout->Pop();
    layout->Pop();
    layout->Pop();
    fSteady =
        new QK_CheckBox(AppString("/Dialogs/BrushPicker/MinimizeRandomness=Minimize frame-to-frame randomness"), 0);
    fTint =
        new QK_CheckBox(AppString("/Dialogs/BrushPicker/TintBrushUsingStrokeColor=Tint brush using stroke color"), 0);
    fRandomOrder = new QK_CheckBox(AppString("/Dialogs/BrushPicker/RandomOrder=Random order"), kSettingChanged);
    for (QK_CheckBox* box : {fSteady, fTint, fRandomOrder})
        layout->AddChild(box);
    fPreview = new BrushPreview(this);
    layout->AddChild(fPreview);
    AddStandardOKAndCancelButtons(layout);
    AddChild(layout);

    // Must be matched by the end of the dialog: OnEndDialog either keeps or cancels what is
    // changed from here on.
    fDoc->BeginPreviewingChanges(fDoc->DrawingLayer());
}

/// The setting controls, from the chosen brush's own defaults or from the style.
void BrushDlog::ShowBrushSettings(bool fromStyle) {
    const bool chosen = fBrush != nullptr;
    for (QK_View* control : std::initializer_list<QK_View*>{fAlign, fJitter, fSpacing})
        control->Enable(chosen || fromStyle);
    // Disabled in every case; the box only shows the setting, and UpdateData does not read it.
    fSteady->Enable(false);
    fName->SetValue(chosen ? fBrush->fName.Buffer() : "");
    if (fromStyle) {
        fAlign->SetValue(fStyle->fBrushAlign);
        fJitter->SetValue(Degrees(fStyle->fBrushJitter));
        // Spacing is kept as a fraction and shown in percent, so 0.25 appears as 25.
        fSpacing->SetValue(fStyle->fBrushSpacing * 100);
        fSteady->SetValue(!fStyle->fBrushRandomize);
    } else if (chosen) {
        fAlign->SetValue(fBrush->fAlign);
        fJitter->SetValue(Degrees(fBrush->fJitter));
        fSpacing->SetValue(fBrush->fSpacing * 100);
        fSteady->SetValue(!fBrush->fRandomize);
    }
    // A brush that keeps its own colours may be tinted; the others always are.
    const bool colored = chosen && fBrush->fIsColor;
    // Without a brush, or with one that has no colours of its own, the box is checked and locked.
    // A newly chosen coloured brush starts untinted, while the style's own choice is shown when
    // filling from the style.
    fTint->SetValue(colored ? (fromStyle ? fStyle->fBrushTint : false) : true);
    fTint->Enable(colored);
    const bool multi = chosen && fBrush->IsMultiBrush();
    // Random order needs a brush with several images to choose from, so the box is cleared for
    // others whatever the style says. The test of multi also guards the use of fBrush, which may
    // be null.
    fRandomOrder->SetValue(multi && (fromStyle ? fStyle->fBrushRandomOrder : fBrush->fRandomOrder));
    fRandomOrder->Enable(multi);
    // Overrides the enabling above, which also let the style's values through: without a brush
    // none of the settings can be edited.
    if (!chosen) {
        for (QK_View* control : std::initializer_list<QK_View*>{fAlign, fJitter, fSpacing, fTint, fRandomOrder})
            control->Enable(false);
    }
}

void BrushDlog::ChooseBrush(M_Brush* brush) {
    fBrush = brush;
    if (fBrush)
        fBrush->Image();
    fPicker->InitBackground();
    fPicker->Refresh();
    ShowBrushSettings(false);
    // Setting values from code is followed by an explicit message, so that the preview and the
    // owner hear of the new brush just as they do of an edited field.
    QK_Message changed(kSettingChanged);
    HandleMessage(&changed);
}

void BrushDlog::RedrawPreview() {
    fPreview->InitBackground();
    fPreview->Refresh();
}

void BrushDlog::HandleMessage(QK_Message* message) {
    if (message->fWhat != kSettingChanged)
        return QK_Dialog::HandleMessage(message);
    RedrawPreview();
    if (fNotifyMessage != 0) {
        // The style is stored before the notice goes out, so that whoever handles it finds the new
        // values.
        UpdateData(true);
        QK_Message notice(fNotifyMessage);
        QK_Dialog::HandleMessage(&notice);
    }
}

void BrushDlog::BindSettings() {
    M_Style& style = *fStyle;
    // Bindings from an earlier filling are dropped, or their setters would be stored a second
    // time.
    fBindings.Clear();
    // The switches compare with the style itself, so that one the controls force (tint for a brush without colours)
    // is stored; the numbers compare with the text shown.
    fBindings.BindShown<bool>(
        style.fBrushAlign, [this] { return fAlign->Value(); }, [&style](bool on) { style.fBrushAlign = on; });
    // An untouched field leaves the style's value as it is, so that converting to degrees, showing
    // the text and converting back does not alter it slightly.
    fBindings.Bind<QK_String>(
        [this] { return QK_String(fJitter->Value()); },
        [&style, this](const QK_String&) { style.fBrushJitter = Radians(fJitter->FloatValue()); });
    fBindings.Bind<QK_String>([this] { return QK_String(fSpacing->Value()); },
                              [&style, this](const QK_String&) { style.fBrushSpacing = fSpacing->FloatValue() / 100; });
    fBindings.BindShown<bool>(
        style.fBrushTint, [this] { return fTint->Value(); }, [&style](bool on) { style.fBrushTint = on; });
    fBindings.BindShown<bool>(
        style.fBrushRandomOrder, [this] { return fRandomOrder->Value(); },
        [&style](bool on) { style.fBrushRandomOrder = on; });
}

void BrushDlog::UpdateData(bool save) {
    if (!save) {
        ShowBrushSettings(true);
        // Must follow ShowBrushSettings, because the numbers are compared with the text that the
        // fields show at this point.
        BindSettings();
        RedrawPreview();
        return;
    }
    M_Style& style = *fStyle;
    // No chosen brush is stored as an empty name, which the constructor in turn reads as none.
    style.fBrushName = fBrush ? fBrush->fName : QK_String();
    style.fBrushIsColor = fBrush && fBrush->fIsColor;
    // Comes before the loop below, which copies the stored values from this style and not from the
    // controls.
    fBindings.Store();
    style.fBrushRandomize = false;
    // The cache belongs to the previous settings, so it is cleared before the brush is updated
    // with the new ones.
    style.ClearBrushCache();
    style.UpdateBrush(false);

    VexoLayer* drawing = fDoc->DrawingLayer();
    M_Mesh* mesh = drawing ? drawing->VectorMesh() : nullptr;
    // Without a vector mesh there are no shapes to pass the settings to; the dialog's own style
    // has been stored already.
    if (!mesh)
        return;
    for (const auto& shape : mesh->Shapes()) {
        // The edited style may itself belong to a selected shape. Comparing addresses skips that
        // one, which is already up to date.
        if (!shape->fSelected || &shape->fMyStyle == fStyle)
            continue;
        M_Style& own = shape->fMyStyle;
        // Only the brush fields are copied, so each shape keeps the rest of its own style.
        own.fBrushName = style.fBrushName;
        own.fBrushIsColor = style.fBrushIsColor;
        own.fBrushAlign = style.fBrushAlign;
        own.fBrushJitter = style.fBrushJitter;
        own.fBrushSpacing = style.fBrushSpacing;
        own.fBrushRandomize = style.fBrushRandomize;
        own.fBrushTint = style.fBrushTint;
        own.fBrushRandomOrder = style.fBrushRandomOrder;
        own.ClearBrushCache();
        own.UpdateBrush(false);
    }
}

bool BrushDlog::ValidateData() {
    // Both fields are checked before the results are combined; a direct && would skip the second
    // check when the first fails. The spacing limit of 1000 percent is a stored value of 10.
    const bool jitterIsValid = ValidateFloat(fJitter, 0, 360);
    const bool spacingIsValid = ValidateFloat(fSpacing, 0, 1000);
    return jitterIsValid && spacingIsValid;
}

void BrushDlog::OnEndDialog(int code) {
    // Any code other than OK cancels, which also takes back what was stored while the dialog was
    // open.
    if (code == MSG_OK) {
        fDoc->SetDirty();
        fDoc->ConvertPreviewToUndo();
    } else {
        fDoc->CancelPreview(true);
    }
}
