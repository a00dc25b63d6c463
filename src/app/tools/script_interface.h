#pragma once

#include <memory>
#include <vector>

#include "base/math/qk_vector2.h"
#include "base/math/qk_vector3.h"
#include "base/text/qk_string.h"

class AudioLayer;
class BoneLayer;
class GroupLayer;
class ImageLayer;
struct InsertTextParams;
class M_Mesh;
class M_Mesh3D;
class M_Shape;
class M_Skeleton;
class Mesh3DLayer;
class MeshLayer;
class NoteLayer;
class ParticleLayer;
class PlixView;
class QK_FileLister;
class QK_TextList;
class SwitchLayer;
class VexoDoc;
class VexoLayer;

/// The context of one script callback: the document, frame, layer, page and view that the script works on, and the
/// services that the engine's bindings alone do not give. Callers make one for a single call.
///
/// It holds the moment at which it was made, but for what its own operations change. Those that may close or replace
/// the document (FileNew, FileOpen, the deletions) take the document, layer, page and view afresh.
class ScriptInterface {
public:
    ScriptInterface(VexoDoc* doc, PlixView* view);
    ~ScriptInterface();
    ScriptInterface(const ScriptInterface&) = delete;
    ScriptInterface& operator=(const ScriptInterface&) = delete;

    /// Takes the document and view from the main window, when there is one, and the layer and page from the document.
    void RefreshFromHost();
    /// Makes `layer` the one that the script works on, in place of the document's selected layer, with its own frame.
    void TakeLayer(VexoLayer* layer);
    /// A script asked the main window for a new or another document, so nothing it had selected is left.
    bool AskedForAnotherDocument() const { return fAskedForAnotherDocument; }
    bool AskedToQuit() const { return fAskedToQuit; }

    // Frame, refresh and state

    void SetCurFrame(int frame);
    void UpdateUI();
    /// Shows in the status bar what the tool has just done; empty brings back the tool's description.
    void ShowNote(const char* note);
    bool IsPlaying();
    void NewKeyframe(int code);
    void UpdateSelectedChannels();
    /// Drawing tools draw only at frame 0 when the setting says so.
    bool DisableDrawingTools();
    /// Quits without asking to save.
    void Quit();
    /// Plays the click sound, and waits for it.
    void Click();
    void EditLayerSettings();

    // Clipboard: the main layer's commands. The meshes play no part.

    bool IsCopyable();
    bool IsPasteable();
    void Copy(M_Mesh* mesh = nullptr);
    void CopyAlternate(M_Mesh* mesh = nullptr);
    void Paste();
    void PasteAlternate();

    /// Whether the layer may not be changed; with `alert` the user is told why.
    static bool CheckIfLocked(VexoLayer* layer, bool alert);

    // Layers (script_interface_layers.cpp)

    void SetSelLayer(VexoLayer* layer, bool extend = false, bool toggle = true);
    /// We have no layers palette.
    void ShowLayerInLayersPalette(VexoLayer*) {}
    /// Above the selected layer, as one undo step.
    VexoLayer* CreateNewLayer(int type);
    /// The caller records the undo step.
    VexoLayer* DuplicateLayer(VexoLayer* layer);
    void DeleteLayer(VexoLayer* layer);
    void DeleteMultipleLayers();
    void PlaceLayerInGroup(VexoLayer* layer, VexoLayer* group, bool atFront = true);
    /// With no other layer, behind everything.
    void PlaceLayerBehindAnother(VexoLayer* layer, VexoLayer* other);

    // Each is the layer itself when it is of that kind, and null otherwise.

    static MeshLayer* LayerAsVector(VexoLayer* layer);
    static ImageLayer* LayerAsImage(VexoLayer* layer);
    static GroupLayer* LayerAsGroup(VexoLayer* layer);
    static BoneLayer* LayerAsBone(VexoLayer* layer);
    static SwitchLayer* LayerAsSwitch(VexoLayer* layer);
    static ParticleLayer* LayerAsParticle(VexoLayer* layer);
    static Mesh3DLayer* LayerAs3D(VexoLayer* layer);
    static AudioLayer* LayerAsAudio(VexoLayer* layer);
    static NoteLayer* LayerAsNote(VexoLayer* layer);

    // The current layer's data

    M_Mesh* Mesh();
    M_Mesh3D* Mesh3D();
    M_Skeleton* Skeleton();
    M_Skeleton* ParentSkeleton();
    int CountAudioLayers();
    /// Null until CountAudioLayers has gathered them.
    AudioLayer* GetAudioLayer(int index);

    // Counted once for the life of the object; the selected ones again when asked.

    int CountPoints();
    int CountCurves();
    int CountEdges();
    int CountShapes();
    int CountBones();
    int CountSelectedPoints(bool recount = false);
    int CountSelectedCurves(bool recount = false);
    int CountSelectedEdges(bool recount = false);
    int CountSelectedShapes(bool recount = false);
    int CountSelectedBones(bool recount = false);

    // Units and helpers

    /// Over the document's height.
    float PixelToDoc(float pixels);
    float DocToPixel(float units);
    QK_Vector3 NoiseVector(QK_Vector3& v, float a, float b);
    void FillInFontList(QK_TextList* list);
    void CreateTextObject(bool ask);

    // Shapes and points (script_interface_shapes.cpp)

    /// In the selected layer's space, in place.
    void SnapToGrid(QK_Vector2& point);
    /// Keys the selected points of a vector layer (null: the current one) at a document frame.
    void AddPointKeyframe(int frame, VexoLayer* layer = nullptr);
    /// A shape of the selected segments of the current mesh; its index, or -1. A negative frame is the current one.
    int CreateShape(bool filled, bool fillBehindOutlines = false, int frame = -1000000, bool redraw = true,
                    bool matchUnfilled = false, bool skipFillStyle = false, bool skipLineStyle = false);
    /// The shape builder; `layer` may be null, and then no outline is tested for being closed.
    static int CreateShape(bool filled, MeshLayer* layer, M_Mesh* mesh, bool fillBehindOutlines, int frame, int,
                           int frameOffset, bool matchUnfilled, bool skipFillStyle, bool skipLineStyle);
    static void ClearNewShapeActions();
    M_Shape* NewShapeProperties();
    float NewShapeLineWidth();
    /// The shape's style goes to the selected style, or else to the style of new shapes.
    void PickStyleProperties(M_Shape* shape);
    /// The other way.
    void PushStyleProperties(M_Shape* shape);
    void InsertText(const char* text, const char* fontName, bool fill, bool stroke, bool oneFill, bool centred,
                    int lineOffset);
    void InsertText(InsertTextParams* params, int lineOffset);
    /// Selects the points of the current mesh that hang from the first selected bone.
    void UpdateBonePointSelection();

    // Stop points

    void EditCameraStopPoint(int index);
    void EditObjectStopPoint(int index);

    // Files and documents (script_interface_files.cpp)

    /// Valid until the next call.
    const char* AppDir();
    void BeginFileListing(const char* folder, bool includeHidden = true);
    /// Null at the end. Valid until the next call.
    const char* GetNextFile();
    /// A document that nothing shows, for the caller to destroy; null when it does not read whole.
    VexoDoc* LoadDocument(const char* path);
    void DestroyDocument(VexoDoc* doc);
    void ImportEPS(const char* path);
    void FileNew();
    /// Only an engine document.
    void FileOpen(const char* path);
    void FileSave();
    void FileSaveAs(const char* path);
    void FileImport(const char* path);
    void FileRender(const char*) {}
    void OpenZelkoPalette() {}

    // Scripts read and write these as fields; writing one changes only this object.

    int fFrame;
    int fLayerFrame;  ///< fFrame in the time of fLayer.
    VexoDoc* fDoc;
    VexoLayer* fLayer;  ///< The selected layer.
    VexoLayer* fPage;   ///< In a story only.
    PlixView* fView;
    bool fGridOn;
    float fGridSize;  ///< Document units.

private:
    void TakeLayerFromDoc();
    /// A cached count: -1 until counted.
    template <class Count>
    int Counted(int& cached, bool recount, Count count);

    int fNumPoints = -1;
    int fNumSelectedPoints = -1;
    int fNumCurves = -1;
    int fNumSelectedCurves = -1;
    int fNumEdges = -1;
    int fNumSelectedEdges = -1;
    int fNumShapes = -1;
    int fNumSelectedShapes = -1;
    int fNumBones = -1;
    int fNumSelectedBones = -1;
    std::vector<VexoLayer*> fAudioLayers;
    std::unique_ptr<QK_FileLister> fFileLister;
    QK_String fReturnedText;  ///< What AppDir or GetNextFile gave last.
    bool fAskedForAnotherDocument = false;
    bool fAskedToQuit = false;
};

/// Redraws the edit views.
void RedrawPlix();
/// Sends an add-key code (Msg::FirstNewKey to Msg::LastNewKey) to the main window; others do nothing.
void NewKeyframe(int code);
/// The translation of "/key/path=Default text".
QK_String Localize(const char* key);
