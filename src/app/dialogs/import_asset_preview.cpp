/*
 * Builds the private document that the dialog previews and snapshots, and writes the state of the
 * controls into it. InitPreviewLayer makes a new document and has AddAssetLayer load the asset by
 * its file extension. That leaves two pointers, the layer the sliders drive and the layer the view
 * shows, which differ only for a 3D model. UpdatePreview then copies the sliders and fields into
 * the driven layer, and does nothing while a worker thread is set. ResetDefaults ends a run,
 * rebuilds the document, resets the controls and applies them, in that order.
 */
#include <algorithm>
#include <cmath>

#include "app/dialogs/import_asset_dlog.h"
#include "app/shell/generic_progress.h"
#include "app/view/layer_preview.h"
#include "base/io/qk_file_stream.h"
#include "base/result_codes.h"
#include "base/text/app_strings.h"
#include "base/util/scope_guard.h"
#include "engine/document/vexo_doc.h"
#include "engine/layer/base/layer_codes.h"
#include "engine/layer/group/group_layer.h"
#include "engine/layer/mesh3d/mesh3d_layer.h"
#include "engine/story/plix_utils.h"
#include "engine/style/m_style.h"
#include "engine/vexo_globals.h"
#include "gui/widgets/qk_check_box.h"
#include "gui/widgets/qk_color_swatch.h"
#include "gui/widgets/qk_menu.h"
#include "gui/widgets/qk_popup_menu.h"
#include "gui/widgets/qk_slider.h"
#include "gui/widgets/qk_stepper.h"
#include "gui/widgets/qk_text_control.h"

namespace {

constexpr int kShadingNone = 9415;
constexpr float kFittedExtent = 1.8f;    ///< A model fills this much of the frame's height of 2.
constexpr float kHalfTurn = 3.1415927f;  ///< Radians, as the fields convert degrees.
constexpr float kEdgeExtensionScale = 400;
constexpr int kDefaultSize = 512;

float Radians(int degrees) {
    return float(degrees) * kHalfTurn / 180;
}

}  // namespace

// Fits the panel's shape into 480 by 360, keeping the full height unless the width would pass 480.
// A panel twice as wide as high gives 720 by 360, which becomes 480 by 240; a square one gives 360
// by 360. Without a current panel the sizes stay as they were.
void ImportAssetDlog::SizePreview() {
    const VexoLayer* panel = PlixUtils::CurrentPanel(fDoc);
    fHadPanel = panel != nullptr;
    if (!panel)
        return;
    const QK_BBox bounds = PlixUtils::PanelBounds(panel);
    const QK_Vector3 size = bounds.Extent();
    const float aspect = size.y > 0 ? size.x / size.y : 1.33f;
    fPreviewHeight = 360;
    fPreviewWidth = int(360 * aspect);
    if (fPreviewWidth > 480) {
        fPreviewWidth = 480;
        // An extremely wide panel would end at height 0: with an aspect of 1000, 480 / 1000 is cut
        // to 0.
        fPreviewHeight = std::max(int(480 / aspect), 1);
    }
    fPreviewWidth = std::max(fPreviewWidth, 1);
}

// The cast relies on fIs3D, which InitPreviewLayer sets from the type of the very layer that is
// cast.
Mesh3DLayer* ImportAssetDlog::Driven3DLayer() const {
    return fIs3D ? static_cast<Mesh3DLayer*>(fPreviewLayer) : nullptr;
}

// Leaves fPreviewLayer and fShownLayer null when the asset cannot be loaded. InitPreviewLayer
// clears them before the call, and UpdatePreview does nothing without a driven layer.
void ImportAssetDlog::AddAssetLayer() {
    VexoDoc& doc = *fPreviewDoc;
    const QK_String extension = fAssetPath.Extension();
    if (extension == "obj" || extension == "zl3" || extension == "zlz") {
        // The group carries the fitting scale and offset, because UpdatePreview overwrites the
        // mesh's own transform with the slider values.
        auto* group = doc.AddLayer(VexoLayer::CreateLayer(LT_GROUP));
        auto* mesh =
            static_cast<Mesh3DLayer*>(static_cast<GroupLayer*>(group)->AddLayer(std::make_unique<Mesh3DLayer>(), true));
        {
            // Its pictures are found as they will be in the story.
            const ScopedValue story(VexoGlobals::DocumentSearchPath, Mesh3DLayer::StoryFolderOf(fDoc));
            mesh->SetSourceMesh(fAssetPath, false);
        }
        // Fitted into the frame, so that the sliders work on a model of any size.
        const QK_BBox bounds = mesh->Bounds(0);
        const QK_Vector3 extent = bounds.Extent();
        const float largest = std::max({extent.x, extent.y, extent.z});
        // A model whose largest side is 36 gets 1.8 / 36 = 0.05, and one centred on x = 10 is then
        // moved by -0.5, back to the middle. An empty model, or one without extent, keeps scale 1,
        // so nothing divides by zero.
        const float scale = !bounds.IsEmpty() && largest > 0 ? kFittedExtent / largest : 1;
        group->fScale.SetValue(0, {scale, scale, scale});
        if (!bounds.IsEmpty())
            group->fTranslation.SetValue(0, bounds.Center() * -scale);
        fPreviewLayer = mesh;
        fShownLayer = group;
    } else if (extension == "svg" || extension == "ai" || extension == "eps") {
        const auto import = extension == "svg" ? &VexoDoc::ImportSVG : &VexoDoc::ImportIllustrator;
        // The page switch is already in the document, so a count of 1 means that the import added
        // nothing.
        if ((doc.*import)(fAssetPath, true, nullptr, false, true, GenericProgressProc, false, nullptr, nullptr) &&
            doc.CountLayers() > 1)
            fPreviewLayer = fShownLayer = doc.Layer(doc.CountLayers() - 1);
    } else if (extension == "zphr" || extension == "vexo") {
        QK_FileStream stream;
        if (stream.Open(fAssetPath, true) != kResultOk)
            return;
        VexoDoc asset(&stream);
        if (asset.IsCorrupt() || fLayerIndex < 0 || fLayerIndex >= asset.CountLayers())
            return;
        // The asset document goes away at the end of this branch, so the preview needs copies of
        // its styles before the layer moves over and RelinkStyles runs.
        for (int index = 0; index < asset.CountStyles(); ++index)
            doc.AddStyle(std::make_unique<M_Style>(*asset.Style(index), asset.Path()));
        // Only the chosen layer is wanted; the others would only be hidden.
        std::unique_ptr<VexoLayer> layer = asset.RemoveLayer(asset.Layer(fLayerIndex));
        fPreviewLayer = fShownLayer = doc.AddLayer(std::move(layer), false);
        // A layer saved as hidden would leave the preview empty.
        fPreviewLayer->SetVisible(true);
        doc.RelinkStyles();
        doc.SetSelLayer(fPreviewLayer);
    } else {
        fPreviewLayer = fShownLayer = PlixUtils::AddMedia(&doc, fAssetPath, false, nullptr, true);
    }
}

// The old preview document is destroyed here with its layers, so no worker may still be rendering
// it and the preview view must have let go of it, as ResetDefaults sees to.
VexoLayer* ImportAssetDlog::InitPreviewLayer() {
    fPreviewDoc = std::make_unique<VexoDoc>();
    fPreviewDoc->SetShape(fPreviewWidth, fPreviewHeight);
    fPreviewDoc->SetBackCol(fDoc->BackCol());
    VexoLayer* pages = fPreviewDoc->AddLayer(VexoLayer::CreateLayer(LT_SWITCH));
    pages->SetName(AppString("/Windows/Main/PageSwitch=Page Switch"));
    pages->SetScaleCompensation(VexoGlobals::ScaleCompensation);
    fPreviewDoc->SetSelLayer(pages);
    fPreviewLayer = fShownLayer = nullptr;
    AddAssetLayer();

    fIs3D = fPreviewLayer && fPreviewLayer->LayerType() == LT_3D;
    // The longer of the two lengths counts, and the result is 0 when there is no layer.
    fDuration = fPreviewLayer ? std::max({fPreviewLayer->LayerDuration(), fPreviewLayer->AnimDuration(), 0}) : 0;
    fDoc->SetCurFrame(0, true);
    return fShownLayer;
}

void ImportAssetDlog::UpdatePreview() {
    // A worker may be rendering the preview document; the controls catch up when the run ends.
    if (!fPreviewLayer || fSnapThread)
        return;
    fPreviewDoc->SetCurFrame(fFrame.slider ? fFrame.slider->Value() : 0, true);
    VexoLayer& layer = *fPreviewLayer;
    layer.fRotationX.SetValue(0, Radians(fRotation[0].slider->Value()));
    layer.fRotationY.SetValue(0, Radians(fRotation[1].slider->Value()));
    layer.fRotationZ.SetValue(0, Radians(fRotation[2].slider->Value()));
    const float scale = float(fScale.slider->Value()) / 100;
    layer.fScale.SetValue(0, {scale, scale, scale});
    // A slider at 50 moves the layer by 0.5 at a scale of 100 percent and by 1.0 at 200, so the
    // offset grows with the scale. An axis without a slider stays at 0.
    const auto offset = [&](const SliderField& axis) {
        return axis.slider ? float(axis.slider->Value()) / 100 * scale : 0.0f;
    };
    layer.fTranslation.SetValue(0, {offset(fTranslation[0]), -offset(fTranslation[1]), -offset(fTranslation[2])});

    if (Mesh3DLayer* model = Driven3DLayer()) {
        Mesh3DOptions& options = model->f3DOptions;
        constexpr int kModeOfItem[] = {0, 3, 1, 2};  // None, smooth, toon, hatched
        // Code 9417 is item 2 and so mode 1. A code outside the four items is clamped to the
        // nearest one, which keeps the table index in range.
        const int item = fShadingMenu->Menu()->FirstCheckedMsg() - kShadingNone;
        options.fShadingMode = kModeOfItem[std::clamp(item, 0, 3)];
        options.fShadingColor = fShadingColorSwatch->Value();
        options.fShadingDensity = int(fShadingDensityField->FloatValue());
        options.fSilhouetteEdges = fSilhouettes->Value();
        options.fMaterialEdges = fMaterials->Value();
        options.fCreaseEdges = fCreases->Value();
        options.fCreaseAngle = fCreaseThreshold->FloatValue() * kHalfTurn / 180;
        options.fEdgeExtension = fEdgeExtensionField->FloatValue() / kEdgeExtensionScale;
        // Only the first material takes the stroke; a mesh without materials has no front element
        // to read.
        if (fStroke->Value() && model->Mesh()->CountMaterials() > 0) {
            M_Material3D& material = *model->Mesh()->Materials().front();
            material.edgeColor = fStrokeColor->Value();
            // The width is stored as a share of the preview's height: 1 at a height of 360 becomes
            // 1/360.
            material.edgeWidth = fStrokeWidth->FloatValue() / float(fPreviewHeight);
        }
    }
    fPreviewDoc->Refresh();
    fPreview->Refresh();
}

void ImportAssetDlog::ResetDefaults() {
    // Comes first, since the worker may still be rendering the document that is replaced below.
    EndRun();
    // The view was given pointers into the old document, which InitPreviewLayer destroys.
    fPreview->SetLayer(nullptr, nullptr);
    fShownLayer = InitPreviewLayer();
    fPreview->SetLayer(fPreviewDoc.get(), fShownLayer);
    const auto reset = [](SliderField& control, int value) {
        if (!control.slider)
            return;
        control.slider->SetValue(value);
        control.field->SetValue(value);
    };
    reset(fScale, 100);
    for (SliderField& axis : fTranslation)
        reset(axis, 0);
    for (SliderField& axis : fRotation)
        reset(axis, 0);
    if (fIs3D && fShadingMenu) {
        // The edge boxes keep what the user set.
        const bool silhouettes = fSilhouettes->Value();
        const bool materials = fMaterials->Value();
        const bool creases = fCreases->Value();
        const QK_String threshold = fCreaseThreshold->Value();
        const QK_String extension = fEdgeExtensionField->Value();
        Load3DControls();
        fSilhouettes->SetValue(silhouettes);
        fMaterials->SetValue(materials);
        fCreases->SetValue(creases);
        fCreaseThreshold->SetValue(threshold);
        fEdgeExtensionField->SetValue(extension);
        fStroke->SetValue(true);
        fStrokeWidth->SetValue(1.0f);
    }
    reset(fFrame, 0);
    if (fFrameStepper)
        fFrameStepper->SetValue(0);
    reset(fSize, kDefaultSize);
    if (fPromptRange)
        fPromptRange->SetValue(false);
    if (fFitToPanel)
        fFitToPanel->SetValue(true);
    // An end of -1 lies before frame 0, so HandleSetFrameRange puts the asset's full length in its
    // place.
    fRangeStart = fRangeEnd = fRangeStep = -1;
    // Reads the controls, so it has to come after they are all reset.
    UpdatePreview();
    InitBackground();
    Refresh();
}
