#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "base/io/qk_path.h"
#include "gui/widgets/qk_dialog.h"

class GenericProgress;
class LayerPreview;
class Mesh3DLayer;
class QK_Button;
class QK_CheckBox;
class QK_ColorSwatch;
class QK_LayoutView;
class QK_PopupMenu;
class QK_Slider;
class QK_Stepper;
class VexoDoc;
class VexoLayer;

/// Make Snapshots From Scene: shows an asset (a 3D model, a drawing, one layer of a document, or any media file) in
/// a private preview document, lets the user turn, move and scale it and pick a frame, and renders snapshots of it to
/// PNG files, each of which becomes an image layer of the user's document.
///
/// Snapshots render on a worker thread, one at a time. The worker hands its result to the main thread without waiting
/// for it, so closing the dialog or resetting it during a run can wait for the worker (serving the main thread, which
/// a layer script or an alert may make the worker wait for) and take its last snapshot.
class ImportAssetDlog : public QK_Dialog {
public:
    /// `layerIndex` picks the top-level layer of an engine document, counted from the bottom.
    ImportAssetDlog(const char* assetPath, VexoDoc* doc, QK_Wnd* owner, int layerIndex);
    ~ImportAssetDlog() override;

    /// Snapshots can always be made here.
    static bool VerifyCanMakeSnapshots() { return true; }

    void HandleMessage(QK_Message* message) override;
    void OnEndDialog(int code) override;
    /// Ends a run of snapshots while the progress view is still there.
    void OnWindowEnding() override;

    // The frame range of a series, read and written by SetFrameRangeDlog.
    int fRangeStart = 0;
    int fRangeEnd = 0;
    int fRangeStep = 1;
    int fDuration = 0;  ///< Frames of the asset's animation.

    /// For tests.
    VexoDoc* PreviewDoc() const { return fPreviewDoc.get(); }
    VexoLayer* DrivenLayer() const { return fPreviewLayer; }
    bool IsMakingSnapshots() const { return fSnapThread.has_value(); }
    int SnapshotsMade() const { return fSnapshotCount; }
    QK_Slider* FrameSlider() const { return fFrameSlider; }
    QK_CheckBox* PromptRangeBox() const { return fPromptRange; }
    /// The folder of the snapshot files.
    static QK_Path SnapshotsFolder();
    /// A free name in the folder for a file made now: the local time, then "-2", "-3"... when that is taken.
    static QK_Path NextSnapshotPath(const QK_Path& folder);
    /// How many snapshots a range makes: at least one.
    static int CountSnapshots(int start, int end, int step);

    // Message codes (import_asset_dlog.cpp lists the rest).
    enum : int { kSnap = 9409, kSnapshotDone = 9426, kResetDefaults = 9432, kCancelSnapshots = 9437 };

private:
    struct SliderField {
        QK_Slider* slider = nullptr;
        QK_TextControl* field = nullptr;
        int min = 0;
        int max = 0;
        int sliderCode = 0;
        int fieldCode = 0;
    };
    struct Result {
        int error = 0;
        QK_Path path;
    };

    // Building (import_asset_dlog.cpp)
    void LayOut();
    QK_LayoutView* TransformColumn();
    QK_LayoutView* PreviewColumn();
    SliderField AddSlider(QK_LayoutView* layout, int sliderCode, int fieldCode, int min, int max, int value,
                          const char* unit);
    void Init3DControls(QK_LayoutView* view);
    void Load3DControls();
    void UpdateControls();
    bool HandleControl(int code);
    void ValidateIntTextValue(const SliderField& control);

    // The preview (import_asset_preview.cpp)
    void SizePreview();
    VexoLayer* InitPreviewLayer();
    void AddAssetLayer();
    void UpdatePreview();
    void ResetDefaults();
    Mesh3DLayer* Driven3DLayer() const;

    // Snapshots (import_asset_snapshots.cpp)
    void Snap();
    bool HandleSetFrameRange();
    void CreateNewImageLayer();
    void CreateNewImageLayersFromRange();
    void StartRun(bool cancellable);
    void StartWorker();
    void HandleResult(const Result& result);
    void FinishRun();
    /// Waits for the worker, serving the main thread meanwhile, and takes its snapshot.
    void EndRun();

    QK_Path fAssetPath;
    int fLayerIndex;
    VexoDoc* fDoc;
    std::unique_ptr<VexoDoc> fPreviewDoc;
    // Both in the preview document, which only this dialog edits, and made anew with it.
    VexoLayer* fPreviewLayer = nullptr;
    VexoLayer* fShownLayer = nullptr;
    LayerPreview* fPreview = nullptr;
    int fPreviewWidth = 480;
    int fPreviewHeight = 360;
    bool fIs3D = false;
    bool fHadPanel = false;
    int fUserFrame = 0;  ///< Building the preview moves the user's document to frame 0; closing moves it back.

    SliderField fScale;
    SliderField fTranslation[3];
    SliderField fRotation[3];
    SliderField fFrame;
    SliderField fSize;
    QK_Stepper* fFrameStepper = nullptr;
    QK_Slider* fFrameSlider = nullptr;
    QK_CheckBox* fPromptRange = nullptr;
    QK_CheckBox* fFitToPanel = nullptr;
    QK_Button* fSnapButton = nullptr;

    QK_CheckBox* fSilhouettes = nullptr;
    QK_CheckBox* fMaterials = nullptr;
    QK_CheckBox* fCreases = nullptr;
    QK_TextControl* fCreaseThreshold = nullptr;
    QK_TextControl* fEdgeExtensionField = nullptr;
    QK_PopupMenu* fShadingMenu = nullptr;
    QK_ColorSwatch* fShadingColorSwatch = nullptr;
    QK_TextControl* fShadingDensityField = nullptr;
    QK_CheckBox* fStroke = nullptr;
    QK_ColorSwatch* fStrokeColor = nullptr;
    QK_TextControl* fStrokeWidth = nullptr;

    // A run of snapshots. The worker writes fResult, under fResultLock, before it posts.
    std::optional<std::jthread> fSnapThread;
    std::mutex fResultLock;
    std::optional<Result> fResult;
    std::atomic<bool> fWorkerEnded = false;  ///< The worker has posted its result.
    GenericProgress* fProgress = nullptr;
    /// What a posted result looks for: gone once the dialog is.
    std::shared_ptr<ImportAssetDlog*> fAlive = std::make_shared<ImportAssetDlog*>(this);
    int fSnapshotTotal = 0;
    int fSnapshotCount = 0;
    int fNextFrame = 0;
    int fSnapshotSize = 512;
    bool fCancelRequested = false;
    bool fClosing = false;  ///< Nobody is there to answer an alert.
};
