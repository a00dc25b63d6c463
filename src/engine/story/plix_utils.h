#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "base/math/qk_bbox.h"
#include "base/math/rgb_color.h"
#include "base/text/qk_string.h"
#include "engine/story/story_settings.h"

class AudioLayer;
class GroupLayer;
class ImageLayer;
class M_Mesh;
class QK_Message;
class QK_MovieReader;
class SceneStyle;
class SwitchLayer;
class TextLayer;
class VexoDoc;
class VexoLayer;
struct InsertTextParams;

enum PSDImportMethod : int { kPSDAsk = 0, kPSDIndividualLayers = 1, kPSDComposite = 2 };

/// Reads and changes a document as a story. Nothing is stored here: it is all in the layers and their metadata.
///
/// A story's first layer is a switch whose children are the pages, and a second one may be the background sound. In a
/// page, a panel is a group that is masked by its first child, the panel shape; any other child is a floater.
/// Given null, or a layer or document of another kind than it is meant for, an operation does nothing and answers with
/// null, false, 0, -1 or an empty box.
class PlixUtils {
public:
    // Structure (plix_structure.cpp)

    static bool IsPlixDocument(const VexoDoc* doc);
    static bool IsPage(const VexoLayer* layer);
    static bool IsPanel(const VexoLayer* layer);
    static bool IsFloater(const VexoLayer* layer);
    static SwitchLayer* PageSwitch(const VexoDoc* doc);
    static int CountPages(const VexoDoc* doc);
    static VexoLayer* GetPage(const VexoDoc* doc, int index);
    /// The page shown at the current frame. The ID is of that at frame 0, which differs during playback.
    static VexoLayer* CurrentPage(const VexoDoc* doc);
    static int CurrentPageID(const VexoDoc* doc);
    /// Also selects the page, hands the camera over to it and goes to frame 0.
    static void SetCurrentPage(VexoDoc* doc, int index);
    /// The layer itself counts.
    static VexoLayer* ParentPage(const VexoLayer* layer);
    static VexoLayer* ParentPanel(const VexoLayer* layer);

    /// In stacking order. Of any group, the floaters are the children that are not panels.
    static std::vector<VexoLayer*> Panels(const VexoLayer* group);
    static std::vector<VexoLayer*> Floaters(const VexoLayer* group);
    static int CountPanels(const VexoLayer* group) { return int(Panels(group).size()); }
    static int CountFloaters(const VexoLayer* group) { return int(Floaters(group).size()); }
    static VexoLayer* GetPanel(const VexoLayer* group, int index);
    static VexoLayer* GetFloater(const VexoLayer* group, int index);
    /// The panel that holds the selected layer.
    static VexoLayer* CurrentPanel(const VexoDoc* doc);
    static int CurrentPanelID(const VexoDoc* doc);
    static VexoLayer* PanelMaskLayer(const VexoLayer* panel);
    static bool IsLayerPanelMask(const VexoLayer* panel, const VexoLayer* layer);
    /// The mesh of the panel shape.
    static M_Mesh* PanelMesh(const VexoLayer* panel);
    /// The children after the panel shape.
    static std::vector<VexoLayer*> PanelContents(const VexoLayer* panel);
    static bool IsPanelOvalShaped(const VexoLayer* panel);
    static bool IsMeshOvalShaped(const M_Mesh* mesh);
    static bool SelectionContainsImages(VexoDoc* doc);
    static bool SelectionContainsPanel(const VexoLayer* panel);

    /// The document's camera holds the moves of the current page only; these copy them to a page and back.
    static void SavePageCameraMoves(VexoDoc* doc, VexoLayer* page);
    static void RestorePageCameraMoves(VexoDoc* doc, VexoLayer* page);

    static int DocFrameToPageFrame(const VexoDoc* /*doc*/, int frame) { return frame; }
    static int PageFrameToDocFrame(const VexoDoc* /*doc*/, int frame) { return frame; }
    /// These differ from their argument only in the panel view.
    static int DocFrameToPanelFrame(const VexoDoc* doc, int frame);
    static int PanelFrameToDocFrame(const VexoDoc* doc, int frame);

    // The looping background sound (plix_background_audio.cpp). The empty path stands for none.

    static const char* BackgroundAudio(const VexoDoc* doc);
    static void SetBackgroundAudio(VexoDoc* doc, const char* path);
    /// Marks a story's background sound as looping where it is not: a story's text does not say so, and its layers
    /// are made anew when it opens and by an undo step over the whole story.
    static void LoopBackgroundAudio(VexoDoc* doc);

    // Bounds (plix_bounds.cpp). Unless it is said to be transformed, a box is in the layer's own space.

    /// The page's rectangle, grown to hold its children.
    static QK_BBox PageBounds(VexoLayer* page);
    static QK_BBox PanelBounds(const VexoLayer* panel);
    /// Of an image floater.
    static QK_BBox FloaterBounds(VexoLayer* floater);
    static QK_BBox LayerBounds(VexoLayer* layer);
    static QK_BBox FloaterBoundsWithTransform(VexoLayer* floater) { return LayerBounds(floater); }
    static QK_BBox PanelBoundsWithTransform(VexoLayer* panel, int frame);
    static QK_BBox LayerBoundsWithTransform(VexoLayer* layer, int frame);
    static QK_BBox LayerBoundsWithTransformNoCamera(VexoLayer* layer, int frame);
    /// In the parent's space.
    static QK_BBox LayerBoundsWithinPanelTransform(VexoLayer* layer, int frame);
    /// Of a panel's contents, in its space; of any other group's children, fully transformed.
    static QK_BBox AccumulatedLayerBounds(VexoLayer* group, int frame);

    // Durations, in frames (plix_durations.cpp). Setting 0 lets the animation decide.

    static int PageDuration(VexoLayer* page);
    static int PanelDuration(VexoLayer* panel, bool ignoreOpacity = false);
    static int FloaterDuration(VexoLayer* floater, bool ignoreOpacity = false);
    /// Of any layer.
    static int LayerDuration(VexoLayer* layer, bool ignoreOpacity = false);
    static void SetPageDuration(VexoLayer* page, int frames);
    static void SetPanelDuration(VexoLayer* panel, int frames);
    static void SetFloaterDuration(VexoLayer* floater, int frames);
    /// Ends the document with its current page, but for in the panel view.
    static void UpdateDocumentDuration(VexoDoc* doc);

    // Other settings (plix_settings.cpp, scene_style.cpp)

    static bool IsPageInPresentationMode(const VexoLayer* page);
    static void SetPagePresentationMode(VexoLayer* page, bool on);
    /// A PageEndingCode.
    static int PageEnding(const VexoLayer* page);
    static void SetPageEnding(VexoLayer* page, int ending);
    static rgb_color PageBackgroundColor(const VexoLayer* page);
    static void SetPageBackgroundColor(VexoLayer* page, rgb_color color);
    static bool IsAnimatable(const VexoLayer* layer);
    /// Turning it off deletes the panel's moves.
    static void SetAnimatable(VexoLayer* panel, bool on);
    static bool IsImmuneToAutoCamera(const VexoLayer* layer);
    /// Turning it on undoes the automatic camera's dimming.
    static void SetImmuneToAutoCamera(VexoLayer* layer, bool on);
    /// A layer without the setting takes the global one for good.
    static bool IsKeyframeSynchronizationOn(VexoLayer* layer);
    static void SetKeyframeSynchronization(VexoLayer* layer, bool on);
    /// After a key was set: keys the layer's other main channels there, or for a page the camera's.
    static void SynchronizeKeyframes(int frame, VexoLayer* layer);

    static std::unique_ptr<SceneStyle> PageStyle(const VexoLayer* page);
    static void SetPageStyle(VexoLayer* page, const SceneStyle& style);
    static bool PanelInheritsDefaultStyle(const VexoLayer* panel);
    /// Turning it on, also again, gives the panel shape its page's style.
    static void SetPanelInheritsDefaultStyle(VexoLayer* panel, bool on);

    // Playback (playback_timing.cpp)

    /// Lays the visible pages end to end from frame 1. End it before the document is edited, saved or laid out again.
    static void BeginPlaybackTiming(VexoDoc* doc);
    static void EndPlaybackTiming(VexoDoc* doc);

    // Stop points and selection (stop_points.cpp, plix_selection.cpp).
    // "All" is the current panel in the panel view, and else the current page.

    static void SetCameraPausePoint(VexoDoc* doc, int frame);
    /// Gives keys that stand together the longest of their holds.
    static void SyncStopPointHoldValues(VexoDoc* doc, bool camera, bool layers);
    static void SelectAll(VexoDoc* doc);
    static void DeselectAllKeys(VexoDoc* doc);
    /// Records its own undo level. True when the document was marked as changed.
    static bool DeleteSelectedKeys(VexoDoc* doc);

    // Adding (plix_adding.cpp)

    /// The new page has one panel, and becomes current. All pages have one size, so the one given is not used.
    static VexoLayer* AddPage(VexoDoc* doc, float width = kPageWidth, float height = kPageHeight);
    static VexoLayer* DuplicatePage(VexoDoc* doc, int index);
    /// A rectangle, placed after the current panel or else the last.
    static VexoLayer* AddPanel(VexoLayer* page, float width, float height, bool inheritStyle);
    static VexoLayer* AddEmptyPanel(VexoLayer* page, bool unused = false);
    static VexoLayer* DuplicatePanel(VexoDoc* doc, VexoLayer* page, int index, bool offset);
    /// Into the middle of the current panel, or else onto the page, starting at the current frame (plix_add_text.cpp).
    /// A preview, which its own transaction takes back, passes `undoable` false: it makes no undo step.
    static TextLayer* AddTextLayer(VexoDoc* doc, const InsertTextParams* params, bool undoable = true);
    /// The group that AddTextLayer would put a new text into now, or null when there is none; it need not be the
    /// selected layer's parent.
    static VexoLayer* TextLayerGroup(VexoDoc* doc);
    /// Shrinks a text layer to at most nine tenths of its panel's width and height, or half of them when it has a
    /// balloon, so that the balloon leaves room for the art, and moves it
    /// the least that puts it wholly inside the panel, a little way from the edge, at frame 0 (plix_add_text.cpp).
    /// Nothing for other layers or for text that is not in a panel.
    static void FitTextInPanel(VexoLayer* text);
    /// Gives a text layer new settings. A text that the fit had shrunk to its panel is fitted again from its own
    /// size, so that a shorter text is not left as small as the long one had to be; a text sized by hand keeps its
    /// size while it fits (plix_add_text.cpp).
    static void ReplaceTextParams(TextLayer& text, const InsertTextParams& params);
    /// Makes a layer of a picture, movie, sound or model in the selected panel or on the page or, without `toPage`, in
    /// the selected group (plix_add_media.cpp). `method` (may be null) keeps an answer that the user applies to all
    /// files. Of a Photoshop file's layers, the last is returned.
    static VexoLayer* AddMedia(VexoDoc* doc, const char* path, bool toPage, PSDImportMethod* method,
                               bool unused = false);
    /// Whether the file's name is of a picture, movie, sound or model, which `AddMedia` can add.
    static bool IsMediaFileName(const char* path);
    /// Times a document made around a movie opened alone as the movie is timed: at its frame rate, from frame 1
    /// through the movie's last (plix_add_media.cpp).
    static void TimeAsMovie(VexoDoc& doc, const QK_MovieReader& movie);
    /// Why a picture or movie did not read, for the user: `result` is what its loader gave (plix_add_media.cpp).
    static const char* UnreadableMediaReason(const char* path, int result);
    /// The same for a layer's source, which may be one layer of a Photoshop file ("cast.psd*3*"): a layer that the
    /// file no longer has is said to be so, with the layers that it has.
    static QK_String UnreadableSourceReason(const char* source, int result);
    /// The same for a sound that cannot be heard.
    static const char* UnreadableSoundReason(const char* path);
    /// For a sound whose file goes on beyond the longest sound that is loaded, or ends before the sound does, what is
    /// heard of it; else empty.
    static QK_String CutSoundReason(const AudioLayer& sound);
    /// Whether the sound's file ends before the sound does; it is told of by CutSoundReason.
    static bool IsSoundCutShort(const AudioLayer& sound);
    /// For each picture or movie that a model's materials name and that does not read, its path and why: the model is
    /// drawn without it. Reads them. Missing ones only when asked for, as a document that is read asks where they
    /// are. Nothing for a figure, whose pictures come with its file.
    static std::vector<std::pair<QK_String, QK_String>> UnreadableModelMedia(VexoLayer* layer, bool missingToo);

    // Layout (plix_fitting.cpp, plix_snapping.cpp, plix_splitting.cpp, plix_depth.cpp)

    static void CenterSelectionInPanel(VexoLayer* panel, int frame);
    /// With `layerFrames`, each child is keyed at its own frame for the document frame given.
    static void FitContentToPanel(VexoLayer* panel, int frame, bool layerFrames);
    static void FitPanelToSelection(VexoLayer* panel);
    /// Only in the panel view.
    static void FitImageToPanel(ImageLayer* image, VexoLayer* panel, int frame);
    /// With `editPoints` the shape's points move: each by itself (`perPoint`) or all alike. Without, the panel moves,
    /// or with `perPoint` is scaled about `center`, until the point that is nearest to the grid lies on it.
    static void SnapPanelToGrid(VexoLayer* panel, bool editPoints, bool perPoint, QK_Vector2 center);

    /// Cuts the selected panels along a line, which is given as the user sees it, like the gap.
    static void SplitPanels(VexoLayer* page, QK_Vector2 a, QK_Vector2 b, float gap);
    /// The Cut Panels tool: cuts as SplitPanels does, then leaves the halves in reading order (rows from the top, each
    /// from the left) among the places they hold in the page, numbered apart when they share a numbered name.
    static void CutPanels(VexoLayer* page, QK_Vector2 a, QK_Vector2 b, float gap);
    /// Whether SplitPanels would cut any panel, so that a tool records an undo step only for a real cut.
    static bool SplitsPanels(VexoLayer* page, QK_Vector2 a, QK_Vector2 b, float gap);
    /// For these two the line is in the panel's space.
    static bool ShouldSplitPanel(const VexoLayer* panel, QK_Vector2 a, QK_Vector2 b);
    static void SplitPanel(VexoLayer* panel, QK_Vector2 a, QK_Vector2 b, float gap, bool otherSide);

    /// Pushes layers back and enlarges them to match, so that they show parallax when the camera moves.
    static void ArrangeSelectionIn3D(VexoDoc* doc);
    static void ArrangePanelIn3D(VexoLayer* panel);
    static void FlattenPanel(VexoLayer* panel);

    /// Keys a tour of the page's panels and floaters, and times each to play while it is in view (auto_camera.cpp).
    static void AutoCamera(VexoDoc* doc, VexoLayer* page, const PlixAutoCameraSettings& settings, int startFrame);

    // Reports (plix_reports.cpp)

    /// The document's files under numbers, in sub-messages for pages (from 1) and their groups (from 0).
    static std::unique_ptr<QK_Message> GetMediaFileInfo(VexoDoc* doc);
    /// Writes the layer's channels and their key frames to standard output.
    static void PrintLayer(VexoLayer* layer);
};
