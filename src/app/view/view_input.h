#pragma once

#include <memory>
#include <vector>

#include "app/commands/layer_ref.h"
#include "base/math/qk_point.h"

class MouseEvent;
class PlixView;
class QK_Message;
class VexoLayer;
class ViewNavigator;

/// Hands an edit view's mouse and touches to the current tool, or else to its navigator.
class ViewInput {
public:
    ViewInput(PlixView& view, ViewNavigator& navigator);
    ~ViewInput();

    void OnMouseDown(QK_Point where, unsigned button, unsigned modifiers, const QK_Message* message);
    void OnMouseMove(QK_Point where, unsigned modifiers, const QK_Message* message);
    /// A release of a button other than the one that began the drag leaves the drag going.
    void OnMouseUp(QK_Point where, unsigned button, unsigned modifiers, const QK_Message* message);
    /// For a tool that is being left in the middle of its drag: it has its release where the mouse last was, and
    /// the rest of the drag goes to no tool, since the one that comes next never had the press.
    void EndToolDrag();
    void OnTouchFrame(const QK_Message& message);
    /// Lets the tool draw its feedback.
    void DrawTool();

    bool ToolHasMouse() const { return fDrag == Drag::Tool; }
    bool IsDragging() const { return fDrag != Drag::None; }
    /// The fingers that are down.
    const std::vector<QK_Point>& Touches() const { return fTouches; }

private:
    enum class Drag { None, Tool, Pan, Zoom, Rotate };

    bool HasTool() const;
    void NoteEvent(unsigned modifiers);
    void FillEvent(QK_Point where, unsigned modifiers, const QK_Message* message);
    void BeginNavigating(QK_Point where, unsigned modifiers);
    void SelectObjectAt(QK_Point where);
    void ReportChanges();
    void LocateFingers(QK_Message& frame);
    bool OfferToTool(QK_Message& frame);
    /// Gives the tool the release in the event; false when what it did took this view out of its window.
    bool ReleaseTool();

    PlixView& fView;
    ViewNavigator& fNavigator;
    std::unique_ptr<MouseEvent> fEvent;  ///< Scripts may keep its address.
    std::unique_ptr<QK_Message> fTouchFrame;
    std::vector<QK_Point> fTouches;
    Drag fDrag = Drag::None;
    unsigned fDragButton = 0;  ///< the BUTTON_ bit of the press that began the drag
    LayerRef fLayerAtPress;    ///< The tool may have deleted it since, and made another in its memory.
    int fFrameAtPress = 0;
    /// While the tool handles the mouse. What it does may take views away, and the window then tells this one of a
    /// move, which the tool must not hear in the middle of another callback.
    bool fInToolCall = false;
};
