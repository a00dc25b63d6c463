#pragma once

#include <functional>
#include <vector>

#include "app/commands/layer_ref.h"
#include "app/timeline/frame_scale.h"
#include "gfx/image/qk_base_image.h"
#include "gui/window/qk_docking_view.h"

class GroupLayer;
class PageTabBar;
class PlixToolView;
class QK_Graphics;
class QK_ScrollBar;
class QK_Slider;
class QK_Wnd;
class VexoDoc;
class VexoLayer;
struct rgb_color;

/// The timeline panel of the main window: the tool bars, the page tabs, a frame ruler and one sequence row for each
/// layer of the page or panel shown, with its bar and its keys. It follows one document and edits its timing.
///
/// Drawing reads the document and changes none of its channels. The rows and the mapping from frames to x are
/// worked out in one place each (Rows, Scale), and serve the drawing and the mouse alike.
class TimelineWnd : public QK_DockingView {
public:
    /// At or below this height the panel shows only its tool bars and a frame slider.
    static constexpr int kCompactHeight = 115;
    static constexpr int kMinFrameWidth = 1;
    static constexpr int kMaxFrameWidth = 64;
    /// The band at the bottom of a row in which keys are drawn and picked, in points.
    static constexpr int kKeyGutter = 8;

    TimelineWnd(QK_Wnd* owner, VexoDoc* doc);
    ~TimelineWnd() override;

    void HandleMessage(QK_Message* message) override;
    void OnMouseDown(QK_Point where, unsigned button, unsigned modifiers, QK_Message* message) override;
    void OnMouseMove(QK_Point where, unsigned modifiers, QK_Message* message) override;
    void OnMouseUp(QK_Point where, unsigned button, unsigned modifiers, QK_Message* message) override;
    void OnMouseWheel(float distance, QK_Point where, unsigned modifiers, QK_Message* message) override;
    void OnKeyDown(int key, unsigned modifiers, int rawKey) override;
    void InitBackground() override;
    void OnClose() override;
    /// The auto-scroll timer is the window's, and stops with the drag.
    void DetachedFromWindow() override;
    void GetMinMaxSize(QK_Point* min, QK_Point* max) override;

    PlixToolView* ToolView() const { return fToolView; }
    PageTabBar* PageTabs() const { return fPageTabBar; }
    QK_ScrollBar* FrameScrollBar() const { return fFrameScroll; }
    QK_ScrollBar* RowScrollBar() const { return fRowScroll; }
    QK_Slider* FrameSlider() const { return fFrameSlider; }
    VexoDoc* Doc() const { return fDoc; }

    // The document and its frame (timeline_wnd.cpp)

    void SetDoc(VexoDoc* doc);
    /// `partial` (during playback) redraws only the strip that the current-frame line crossed.
    void SetFrame(int frame, bool partial);
    /// Recomputes what the panel knows of the document. `keepSummaries` leaves the key summaries and the title.
    void UpdatePalette(bool keepSummaries);
    void AddKey(int channelID);
    void UpdateSelChannels();
    void UpdatePageTabs();
    void RedrawPageTabs();
    bool IsDragging() const { return fMouseDown; }
    void ZoomIn();
    void ZoomOut();
    int FrameWidth() const { return fFrameWidth; }
    int FrameCapacity() const { return fFrameCapacity; }
    int CurFrame() const { return fCurFrame; }

    // Geometry (timeline_geometry.cpp). Rectangles are in the panel's coordinates.

    QK_Rect KeyframeRect() const;
    QK_Rect RulerRect() const;
    /// The key area below the band of second labels: where the rows are.
    QK_Rect RowsRect() const;
    void VisibleFrameRange(int* first, int* last);
    /// The one mapping between frames and x, for the visible frames.
    FrameScale Scale();
    void FixupScrollbars();
    /// A negative frame is the current one.
    void MakeFrameVisible(int frame, bool toLeft);
    int PickFrame(QK_Point where);
    /// The document frame that the ruler starts at: 0, or the panel's first in panel view.
    int FirstPickableFrame() const;
    /// The frame as the ruler counts it: in director and camera view, within the page.
    int ShownFrame(int docFrame) const;

    // The rows (timeline_rows.cpp)

    /// The rows from the top; null is the camera's row.
    std::vector<VexoLayer*> Rows() const;
    /// `where.y` includes the row scroll offset. Null for the camera row and for no row.
    VexoLayer* PickLayer(QK_Point where, bool* upperHalf = nullptr) const;
    /// Null is the camera row; a layer without a row gets the whole rows area. Without the scroll offset.
    QK_Rect LayerRect(VexoLayer* layer) const;
    void MakeLayerVisible(VexoLayer* layer);
    /// Scrolls the rows, as far as they go.
    void ScrollRowsBy(int points);
    static rgb_color LayerColor(VexoDoc* doc, VexoLayer* layer);

    // Key navigation (key_navigation.cpp). Each gives a document frame, or -1 without such a key.

    int GetPrevKeyframe();
    int GetNextKeyFrame();
    int GetNextCameraKeyFrame();
    int GetPrevCameraKeyFrame();
    int GetNextSelObjectKeyFrame();
    int GetPrevSelObjectKeyFrame();

    // Dragging keys (key_dragging.cpp)

    void MoveKeys(int from, int to, float unused = 0);
    /// Null is the camera. True when a selected key was found.
    bool MoveLayerKeys(VexoLayer* layer, int delta, bool quiet);

    // Drawing (timeline_drawing.cpp, sequence_drawing.cpp)

    void DrawMe(bool partial);
    /// The same into any drawing context whose coordinates are the panel's.
    void DrawMe(QK_Graphics* g, bool partial);
    /// How many rows the last drawing counted.
    int SeqRowCount() const { return fSeqRowCount; }
    int LayerRowHeight() const { return fLayerRowHeight; }
    int LabelBandHeight() const { return fLabelBandHeight; }
    int RowScrollPos() const { return fRowScrollPos; }

private:
    enum class KeyScope { Camera, SelectedLayers, Both };

    void Build();
    void FitToolRows();
    void GoToFrame(int frame);
    void Zoom(bool in);
    void ResetKeySummaries();
    void GrowCapacity(int frame) {
        if (frame > fFrameCapacity)
            fFrameCapacity = frame;
    }
    void GrowCapacityForChannels(bool selectionBasedOnly);
    int KeyFrame(bool next, KeyScope scope);
    GroupLayer* ShownGroup() const;
    int PageOffset() const;
    void SwitchLayout();
    void Redraw();

    // Messages that go up: to the panel itself (and on to the window), to the window, to the main layer.
    void SendToSelf(int code);
    void SendToWindow(int code);
    void SendToMainLayer(int code);
    void SendRefreshPanels();

    // timeline_drawing.cpp
    void DrawRuler(QK_Graphics* g, const FrameScale& scale, int cur, bool strip);
    void DrawRangeShading(QK_Graphics* g, const FrameScale& scale, bool partial);
    void DrawSecondMarks(QK_Graphics* g, const FrameScale& scale);
    void DrawCurrentFrameLine(QK_Graphics* g, int x);
    void SaveStrip(QK_Graphics* g, int x);
    void RestoreStrip(QK_Graphics* g, int x);
    QK_Rect StripRect(int x) const;

    // sequence_drawing.cpp
    void DrawSeqMode(QK_Graphics* g);
    void DrawSeqLayer(QK_Graphics* g, VexoLayer* layer, int top, bool shadowPass, const FrameScale& scale);
    void DrawStretch(QK_Graphics* g, VexoLayer* layer, QK_Rect bar, bool shadowPass, bool withGutter, rgb_color color,
                     bool lit);
    void DrawKeys(QK_Graphics* g, VexoLayer* layer, QK_Rect bar, int offset, const FrameScale& scale);
    void DrawLabel(QK_Graphics* g, VexoLayer* layer, QK_Rect bar, int rowTop);
    bool IsBeingDragged(VexoLayer* layer) const;

    // timeline_mouse.cpp, row_actions.cpp
    void PressRuler(QK_Point where, unsigned button, unsigned modifiers);
    void SetPlayRange(int frame, unsigned button);
    void StopAutoScroll();
    bool UseDoubleClick(QK_Point where);
    void PressRow(QK_Point where, unsigned modifiers);
    bool PressRowIcons(VexoLayer* layer, QK_Point where, unsigned modifiers);
    bool PressStartArrows(VexoLayer* layer, QK_Point where);
    void SelectKey(bool selected, bool shift, const std::function<void(bool)>& select, int frame);
    void SelectPressedLayer(VexoLayer* layer, unsigned modifiers);
    void DragRow(QK_Point where);
    void ReleaseRow(unsigned modifiers, bool doubleClick);
    /// After a drag of keys or rows: the document's length, the rows and the commands follow what moved.
    void FinishDrag();
    void Solo(VexoLayer* layer);
    bool TimingLocked() const;

    VexoDoc* fDoc = nullptr;
    int fCurFrame = 0;
    int fPrevFrame = -1;
    int fDocEndFrame = 0;
    QK_ScrollBar* fFrameScroll = nullptr;
    QK_ScrollBar* fRowScroll = nullptr;
    int fRowScrollPos = 0;
    PlixToolView* fToolView = nullptr;
    PageTabBar* fPageTabBar = nullptr;
    QK_Slider* fFrameSlider = nullptr;
    int fScrollBarSize = 0;
    int fRulerTop = 0;
    int fRulerHeight = 21;
    int fLabelBandHeight = 0;
    int fFrameWidth = 8;  ///< Points per frame.
    int fLayerRowHeight = 28;
    int fSeqRowCount = 0;
    int fRangeEnd = 0;
    int fFrameCapacity = 1024;  ///< Frames that the horizontal scroll range covers; only grows.
    bool fMouseDown = false;
    QK_BaseImage fCurFrameStrip;  ///< What lies under the current-frame line, 5 points wide.

    // The drag state of the mouse.
    bool fScrubbing = false;
    bool fMovingKeys = false;
    bool fKeyUndoPending = false;
    bool fLayerPressed = false;
    bool fLayerUndoPending = false;
    bool fDropAbove = false;
    int fKeyDragFrame = 1;
    int fPressFrame = 0;
    int fPressLayerOffset = 0;
    unsigned fAutoScrollTimer = 0;
    unsigned fDragModifiers = 0;
    QK_Point fDragStart;
    QK_Point fMouseLast;
    /// Both found again at each event of the drag: a key may undo meanwhile, and undo makes layers anew.
    LayerRef fPressedLayer;
    LayerRef fDropLayer;
};
