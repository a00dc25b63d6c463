/*
 * Lets the user pose a scene in a preview and take snapshots of it. The constructor prepares the
 * preview layer, then builds the controls around it. From then on HandleMessage directs
 * everything: HandleControl keeps sliders, fields and stepper in step and refreshes the preview,
 * while a worker leaves its result in fResult under a lock and the message kSnapshotDone has it
 * collected. Controls that do not suit the asset are not created, so their pointers are tested
 * before use. The destructor, OnWindowEnding and OnEndDialog each call EndRun, which must
 * therefore bear being called repeatedly.
 */
#include "app/dialogs/import_asset_dlog.h"

#include <algorithm>
#include <cmath>

#include "app/view/layer_preview.h"
#include "base/text/app_strings.h"
#include "engine/document/vexo_doc.h"
#include "engine/layer/mesh3d/mesh3d_layer.h"
#include "engine/render/vexo_render_mgr.h"
#include "engine/story/plix_utils.h"
#include "gui/widgets/qk_box.h"
#include "gui/widgets/qk_button.h"
#include "gui/widgets/qk_check_box.h"
#include "gui/widgets/qk_color_swatch.h"
#include "gui/widgets/qk_menu.h"
#include "gui/widgets/qk_popup_menu.h"
#include "gui/widgets/qk_slider.h"
#include "gui/widgets/qk_static_text.h"
#include "gui/widgets/qk_stepper.h"
#include "gui/widgets/qk_text_control.h"
#include "gui/window/qk_app.h"
#include "gui/window/qk_layout_view.h"

namespace {

// Codes marked X, Y, Z are the first of three, and the axis is added: kRotationField + 2 is 9407,
// just below kScaleField. A new code must stay clear of the numbers that such a run covers without
// naming them, such as 9411 or 9429.
enum : int {
    kRotationSlider = 9401,  ///< X, Y, Z
    kScaleSlider = 9404,
    kRotationField = 9405,  ///< X, Y, Z
    kScaleField = 9408,
    kTranslationSlider = 9410,  ///< X, Y, Z
    kFrameField = 9413,
    kFrameSlider = 9414,
    kShadingNone = 9415,  ///< Then smooth, toon and hatched.
    kShadingDensity = 9419,
    kShadingColor = 9420,
    kStrokeBox = 9421,
    kStrokeColor = 9422,
    kSizeSlider = 9423,
    kSizeField = 9424,
    kStrokeWidth = 9425,
    kTranslationField = 9428,  ///< X, Y, Z
    kFrameStepper = 9433,
    kEdges = 9438,
};

constexpr QK_Point kMargin(DEFAULT_PADDING, DEFAULT_PADDING);
constexpr int kSliderLength = 230;
constexpr int kDefaultSize = 512;
constexpr float kHalfTurn = 3.1415927f;  ///< Radians, as the fields convert degrees.
constexpr float kEdgeExtensionScale = 400;

QK_StaticText* Label(const char* keyAndDefault, QK_textAlignment alignment = kTextLeft) {
    return new QK_StaticText(AppString(keyAndDefault), alignment);
}

/// A label that takes a line of the controls' height, so that a column of labels lines up with them.
QK_StaticText* RowLabel(const char* text, QK_textAlignment alignment) {
    auto* label = new QK_StaticText(text, alignment);
    // The minimum width keeps even an empty label, used as a spacer, 16 wide.
    label->SetShapeForced(std::max(label->Width(), 16),
                          std::max(QK_Slider::WidgetHeight(), QK_TextControl::WidgetHeight()));
    return label;
}

QK_TextControl* NumberField(int code, unsigned kind, int width, const char* text) {
    auto* field = new QK_TextControl(width, text, code, kind);
    field->SetUnchangedMessage(0);
    return field;
}

QK_ColorSwatch* Swatch(rgb_color color, int code) {
    auto* swatch = new QK_ColorSwatch(color, code, true);
    swatch->SetShapeForced(40, QK_BaseWidget::WidgetHeight());
    return swatch;
}

}  // namespace

ImportAssetDlog::ImportAssetDlog(const char* assetPath, VexoDoc* doc, QK_Wnd* owner, int layerIndex)
    : QK_Dialog(AppString("/Dialogs/ImportAssetDlog/Title=Make Snapshots From Scene"), owner),
      fAssetPath(assetPath),
      fLayerIndex(layerIndex),
      fDoc(doc) {
    RestoreLocation("ImportAssetDlog");
    // Remembered before the preview is set up, so that OnEndDialog can bring the document back to
    // the frame the user was on.
    fUserFrame = fDoc->CurFrame();
    SizePreview();
    // LayOut hands this layer to the preview and chooses controls by fIs3D, fDuration and
    // fHadPanel, so the layer has to exist first.
    fShownLayer = InitPreviewLayer();
    LayOut();
    fRangeStart = 0;
    fRangeEnd = fDuration;
    // One second of frames: 24 at 24 fps. The rate is cut to a whole number, so 0.5 would give 0,
    // and the minimum of 1 keeps the step from standing still.
    fRangeStep = std::max(int(fDoc->Fps()), 1);
    UpdateControls();
    UpdatePreview();
}

ImportAssetDlog::~ImportAssetDlog() {
    // Reset before the run is ended, so that whatever watches fAlive already finds the dialog gone
    // during EndRun.
    fAlive.reset();
    // The window has ended the run, unless it was deleted without closing: then its progress view may be gone.
    fProgress = nullptr;
    fClosing = true;
    EndRun();
}

void ImportAssetDlog::OnWindowEnding() {
    // Set before EndRun, so that code reached from there can tell closing from an ordinary end of
    // a run.
    fClosing = true;
    EndRun();
}

ImportAssetDlog::SliderField ImportAssetDlog::AddSlider(QK_LayoutView* layout, int sliderCode, int fieldCode, int min,
                                                        int max, int value, const char* unit) {
    // The range and both codes are kept with the widgets: HandleControl finds the pair by its
    // codes, and ValidateIntTextValue clamps to the range.
    SliderField control{new QK_Slider(kSliderLength, false, false, sliderCode),
                        NumberField(fieldCode, FIELD_INT, 0, "000"),
                        min,
                        max,
                        sliderCode,
                        fieldCode};
    // The range comes before the value, so that the value is placed on the scale it belongs to.
    control.slider->SetRange(min, max);
    control.slider->SetConstantMessages(true);
    control.slider->SetValue(value);
    control.field->SetValue(value);
    layout->PushH();
    layout->AddChildWithOptions(control.slider, ALIGN_CENTER);
    layout->AddChildWithOptions(control.field, ALIGN_CENTER);
    if (unit)
        layout->AddChildWithOptions(new QK_StaticText(unit), ALIGN_CENTER);
    layout->Pop();
    return control;
}

QK_LayoutView* ImportAssetDlog::TransformColumn() {
    auto* column = new QK_LayoutView(LAYOUT_COLUMN);
    column->PushH();
    // Labels and controls are two separate columns that line up only row by row. A 3D asset has
    // nine rows on each side and a flat one eight, so a row added to one side needs a partner on
    // the other.
    column->PushV();
    column->AddChild(RowLabel(AppString("/Dialogs/ImportAssetDlog/Scale=Scale"), kTextLeft));
    column->AddChild(RowLabel(AppString("/Dialogs/ImportAssetDlog/Translation=Translation:"), kTextLeft));
    const char* axes[] = {"/Dialogs/ImportAssetDlog/TranslationX=X", "/Dialogs/ImportAssetDlog/TranslationY=Y",
                          "/Dialogs/ImportAssetDlog/TranslationZ=Z"};
    for (int axis = 0; axis < (fIs3D ? 3 : 2); ++axis)
        column->AddChildWithOptions(RowLabel(AppString(axes[axis]), kTextRight), ALIGN_RIGHT);
    column->AddChild(RowLabel(AppString("/Dialogs/ImportAssetDlog/Rotation=Rotation:"), kTextLeft));
    for (const char* axis : {"/Dialogs/ImportAssetDlog/RotationX=X", "/Dialogs/ImportAssetDlog/RotationY=Y",
                             "/Dialogs/ImportAssetDlog/RotationZ=Z"})
        column->AddChildWithOptions(RowLabel(AppString(axis), kTextRight), ALIGN_RIGHT);
    column->Pop();

    column->PushV();
    fScale = AddSlider(column, kScaleSlider, kScaleField, 1, 1000, 100, "%");
    // An empty row beside the heading "Translation:", which has no control.
    column->AddChild(RowLabel("", kTextLeft));
    // For a flat asset the Z entry of fTranslation is left without a slider, and HandleControl
    // skips it for that reason.
    for (int axis = 0; axis < (fIs3D ? 3 : 2); ++axis) {
        // X and Y reach from -100 to 100 percent, Z from -300 to 300.
        const int reach = axis == 2 ? 300 : 100;
        fTranslation[axis] =
            AddSlider(column, kTranslationSlider + axis, kTranslationField + axis, -reach, reach, 0, "%");
    }
    column->AddChild(RowLabel("", kTextLeft));
    // All three axes are offered for flat assets too, unlike the translation.
    for (int axis = 0; axis < 3; ++axis)
        fRotation[axis] = AddSlider(column, kRotationSlider + axis, kRotationField + axis, -180, 180, 0, nullptr);
    column->Pop();
    column->Pop();
    if (fIs3D) {
        column->AddPadding(5);
        Init3DControls(column);
    }
    return column;
}

QK_LayoutView* ImportAssetDlog::PreviewColumn() {
    auto* column = new QK_LayoutView(LAYOUT_COLUMN);
    fPreview = new LayerPreview(false);
    fPreview->SetShape(fPreviewWidth, fPreviewHeight);
    fPreview->SetLayer(fPreviewDoc.get(), fShownLayer);
    column->AddChildWithOptions(fPreview, ALIGN_CENTER);

    column->PushH(ALIGN_CENTER);
    column->PushV();
    // The label side of the frame rows. The empty label at the end stands beside the check box
    // that prompts for a range, so that the image size label meets its slider.
    if (fDuration > 1) {
        column->PushH();
        column->AddChildWithOptions(RowLabel(AppString("/Dialogs/ImportAssetDlog/Frame=Frame"), kTextLeft),
                                    ALIGN_CENTER);
        fFrameStepper = new QK_Stepper(kFrameStepper, false);
        // Frames count from 0, so a duration of 48 ends at 47.
        fFrameStepper->SetRange(0, fDuration - 1);
        column->AddChildWithOptions(fFrameStepper, ALIGN_CENTER);
        column->Pop();
        column->AddChild(RowLabel("", kTextLeft));
    }
    column->AddChild(RowLabel(AppString("/Dialogs/ImportAssetDlog/ImageMaxSizePixels=Image size (pixels)"), kTextLeft));
    column->Pop();
    column->PushV();
    // For whole numbers this is the same test as fDuration > 1 above, and the two must stay equal
    // or the rows shift. A still asset leaves the frame slider, the stepper and the check box
    // uncreated.
    if (fDuration >= 2) {
        fFrame = AddSlider(column, kFrameSlider, kFrameField, 0, fDuration - 1, 0, nullptr);
        fFrameSlider = fFrame.slider;
        fPromptRange =
            new QK_CheckBox(AppString("/Dialogs/ImportAssetDlog/PromptForFrameRange=Prompt for frame range"), 0);
        column->AddChild(fPromptRange);
    }
    fSize = AddSlider(column, kSizeSlider, kSizeField, 128, 2048, kDefaultSize, nullptr);
    // Exists only when there was a panel to fit into, so code that reads the check box has to test
    // the pointer.
    if (fHadPanel) {
        fFitToPanel = new QK_CheckBox(
            AppString("/Dialogs/ImportAssetDlog/FitSnapshotsToCurrentPanel=Fit snapshots to current panel"), 0);
        fFitToPanel->SetValue(true);
        column->AddChild(fFitToPanel);
    }
    column->Pop();
    column->AddPadding(10);
    column->PushV(ALIGN_CENTER);
    fSnapButton = new QK_Button(
        QK_App::gApp->ResourceImage("import_asset_camera"),
        AppString("/Dialogs/ImportAssetDlog/SnapImageTooltip=Make a new image layer from the view"), false, kSnap);
    column->AddChildWithOptions(fSnapButton, ALIGN_CENTER);
    column->AddChildWithOptions(Label("/Dialogs/ImportAssetDlog/Snap=Snap"), ALIGN_CENTER);
    column->Pop();
    column->Pop();
    return column;
}

void ImportAssetDlog::LayOut() {
    auto* root = new QK_LayoutView(LAYOUT_COLUMN, DEFAULT_PADDING, kMargin);
    root->PushH();
    root->AddChild(TransformColumn());
    root->AddChild(PreviewColumn());
    root->Pop();
    root->PushH(ALIGN_RIGHT);
    root->AddChild(new QK_Button(AppString("/Dialogs/ImportAssetDlog/ResetDefaults=Reset Defaults"), kResetDefaults));
    auto* close = new QK_Button(AppString("/Dialogs/ImportAssetDlog/Close=Close"), MSG_OK, 64, true);
    root->AddChild(close);
    root->Pop();
    // Close is the only key button. There is no Cancel to pair with it, as snapshots are taken by
    // the Snap button while the dialog stays open.
    SetKeyButtons(close, nullptr);
    AddChild(root);
}

void ImportAssetDlog::Init3DControls(QK_LayoutView* view) {
    view->PushH();
    auto* edges = new QK_LayoutView(LAYOUT_COLUMN, DEFAULT_PADDING, kMargin);
    // The three edge check boxes and the two fields below share one code, because HandleControl
    // answers a change in any of them with the same full refresh.
    fSilhouettes = new QK_CheckBox(AppString("/Dialogs/ImportAssetDlog/Silhouettes=Silhouettes"), kEdges);
    fMaterials = new QK_CheckBox(AppString("/Dialogs/ImportAssetDlog/Materials=Materials"), kEdges);
    fCreases = new QK_CheckBox(AppString("/Dialogs/ImportAssetDlog/Creases=Creases"), kEdges);
    fCreaseThreshold = NumberField(kEdges, FIELD_UFLOAT, 60, "");
    fEdgeExtensionField = NumberField(kEdges, FIELD_UINT, 48, "");
    edges->AddChild(fSilhouettes);
    edges->AddChild(fMaterials);
    edges->PushH();
    edges->AddChildWithOptions(fCreases, ALIGN_CENTER);
    edges->AddChildWithOptions(Label("/Dialogs/ImportAssetDlog/Threshold=Threshold"), ALIGN_CENTER);
    edges->AddChildWithOptions(fCreaseThreshold, ALIGN_CENTER);
    edges->Pop();
    edges->PushH();
    edges->AddChildWithOptions(Label("/Dialogs/ImportAssetDlog/EdgeExtension=Edge extension"), ALIGN_CENTER);
    edges->AddChildWithOptions(fEdgeExtensionField, ALIGN_CENTER);
    edges->Pop();
    auto* edgeBox = new QK_Box(AppString("/Dialogs/ImportAssetDlog/Edges=Edges"));
    edgeBox->AddChild(edges);
    view->AddChild(edgeBox);

    auto* shading = new QK_LayoutView(LAYOUT_COLUMN, DEFAULT_PADDING, kMargin);
    auto* menu = new QK_Menu("Shading");
    menu->AddItem(AppString("/Menus/3DShadingMode/None=None"), 0, kShadingNone);
    menu->AddItem(AppString("/Menus/3DShadingMode/Smooth=Smooth"), 0, kShadingNone + 1);
    menu->AddItem(AppString("/Menus/3DShadingMode/Toon=Toon"), 0, kShadingNone + 2);
    menu->AddItem(AppString("/Menus/3DShadingMode/Hatched=Hatched"), 0, kShadingNone + 3);
    fShadingMenu = new QK_PopupMenu(96, true);
    fShadingMenu->SetMenu(menu);
    fShadingColorSwatch = Swatch({0, 0, 0, 255}, kShadingColor);
    fShadingDensityField = NumberField(kShadingDensity, FIELD_UINT, 48, "");
    const auto row = [shading](const char* label, QK_View* control) {
        shading->PushH();
        shading->AddChildWithOptions(Label(label), ALIGN_CENTER);
        shading->AddChildWithOptions(control, ALIGN_CENTER);
        shading->Pop();
    };
    row("/Dialogs/ImportAssetDlog/Shading=Shading", fShadingMenu);
    row("/Dialogs/ImportAssetDlog/ShadingColor=Shading color", fShadingColorSwatch);
    row("/Dialogs/ImportAssetDlog/ShadingDensity=Shading density", fShadingDensityField);
    auto* shadingBox = new QK_Box(AppString("/Dialogs/ImportAssetDlog/Shading=Shading"));
    shadingBox->AddChild(shading);
    view->AddChild(shadingBox);
    view->Pop();

    fStroke = new QK_CheckBox(AppString("/Dialogs/ImportAssetDlog/Stroke=Stroke"), kStrokeBox);
    fStroke->SetValue(true);
    // This default remains when the mesh has no materials; otherwise Load3DControls replaces it
    // with the first material's edge colour.
    fStrokeColor = Swatch(M_Material3D::kDefaultEdgeColor, kStrokeColor);
    fStrokeWidth = NumberField(kStrokeWidth, FIELD_UFLOAT, 48, "00.000");
    fStrokeWidth->SetWheelInc(1);
    fStrokeWidth->SetWheelInteger(true);
    fStrokeWidth->SetValue(1.0f);
    view->PushH();
    view->AddChildWithOptions(fStroke, ALIGN_CENTER);
    view->AddChildWithOptions(fStrokeColor, ALIGN_CENTER);
    view->AddChildWithOptions(Label("/Dialogs/ImportAssetDlog/Width=Width"), ALIGN_CENTER);
    view->AddChildWithOptions(fStrokeWidth, ALIGN_CENTER);
    view->Pop();
    // Comes last because it writes to widgets created throughout this method.
    Load3DControls();
}

/// The shading and edge controls from the driven layer; the shading modes are listed in another order than stored.
void ImportAssetDlog::Load3DControls() {
    Mesh3DLayer* layer = Driven3DLayer();
    // A missing shading menu means that the 3D controls were never built; UpdateControls relies on
    // the same sign.
    if (!layer || !fShadingMenu)
        return;
    const Mesh3DOptions& options = layer->f3DOptions;
    fSilhouettes->SetValue(options.fSilhouetteEdges);
    fMaterials->SetValue(options.fMaterialEdges);
    fCreases->SetValue(options.fCreaseEdges);
    // The layer stores radians and the field shows degrees: about 0.5236 appears as 30.
    fCreaseThreshold->SetValue(options.fCreaseAngle * 180 / kHalfTurn);
    // The field shows a whole number of 1/400 steps: a stored 0.05 appears as 20. Rounding, not
    // cutting, keeps a product such as 19.9999 from showing as 19.
    fEdgeExtensionField->SetValue(int(std::lround(options.fEdgeExtension * kEdgeExtensionScale)));
    constexpr int kItemOfMode[] = {0, 2, 3, 1};  // None, toon, hatched, smooth
    fShadingMenu->Menu()->UncheckAll();
    // Stored mode 3, smooth, is item 1 and so message 9416. The clamp keeps the table lookup
    // within its four entries: a stored 7 is treated as 3.
    fShadingMenu->Menu()->SetChecked(kShadingNone + kItemOfMode[std::clamp(options.fShadingMode, 0, 3)], true);
    fShadingMenu->Redraw();
    fShadingColorSwatch->SetValue(options.fShadingColor);
    fShadingDensityField->SetValue(options.fShadingDensity);
    // The count is tested first, since front() on an empty list is undefined. Only the first
    // material's colour is shown, even if others differ.
    if (layer->Mesh()->CountMaterials() > 0)
        fStrokeColor->SetValue(layer->Mesh()->Materials().front()->edgeColor);
}

void ImportAssetDlog::UpdateControls() {
    if (!fShadingMenu)
        return;
    // The threshold matters only for creases, so it follows that check box, including whether the
    // box itself is enabled.
    fCreaseThreshold->Enable(fCreases->Value() && fCreases->IsEnabled());
    // One kind of edge is enough for the extension to apply.
    fEdgeExtensionField->Enable(fSilhouettes->Value() || fMaterials->Value() || fCreases->Value());
    // Shading colour and density are open only in hatched mode, the last of the four menu items.
    const bool hatched = fShadingMenu->IsEnabled() && fShadingMenu->Menu()->IsChecked(kShadingNone + 3);
    fShadingColorSwatch->Enable(hatched);
    fShadingDensityField->Enable(hatched);
    fStrokeColor->Enable(fStroke->Value());
    fStrokeWidth->Enable(fStroke->Value());
}

void ImportAssetDlog::ValidateIntTextValue(const SliderField& control) {
    const int typed = control.field->IntValue();
    // For the scale, with its range of 1 to 1000, a typed 0 becomes 1 and 1200 becomes 1000. The
    // field is rewritten only when the number changed, but the slider is set either way.
    const int value = std::clamp(typed, control.min, control.max);
    if (value != typed)
        control.field->SetValue(value);
    control.slider->SetValue(value);
}

/// True when the code is one of the controls'.
bool ImportAssetDlog::HandleControl(int code) {
    // Pointers to the dialog's own members, for the pairs that change the view. fSize is handled
    // apart below, because it sets the snapshot's size, needs an even number and does not refresh
    // the preview.
    std::vector<SliderField*> transforms = {&fScale, &fRotation[0], &fRotation[1], &fRotation[2], &fFrame};
    for (SliderField& axis : fTranslation)
        transforms.push_back(&axis);
    for (SliderField* control : transforms) {
        // Not created for this asset: the frame of a still one, or the Z translation of a flat
        // one.
        if (!control->slider)
            continue;
        if (code == control->sliderCode || code == control->fieldCode) {
            // The side that sent the message is the source. A slider's value is within range
            // already, while a typed number has to be clamped first.
            if (code == control->sliderCode)
                control->field->SetValue(control->slider->Value());
            else
                ValidateIntTextValue(*control);
            // The stepper is a third view of the frame and would otherwise continue from an old
            // number.
            if (control == &fFrame && fFrameStepper)
                fFrameStepper->SetValue(fFrame.slider->Value());
            UpdatePreview();
            return true;
        }
    }
    switch (code) {
        // Clears the lowest bit to make the size even: 513 shows as 512. Both ends of the range,
        // 128 and 2048, are even, so the result stays within it. The slider itself may stand on
        // the odd number.
        case kSizeSlider: fSize.field->SetValue(fSize.slider->Value() & ~1); return true;
        case kSizeField:
            ValidateIntTextValue(fSize);
            // Validation leaves an odd number in the field, so it is written again from the
            // slider, made even.
            fSize.field->SetValue(fSize.slider->Value() & ~1);
            return true;
        case kFrameStepper:
            // The stepper is created only together with the frame slider, so neither pointer needs
            // a test here.
            fFrame.slider->SetValue(fFrameStepper->Value());
            fFrame.field->SetValue(fFrameStepper->Value());
            UpdatePreview();
            return true;
        case kShadingNone:
        case kShadingNone + 1:
        case kShadingNone + 2:
        case kShadingNone + 3:
        case kStrokeBox:
        case kEdges:
            // These choices also decide which other controls are open, so the enabled states are
            // renewed before the preview. The cases below change only values.
            UpdateControls();
            UpdatePreview();
            return true;
        case kShadingDensity:
        case kShadingColor:
        case kStrokeColor: UpdatePreview(); return true;
        case kStrokeWidth:
            // Keeps the stroke between 0.25 and 256: a typed 0 becomes 0.25. A width within the
            // limits is not written back, so the text stays as typed.
            if (const float width = fStrokeWidth->FloatValue(); width < 0.25f || width > 256)
                fStrokeWidth->SetValue(std::clamp(width, 0.25f, 256.0f));
            UpdatePreview();
            return true;
        default: return false;
    }
}

void ImportAssetDlog::HandleMessage(QK_Message* message) {
    const int code = message->fWhat;
    if (code == kSnap)
        return Snap();
    if (code == kSnapshotDone) {
        // The worker's result; the dialog may have handled it already, while it waited for the worker.
        std::optional<Result> result;
        {
            // The lock covers only the swap, so HandleResult runs without holding it and the
            // worker is not kept waiting. The swap also empties fResult, so a second message for
            // the same result finds nothing to handle.
            const std::lock_guard lock(fResultLock);
            result.swap(fResult);
        }
        if (result)
            HandleResult(*result);
        return;
    }
    if (code == kCancelSnapshots) {
        // Only a request: nothing is stopped or freed here, and a result may still arrive
        // afterwards.
        fCancelRequested = true;
        return;
    }
    if (code == kResetDefaults)
        return ResetDefaults();
    // Codes that no control claims, among them the Close button's MSG_OK, go on to the base class;
    // without this the dialog could not be closed by it.
    if (!HandleControl(code))
        QK_Dialog::HandleMessage(message);
}

void ImportAssetDlog::OnEndDialog(int /*code*/) {
    // The run is ended before the document returns to the user's frame, so that the restored frame
    // is the last one set here.
    EndRun();
    VexoRenderMgr::ShowFrameForEditing(*fDoc, fUserFrame, true);
}
