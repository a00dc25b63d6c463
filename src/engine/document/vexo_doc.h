#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "base/io/qk_path.h"
#include "base/message/qk_message.h"
#include "base/text/qk_string_list.h"
#include "engine/anim/anim_color.h"
#include "engine/anim/anim_string.h"
#include "engine/anim/anim_val.h"
#include "engine/anim/anim_vec2.h"
#include "engine/anim/anim_vec3.h"
#include "engine/document/document_codes.h"
#include "engine/layer/base/vexo_render_style.h"
#include "engine/mesh/layer_directory.h"
#include "engine/style/selected_style.h"

class EyeOrders;
struct EyeOrdersKey;
class FileReplacement;
class GroupLayer;
class KeywordTable;
class LayerComp;
class LayerNumbers;
class M_Style;
class PhysicsSteps;
class QK_BBox;
class QK_BaseImage;
class QK_Matrix;
class QK_SecureAccess;
class VexoLayer;
enum VexoExportType : int;
struct DocumentSnapshot;

/// One animation: its frame size and range, its camera, its styles, its tree of layers and its undo history.
///
/// One thread uses a document at a time; a render thread works on a copy (see document_stream.h).
/// Where an operation takes a group or a layer that may be null, null stands for the whole document.
class VexoDoc : public LayerDirectory {
public:
    static constexpr int kRootGroupID = -100;  ///< The absolute ID of the group that holds the top-level layers.
    static constexpr int kMaxUndoLevels = 32;
    static constexpr int kMaxLayersPerUndoLevel = 256;
    static constexpr int kMaxPreviewDepth = 32;

    VexoDoc();
    /// Reads the document; see `Load`.
    explicit VexoDoc(QK_IoStream* stream);
    virtual ~VexoDoc();
    VexoDoc(const VexoDoc&) = delete;
    VexoDoc& operator=(const VexoDoc&) = delete;

    // Identity

    /// Files are reached by path here, so `*access` becomes null.
    const char* Path(QK_SecureAccess** access = nullptr) const;
    /// Also names the document after the file.
    void SetPath(const char* path);
    bool HasPath() const { return !fPath.IsEmpty(); }
    const char* Name() const { return fName; }
    void SetName(const char* name) { fName = name; }
    bool IsDirty() const { return fDirty; }
    void SetDirty() {
        NoteLayersEdited();
        SetDirtyState(true);
    }
    /// Tells the document that its layers may have changed in a way that it cannot see, so that orders it kept
    /// from sorting by depth are worked out again. Every undo step, undo, redo and dirtying tells it too.
    void NoteLayersEdited() { ++fLayerEdits; }
    void SetClean() { SetDirtyState(false); }
    /// Hears each change between modified and clean, so that a window can show which it is; one listener at a time.
    void OnDirtyChange(std::function<void()> listener) { fDirtyListener = std::move(listener); }
    bool IsCorrupt() const { return fCorrupt; }
    /// Of the file format; -1 after reading a text that names none.
    int Version() const { return fVersion; }
    QK_Message* Metadata() { return &fMetadata; }

    // Time

    int CurFrame() const { return fCurFrame; }
    /// Evaluates the camera, the styles and the visible layers. A new frame is announced when `notify` is set.
    void SetCurFrame(int frame, bool notify = true);
    void Refresh() { SetCurFrame(fCurFrame); }
    /// Whether the frame is only one on the way to another, as a render steps through the frames before the one it
    /// draws: a layer prepares nothing there that only drawing it would read.
    bool PassesThroughFrame() const { return fPassingThrough; }
    void SetPassingThrough(bool passing) { fPassingThrough = passing; }
    int StartFrame() const { return fStartFrame; }
    void SetStartFrame(int frame) { fStartFrame = frame; }
    /// The animation's duration when the stored value is 0 or less.
    int EndFrame() const { return fEndFrame > 0 ? fEndFrame : AnimDuration(); }
    int EndFrameValue() const { return fEndFrame; }
    void SetEndFrame(int frame) { fEndFrame = frame; }
    /// While a story's pages lie end to end for playing or exporting: the start and the stored end frame that the
    /// document had before, which it gets back when they are laid back.
    const std::optional<std::pair<int, int>>& RangeBeforeLayout() const { return fRangeBeforeLayout; }
    void SetRangeBeforeLayout(std::optional<std::pair<int, int>> range) { fRangeBeforeLayout = range; }
    float Fps() const { return fFps; }
    void SetFps(float fps) { fFps = fps; }
    int AnimDuration() const;
    /// While the document is one of those of a render job that simulates its physics once: the job's record of the
    /// steps, and the document's part in it (`PhysicsSteps::kStepper` or a worker's number). Worlds built afterwards
    /// take their steps through it; those built before, and all once it is null again, take their own.
    void SharePhysicsSteps(std::shared_ptr<PhysicsSteps> steps, int role) {
        fPhysicsSteps = std::move(steps);
        fPhysicsRole = role;
    }
    PhysicsSteps* SharedPhysicsSteps() const { return fPhysicsSteps.get(); }
    int PhysicsStepsRole() const { return fPhysicsRole; }
    /// "hours:minutes:seconds:frames".
    void FrameToSMPTE(int frame, QK_String& text) const;
    /// Leading fields may be left out. A text without a number gives -1.
    void SMPTEToFrame(const char* text, int& frame) const;

    // The picture

    int Width() const { return fWidth; }
    int Height() const { return fHeight; }
    void GetShape(int* width, int* height) const;
    void SetShape(int width, int height);
    float AspectRatio() const { return float(fWidth) / float(fHeight); }
    rgb_color BackCol() const { return fBackCol; }
    void SetBackCol(rgb_color color) { fBackCol = color; }
    int NoiseGrain() const { return fNoiseGrain; }
    void SetNoiseGrain(int amount) { fNoiseGrain = amount; }
    VexoRenderStyle* GlobalRenderStyle() { return &fGlobalRenderStyle; }
    const char* ColorPalette() const { return fColorPalette; }
    void SetColorPalette(const char* name) { fColorPalette = name; }
    bool ExtraSWFFrame() const { return fExtraSWFFrame; }
    void SetExtraSWFFrame(bool on) { fExtraSWFFrame = on; }
    bool Allow3D() const { return fAllow3D; }
    void SetAllow3D(bool allow) { fAllow3D = allow; }
    /// Returns whether it is on.
    bool GetDepthOfField(float* distance, float* range, float* blur) const;
    void SetDepthOfField(bool on, float distance, float range, float blur);
    VexoStereoMode StereoMode() const { return fStereoMode; }
    void SetStereoMode(VexoStereoMode mode) { fStereoMode = mode; }
    /// 0 or less for none.
    float StereoSeparation() const { return fStereoSeparation; }
    void SetStereoSeparation(float separation) { fStereoSeparation = separation; }
    VexoStereoView CurrentStereoView() const { return fCurrentStereoView; }
    void SetCurrentStereoView(VexoStereoView eye) { fCurrentStereoView = eye; }

    // Editing state

    /// The action that is being edited on all layers; empty on the main timeline.
    const char* CurrentDocPose() const { return fCurrentDocPose; }
    void SetCurrentDocPose(const char* name) { fCurrentDocPose = name; }
    /// Whether the user has one of the tools with which bones are tried out at frame 0.
    bool IsBoneToolActive() const {
        return fCurrentToolName == "QK_ManipulateBones" || fCurrentToolName == "QK_OffsetBone" ||
               fCurrentToolName == "QK_BoneStrength";
    }

    // Layers (vexo_doc_layers.cpp). Top-level layers count from the bottom, and have no parent.

    std::span<const std::unique_ptr<VexoLayer>> Layers() const;
    int CountLayers() const { return int(Layers().size()); }
    VexoLayer* Layer(int index) const;
    /// Among the top-level layers only, like `LayerID`.
    VexoLayer* LayerByName(const char* name) const;
    int LayerID(const VexoLayer* layer) const;
    VexoLayer* LayerByUUID(const char* uuid, bool recurse) const;
    VexoLayer* LayerByUUID(const char* uuid, VexoLayer* group) const final;
    bool IsLayerValid(const VexoLayer* layer) const final;
    bool IsLayerValid(const char* uuid) const { return LayerByUUID(uuid, true) != nullptr; }
    /// The layer's place in a walk of the tree, groups before their children; -1 when it is not in the tree.
    int LayerAbsoluteID(const VexoLayer* layer) const final;
    VexoLayer* LayerByAbsoluteID(int id) const final;

    /// Puts the layer on top, and brings it to the current frame.
    VexoLayer* AddLayer(std::unique_ptr<VexoLayer> layer, bool depthSort = true);
    VexoLayer* InsertLayer(std::unique_ptr<VexoLayer> layer, VexoLayer* neighbor, bool above, bool depthSort = true);
    /// Null unless the layer is a top-level one. The selection is left as it is.
    std::unique_ptr<VexoLayer> RemoveLayer(VexoLayer* layer, bool depthSort = true);
    /// The copy goes just above the layer, under the next number: "Arm" gives "Arm 2", and that "Arm 3".
    VexoLayer* DuplicateLayer(VexoLayer* layer, bool select);

    // Selection (vexo_doc_selection.cpp)

    /// Whoever deletes this layer selects another.
    VexoLayer* SelLayer() const { return fSelLayer; }
    /// With `add` the other layers stay selected, and `toggle` then deselects a layer that is selected already.
    void SetSelLayer(VexoLayer* layer, bool add = false, bool toggle = true);
    void ClearSecondarySelection(GroupLayer* group = nullptr);
    /// Also makes the list that `GetSelectedLayer` reads. Given a group, it only adds to that list, and returns -1.
    int CountSelectedLayers(GroupLayer* group = nullptr);
    VexoLayer* GetSelectedLayer(int index) const;
    /// Both of the above, as a list.
    std::vector<VexoLayer*> SelectedLayers();
    /// Whether the layer or one of its ancestors is selected.
    bool IsLayerInSelectedSet(const VexoLayer* layer) const;
    VexoLayer* SelLayerTopmostAncestor() const;
    /// The selected layer or, for a frame-by-frame layer, the drawing that it shows.
    VexoLayer* DrawingLayer() const;
    int DrawingFrame() const;

    // Drawing order (vexo_doc_depth.cpp)

    bool IsDepthSorted() const { return fDepthSort; }
    void SetDepthSorted(bool on);
    bool IsDistanceSorted() const { return fDistanceSort; }
    void SetDistanceSorted(bool on) {
        fDistanceSort = on;
        NoteLayersEdited();
    }
    /// The top-level layers in the order in which they are drawn.
    VexoLayer* LayerByDepth(int index) const;
    /// Sorts on from the present order; `FullDepthSort` starts again from the stacking order.
    void DepthSort();
    void FullDepthSort();
    void FullDepthSortAllGroups(GroupLayer* group = nullptr);
    /// The top-level layers in the order in which they are drawn.
    std::span<VexoLayer* const> DrawingOrder() const { return fDepthSortedLayers; }
    /// Whether sorting by depth, at the document's frame, gives its top-level layers the order that stepping there
    /// from any frame before would give: no two lie at depths too close to tell apart, but layers that stay at one
    /// point, which keep the order they are in. True when it does not sort them.
    bool IsDrawingOrderDecided() const;
    /// Puts back an order of the top-level layers that `DrawingOrder` gave; one of another length is ignored.
    void RestoreDrawingOrder(std::span<VexoLayer* const> order);

    // Questions about the whole tree (vexo_doc_queries.cpp). Without a group, a gathering empties the list first.

    void GatherAudioLayers(std::vector<VexoLayer*>& layers, GroupLayer* group = nullptr) const;
    void Gather3DLayers(std::vector<VexoLayer*>& layers, GroupLayer* group = nullptr) const;
    void GatherImageLayers(std::vector<VexoLayer*>& layers, GroupLayer* group = nullptr) const;
    void GatherVideoLayers(std::vector<VexoLayer*>& layers, GroupLayer* group = nullptr) const;
    int CountMovies(GroupLayer* group = nullptr) const;
    /// Whether a group simulates at this frame, as opposed to playing baked keys.
    bool UsesPhysics(int frame, GroupLayer* group = nullptr) const;
    void UseBakedPhysics(bool use, GroupLayer* group = nullptr);
    bool UsesZelko(GroupLayer* group = nullptr) const;
    bool UsesEmbeddedScripts(GroupLayer* group = nullptr) const;
    QK_String LayersDescription() const;
    /// False when two layers share a UUID.
    bool ValidateLayerUUIDs() const;
    void RepairInvalidLayerUUIDs();

    // Layer comps, in order of name (vexo_doc_comps.cpp)

    int CountLayerComps() const { return int(fLayerComps.size()); }
    LayerComp* GetLayerComp(int index) const;
    void AddLayerComp(std::unique_ptr<LayerComp> comp);
    void DeleteLayerComp(int index);
    void SortLayerComps();
    /// Makes the comps forget layers that are gone.
    void CleanLayerComps();
    void ApplyLayerComp(LayerComp* comp, LayerCompState state);
    void ApplyLayerComp(LayerComp* comp, LayerCompState state, VexoLayer* layer);
    /// Appends the UUIDs of all that is in the layer, and then its own.
    void GetLayerIDsLayer(const VexoLayer* layer, QK_StringList* uuids) const;

    // Styles (vexo_doc_styles.cpp)

    M_Style* AddStyle(std::unique_ptr<M_Style> style);
    int CountStyles() const { return int(fStyles.size()); }
    M_Style* Style(int index) const;
    /// By UUID or, failing that, by name.
    M_Style* Style(const char* uuidOrName) const;
    int StyleID(const M_Style* style) const;
    bool IsValidStyle(const M_Style* style) const { return StyleID(style) >= 0; }
    /// Points shapes at the styles that they name. `oldWidths` also converts the point widths of an older document.
    void RelinkStyles(VexoLayer* layer = nullptr, bool oldWidths = false);
    /// Unlinks the style. Without a layer it also leaves the list, and is handed back.
    std::unique_ptr<M_Style> RemoveStyle(M_Style* style, VexoLayer* layer = nullptr);
    /// Changes the references, not the style.
    void RenameStyle(const char* oldName, const char* newName, VexoLayer* layer = nullptr);
    bool IsStyleUsed(const M_Style* style, VexoLayer* layer = nullptr) const;

    // The camera (vexo_doc_camera.cpp)

    /// Adds the projection and the view to what `matrix` holds.
    void GetCameraMatrix(int frame, QK_Matrix* matrix) const;
    QK_Vector3 GetCameraDirection() const;

    /// Up to four views each have an outside view: an eye that orbits the scene. Views are only compared, and one that
    /// is null or unknown stands for the current one.
    void SetCurView(void* view);
    /// Turning it on frames the whole scene.
    void EnableOutsideView(bool on);
    bool IsOutsideViewEnabled() const { return fOutsideViews[fCurViewIndex].fOn; }
    void SetOutsideView(float angleX, float angleY, float distance, const QK_Vector3* target, void* view = nullptr);
    /// Returns whether it is on.
    bool GetOutsideView(float* angleX, float* angleY, float* distance, QK_Vector3* target, void* view = nullptr) const;
    void GetOutsideViewMatrix(QK_Matrix* matrix);

    // Keys (vexo_doc_keys.cpp)

    /// Camera keys sum up the four camera channels. The summary is built by the first count after a clear.
    void ClearCameraKeyCount();
    int CountCameraKeys();
    bool HasCameraKey(int frame) const { return fCameraKeySummary.HasKey(frame); }
    int GetCameraKeyWhen(int index) const;
    int CountSelectedCameraKeys() const;
    bool IsCameraKeySelected(int frame) const;
    bool IsCameraKeySelectedByID(int index) const;
    void SelectCameraKey(int frame, bool select);
    void DeselectAllCameraKeys();
    void DeleteSelectedCameraKeys();

    // These reach every layer and the camera.
    void ClearAnimation(int frame, bool before);
    void DeleteKeysAtFrame(int frame);
    /// Turns what bones, physics and elaborate interpolation do into step keys (vexo_doc_baking.cpp).
    void BakeAnimation(bool skipShapeChannels);
    /// One frame's share of that: notes the layer's values while `sampling`, and otherwise keys what was noted.
    void BakeLayerAnimation(bool skipShapeChannels, bool sampling, VexoLayer* layer);

    // Undo (vexo_doc_undo.cpp). Going back reloads layers in place, and makes their children and the styles anew.

    /// Call before an edit. A level holds the layer and the document's own properties; `shallow` leaves out children.
    void PrepUndo(VexoLayer* layer, bool shallow = false);
    /// The same for all selected layers.
    void PrepMultiUndo(bool shallow = false);
    bool IsUndoable() const { return fUndoCount > 0; }
    bool IsRedoable() const;
    void Undo();
    void Redo();
    bool IsUndoingOrRedoing() const final { return fUndoingOrRedoing; }
    void SaveDocUndoableProperties(QK_IoStream* stream);
    bool LoadDocUndoableProperties(QK_IoStream* stream, bool keepStyles);

    /// Starts edits that can be taken back. One of the three calls below ends them. Once an undo or a redo has been
    /// made, the edits can no longer be taken back, and cancelling or converting the preview keeps the document as it
    /// is.
    void BeginPreviewingChanges(VexoLayer* layer);
    void CancelPreview(bool keepStyles = false);
    void ConvertPreviewToUndo();
    void CommitPreview();

    // Files (vexo_doc_keywords.cpp, vexo_doc_load.cpp, vexo_doc_save.cpp, vexo_doc_thumbnail.cpp)

    /// Reads into a new document. After a failure the document is corrupt, and the stream says why.
    virtual void Load(QK_IoStream* stream);
    /// Replaces the file at `Path`. After a failure, kResultWriteFailed, the old file and the dirty flag are as before.
    /// `caption` (may be null) goes into the heading, and `image` becomes the thumbnail. Version 0 is the current one.
    /// After a failure `errorNumber`, when given, holds the system's error number (errno) of it, or 0 for none.
    [[nodiscard]] int Save(const char* caption, bool thumbnail = false, QK_BaseImage* image = nullptr, int version = 0,
                           int* errorNumber = nullptr);
    int Save(QK_IoStream* stream, const char* caption = nullptr, bool thumbnail = false, QK_BaseImage* image = nullptr,
             int version = 0);
    /// Both write a picture of the document's proportions whose longer side is `maxSide`, and return a result code.
    int WriteThumbnail(const char* path, QK_BaseImage* image, int minSide, int maxSide, int format, int quality) const;
    int WriteThumbnail(const char* path, int frame, int minSide, int maxSide, int format, int quality);

    // Outside files (vexo_doc_media.cpp, bill_of_materials.cpp)

    /// Copies all files into sub-folders of `folder` and refers to the copies; those directly in `keepFolder` (may be
    /// null) stay. False when a file could not be copied; it then keeps its path.
    [[nodiscard]] bool GatherMediaFiles(const char* folder, const char* keepFolder);
    /// The name of a file's copy: free in the folder, and the same for one source and folder throughout a gathering.
    void MakeUniqueGatheredName(const char* sourcePath, const char* destinationFolder, QK_String& name);
    /// The tree of layers and styles with their files, flattened. Each message has a "NodeType".
    std::vector<QK_Message> GatherMediaFileDescriptors();
    bool HasUnsupportedMedia(const QK_StringList& extensions) const;
    bool ReferencesMediaOutsideDir(const char* folder) const;
    QK_StringList GetFontsUsed() const;
    QK_StringList GetBrushesUsed() const;
    QK_StringList GetSwitchLayerDataFilesUsed() const;
    QK_StringList GetAllMediaUsed() const;
    QK_String GetBillOfMaterialsString();
    void LoadMedia();
    void UpdateExternalDependencies(bool force);
    /// Makes the layers that show the file read it again.
    void MediaModifiedAtPath(const QK_Path& path);
    /// Announces that a layer now shows another file.
    void MediaPathChanged(const char* originalPath, const char* newPath);
    void ReleaseGPUTextures();

    // Import and export

    using ImportProgress = void (*)(bool done, float fraction);
    /// When the file cannot be read, `reason` receives why. `drawingFrame` receives the part of the new art that the
    /// file's maker shows (an SVG file's size and view box), unset when the file does not say.
    bool ImportIllustrator(const char* path, bool newLayer, rgb_color* fillColor, bool limitSubdivision, bool normalize,
                           ImportProgress progress, bool noPointLimit, QK_String* reason = nullptr,
                           QK_BBox* drawingFrame = nullptr);
    bool ImportSVG(const char* path, bool newLayer, rgb_color* fillColor, bool limitSubdivision, bool normalize,
                   ImportProgress progress, bool noPointLimit, QK_String* reason = nullptr,
                   QK_BBox* drawingFrame = nullptr);
    /// `format` is libsndfile's. True when the file was written.
    bool ExportSoundtrack(const char* path, int firstFrame, int lastFrame, int format, int sampleRate);
    /// The same into a replacement that the caller commits, or keeps uncommitted as a temporary file.
    bool ExportSoundtrack(FileReplacement& file, int firstFrame, int lastFrame, int format, int sampleRate);
    void Export(QK_IoStream* stream, VexoExportType type, QK_Message& options);

    /// Posts a notification that carries this document, as the pointer "VexoDoc".
    void Notify(QK_Message message);

    static constexpr float kDefaultCameraZ = 3.7321f;

    AnimVec3 fCameraTrack{QK_Vector3(0, 0, kDefaultCameraZ)};
    AnimVal fCameraZoom{2};
    AnimVal fCameraRoll;
    AnimVec2 fCameraPanTilt;  ///< The view turns about x by the first, and then about y by the second.
    /// Every key but the first, which lies long before the start, is a marker.
    AnimString fTimelineMarkers;
    QK_String fCurrentToolName;
    bool fBoneDynamicsOn = true;

    // What the HTML5 export remembers of its two soundtracks.
    AudioScope fHTML5AudioScope = kAllAudio;  ///< Limits `GatherAudioLayers`.
    std::array<bool, 2> fHTML5AudioUpToDate = {};
    std::vector<int> fHTML5AudioOffsets;  ///< The total timing offset of each audio layer.

private:
    using StyleList = std::vector<std::unique_ptr<M_Style>>;

    struct OutsideView {
        void* fView = nullptr;
        bool fOn = false;
        float fAngleX = 0;
        float fAngleY = 0;
        float fDistance = 0;
        QK_Vector3 fTarget;
    };

    QK_String UUIDOf(VexoLayer* layer) const final;
    M_Mesh* MeshOf(VexoLayer* layer) const final;

    std::array<AnimChannel*, 4> CameraChannels();
    int ViewSlot(const void* view) const;
    /// Sorts by depth again from the eye of the current view, when it has changed from the outside view's or to it.
    void SortForTheEye(bool wasOutside);
    /// What the orders are worked out from for the current view's eye.
    EyeOrdersKey EyeKey() const;
    std::span<const std::unique_ptr<VexoLayer>> LayersIn(const GroupLayer* group) const;
    void AdoptTopLevelLayer(VexoLayer& layer, bool depthSort);
    std::vector<float> MovableDepths(std::vector<VexoLayer*>* movable, std::vector<QK_Vector3>* points) const;
    void SortByDepthKeys();
    void LeaveActionFor(VexoLayer& newSelection);
    void RelinkTemplateShapes();
    void ReplaceStyles(StyleList styles);

    DocumentSnapshot TakeSnapshot(std::span<VexoLayer* const> layers, bool shallow);
    void RestoreSnapshot(const DocumentSnapshot& snapshot, bool keepStyles);
    bool ReadUndoableProperties(QK_IoStream* stream, StyleList* styles);
    void ReloadLayers(const DocumentSnapshot& snapshot);
    void ReloadLayer(VexoLayer& layer, QK_IoStream& stream, bool shallow);
    void PushUndoLevel(DocumentSnapshot snapshot);
    void ExchangeWithUndoLevel(int level);

    const char* MediaBasePath(const QK_IoStream* stream) const;
    KeywordTable Keywords();
    void AddSettingKeywords(KeywordTable& table);
    void AddContentKeywords(KeywordTable& table);
    bool ReadAllKeywords(QK_IoStream* stream, int* selectedLayer);
    bool ReadVersion(QK_IoStream* stream);
    bool ReadStyle(QK_IoStream* stream);
    bool ReadSoundtrack(QK_IoStream* stream);
    bool ReadLayer(QK_IoStream* stream);
    void FinishLoading(QK_IoStream* stream, int selectedLayer);
    void WriteText(QK_IoStream* stream, const char* caption);
    /// Gives every style a name that no other one has, for text that names the styles, and hands back their own.
    std::vector<QK_String> NameStylesApart();
    void RestoreStyleNames(const std::vector<QK_String>& names);
    QK_String EncodedThumbnail(QK_BaseImage* image);
    void SetDirtyState(bool dirty) {
        if (std::exchange(fDirty, dirty) != dirty && fDirtyListener)
            fDirtyListener();
    }

    QK_Path fPath;
    QK_String fName = "Untitled.plix";
    int fVersion;
    bool fCorrupt = false;
    bool fDirty = false;
    std::function<void()> fDirtyListener;
    QK_Message fMetadata;

    int fCurFrame = 0;
    bool fPassingThrough = false;
    int fStartFrame = 1;
    int fEndFrame = 240;
    std::optional<std::pair<int, int>> fRangeBeforeLayout;
    float fFps = 30;
    std::shared_ptr<PhysicsSteps> fPhysicsSteps;
    int fPhysicsRole = 0;

    int fWidth = 872;
    int fHeight = 486;
    rgb_color fBackCol = {255, 255, 255, 255};
    int fNoiseGrain = 0;
    VexoRenderStyle fGlobalRenderStyle;
    QK_String fColorPalette;
    bool fExtraSWFFrame = false;
    bool fAllow3D = true;
    bool fDepthSort = false;
    bool fDistanceSort = false;
    bool fDofEnabled = false;
    float fDofDistance = 2;
    float fDofRange = 1;
    float fDofBlur = 2.0f / 81;
    VexoStereoMode fStereoMode = kStereoModeOff;
    float fStereoSeparation = -1;
    VexoStereoView fCurrentStereoView = kStereoOff;

    StyleList fStyles;
    std::vector<std::unique_ptr<LayerComp>> fLayerComps;
    std::unique_ptr<GroupLayer> fRootGroup;
    std::unique_ptr<LayerNumbers> fLayerNumbers;  ///< Of `fRootGroup`'s tree, for `LayerAbsoluteID`.
    std::vector<VexoLayer*> fDepthSortedLayers;
    VexoLayer* fSelLayer = nullptr;
    std::vector<VexoLayer*> fSelectedLayers;  ///< Filled by each `CountSelectedLayers`, and read only after one.
    QK_String fCurrentDocPose;

    /// The levels below `fUndoCount` can be undone, and the rest redone.
    std::vector<DocumentSnapshot> fUndoLevels;
    int fUndoCount = 0;
    std::vector<DocumentSnapshot> fPreviews;
    bool fUndoingOrRedoing = false;

    std::array<OutsideView, 4> fOutsideViews;
    int fCurViewIndex = 0;
    std::uint64_t fLayerEdits = 0;          ///< Counts `NoteLayersEdited`.
    std::unique_ptr<EyeOrders> fEyeOrders;  ///< Made when a view first changes the eye.
    AnimVal fCameraKeySummary;              ///< Only its frames and selection matter.

    std::vector<std::pair<QK_String, QK_String>> fGatheredNames;  ///< Source path and the path of its copy.
};
