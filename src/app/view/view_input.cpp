/*
 * Routes the mouse and the fingers over an edit view to the current tool or to the navigator. A
 * press decides who owns the drag and keeps that in fDrag, by which later moves and the release
 * are sent on. Tool callbacks get one shared MouseEvent, refilled before presses, moves and
 * ordinary releases, and run with fInToolCall set, so that a move arriving meanwhile is ignored. A
 * release ends with ReportChanges, which compares the document with what the press noted. Touch
 * frames go a way of their own: they are completed with positions, offered to the tool, and passed
 * to the navigator if it declines.
 */
#include "app/view/view_input.h"

#include <cmath>
#include <string>

#include "app/app_host.h"
#include "app/messages.h"
#include "app/tools/input_device_event.h"
#include "app/tools/mouse_event.h"
#include "app/tools/script_interface.h"
#include "app/tools/script_manager.h"
#include "app/tools/tool_script.h"
#include "app/view/plix_view.h"
#include "base/util/scope_guard.h"
#include "engine/document/vexo_doc.h"
#include "engine/layer/base/vexo_layer.h"
#include "gui/window/qk_app.h"
#include "gui/window/qk_wnd.h"

namespace {

constexpr int kSelectionTolerance = 3;
constexpr int kFingerLifted = 3;

// Rounds to the nearest whole point, halves away from zero: 2.5 becomes 3 and -2.5 becomes -3,
// where a plain cast would give 2 and -2.
QK_Point Rounded(float x, float y) {
    return {int(std::lround(x)), int(std::lround(y))};
}

}  // namespace

ViewInput::ViewInput(PlixView& view, ViewNavigator& navigator)
    : fView(view),
      fNavigator(navigator),
      fEvent(std::make_unique<MouseEvent>()),
      fTouchFrame(std::make_unique<QK_Message>()) {
    // Set once, since this object serves the same view for its whole life; FillEvent does not
    // touch it.
    fEvent->view = &view;
}

// Defined here, where MouseEvent and QK_Message are complete types, as the unique pointers need in
// order to delete them.
ViewInput::~ViewInput() = default;

// Callers rely on this before they use either pointer, so it must go on checking both.
bool ViewInput::HasTool() const {
    return fView.CurTool() && fView.Doc();
}

void ViewInput::DrawTool() {
    if (!HasTool())
        return;
    ScriptInterface host(fView.Doc(), &fView);
    fView.CurTool()->DrawMe(&host, &fView);
}

void ViewInput::NoteEvent(unsigned modifiers) {
    fNavigator.SetModifiers(modifiers);
    if (fView.Doc())
        fView.Doc()->SetCurView(&fView);
}

// Leaves startPt and startVec alone, so that they keep the place of the press throughout a drag.
// Without a message the pressure is 0 and there is no double click.
void ViewInput::FillEvent(QK_Point where, unsigned modifiers, const QK_Message* message) {
    fEvent->pt = where;
    fEvent->vec = fView.Point2Vec(where);
    fEvent->shiftKey = modifiers & MODIFIER_SHIFT;
    fEvent->ctrlKey = modifiers & MODIFIER_COMMAND;
    fEvent->altKey = modifiers & MODIFIER_OPTION;
    fEvent->penPressure = message ? message->GetFloat("pressure") : 0;
    fEvent->doubleClick = message && message->GetBool("doubleclick");
}

void ViewInput::OnMouseDown(QK_Point where, unsigned button, unsigned modifiers, const QK_Message* message) {
    VexoDoc* doc = fView.Doc();
    // A second button pressed during a drag is ignored, so the drag keeps its owner and its
    // button.
    if (!doc || IsDragging())
        return;
    NoteEvent(modifiers);
    fDragButton = button;
    // Noted for ReportChanges, which tells others of a new frame or layer only if it differs from
    // these.
    fFrameAtPress = doc->CurFrame();
    fLayerAtPress = LayerRef(doc->SelLayer());
    if (doc->SelLayer())
        doc->SelLayer()->ClearLayerKeyCount();
    if (button == BUTTON_RIGHT || AppHost::Current().IsSpaceDown())
        return BeginNavigating(where, modifiers);

    // Set even without a tool, so that the press still counts as a drag and its release is matched
    // by button.
    fDrag = Drag::Tool;
    if (!HasTool())
        return;
    FillEvent(where, modifiers, message);
    fEvent->startPt = fEvent->pt;
    fEvent->startVec = fEvent->vec;
    ScriptInterface host(doc, &fView);
    const ScopedValue busy(fInToolCall, true);
    fView.CurTool()->OnMouseDown(&host, fEvent.get());
}

// Shift wins over Command, and Command over Option. The Option case selects at once and starts no
// drag; its release still reaches ReportChanges, which then sees that the selected layer is
// another one.
void ViewInput::BeginNavigating(QK_Point where, unsigned modifiers) {
    if (modifiers & MODIFIER_SHIFT) {
        fDrag = Drag::Zoom;
        fNavigator.ZoomDown(where);
    } else if (modifiers & MODIFIER_COMMAND) {
        fDrag = Drag::Rotate;
        fNavigator.RotateDown(where);
    } else if (modifiers & MODIFIER_OPTION) {
        SelectObjectAt(where);
    } else {
        fDrag = Drag::Pan;
        fNavigator.PanDown(where);
    }
}

void ViewInput::SelectObjectAt(QK_Point where) {
    // A click that hits nothing keeps the selection as it is.
    VexoLayer* object = fView.PickGlobalLayer(where, kSelectionTolerance);
    if (!object)
        return;
    ScriptInterface host(fView.Doc(), &fView);
    fView.Doc()->ClearSecondarySelection();
    host.SetSelLayer(object, false, true);
    fView.DrawMe();
    host.UpdateUI();
}

void ViewInput::OnMouseMove(QK_Point where, unsigned modifiers, const QK_Message* message) {
    if (fInToolCall)
        return;
    NoteEvent(modifiers);
    // Navigation comes before the tool, so a tool hears nothing of a pan, zoom or rotation in
    // progress.
    if (fDrag == Drag::Pan)
        return fNavigator.PanMoved(where);
    if (fDrag == Drag::Zoom)
        return fNavigator.ZoomMoved(where);
    if (fDrag == Drag::Rotate)
        return fNavigator.RotateMoved(where);
    // A tool that owns the drag gets its moves even during playback. Moves without a drag reach it
    // only if it asks for them by fNonDragMouseMove and nothing is playing.
    if (!HasTool() || !(ToolHasMouse() || (fView.CurTool()->fNonDragMouseMove && !AppHost::Current().IsPlaying())))
        return;
    FillEvent(where, modifiers, message);
    // Only a press or a release can be a double click for the tool.
    fEvent->doubleClick = false;
    {
        // The block ends the script interface and the busy mark before the message to the controls
        // is sent.
        ScriptInterface host(fView.Doc(), &fView);
        const ScopedValue busy(fInToolCall, true);
        fView.CurTool()->OnMouseMoved(&host, fEvent.get());
    }
    // The fields that show the selection follow it while it is dragged, not only when it is let go.
    if (fDrag == Drag::Tool && fView.Window())
        fView.SendMessage(Msg::RefreshControls);
}

void ViewInput::OnMouseUp(QK_Point where, unsigned button, unsigned modifiers, const QK_Message* message) {
    if (!fView.Doc() || (IsDragging() && button != fDragButton))
        return;
    NoteEvent(modifiers);
    // The drag is over before the tool hears of its release, so IsDragging is already false inside
    // that callback. After EndToolDrag this is None, and the tool gets no second release.
    const Drag drag = std::exchange(fDrag, Drag::None);
    if (drag == Drag::Zoom)
        fNavigator.ZoomUp();
    if (drag == Drag::Tool && HasTool()) {
        FillEvent(where, modifiers, message);
        // The view has left its window, so nothing more may be done with it here.
        if (!ReleaseTool())
            return;
    }
    ReportChanges();
}

bool ViewInput::ReleaseTool() {
    // A tool that closes the document takes this view out of the window.
    const WeakPtr<PlixView> view(&fView);
    ScriptInterface host(fView.Doc(), &fView);
    {
        const ScopedValue busy(fInToolCall, true);
        fView.CurTool()->OnMouseUp(&host, fEvent.get());
    }
    // The weak pointer is asked first, because fView would refer to a deleted object if the
    // callback destroyed the view.
    if (!view || !view->Window())
        return false;
    for (const int code : {Msg::RedrawOtherViews, Msg::RefreshControls, Msg::RefreshPanels})
        fView.SendMessage(code);
    return true;
}

void ViewInput::EndToolDrag() {
    if (fDrag != Drag::Tool)
        return;
    // Cleared before the release, and also inside a tool callback, so the next tool does not
    // inherit the drag.
    fDrag = Drag::None;
    // A tool that changes the tool in its own callback finishes its drag itself.
    if (!fInToolCall && HasTool())
        ReleaseTool();
}

// Needs a document, which OnMouseUp has checked. The layer of the press is looked up again, and
// its key count is cleared as it was at the press.
void ViewInput::ReportChanges() {
    VexoDoc& doc = *fView.Doc();
    if (VexoLayer* pressed = fLayerAtPress.Find(&doc))
        pressed->ClearLayerKeyCount();
    fView.DrawMe();
    if (!fLayerAtPress.Is(doc.SelLayer()))
        AppHost::Current().Send(Msg::LayersChanged);
    if (doc.CurFrame() != fFrameAtPress)
        AppHost::Current().SendToPane(Msg::FrameChanged);
}

/// Adds each finger's place in the view and in the selected layer to the frame.
void ViewInput::LocateFingers(QK_Message& frame) {
    fTouches.clear();
    for (int finger = 0; finger < frame.GetInt("FingerCount"); ++finger) {
        const auto key = [finger](const char* name) { return QK_String(name) + std::to_string(finger).c_str(); };
        const float x = frame.GetFloat(key("X_"));
        const float y = frame.GetFloat(key("Y_"));
        // Positions come as fractions of the view: 0.25 in a view 800 wide is 200. For an
        // integrated display they are screen points instead, which the branch below converts by
        // way of the window.
        QK_Point point = Rounded(x * fView.Width(), y * fView.Height());
        if (frame.GetBool("IntegratedDisplay") && fView.Window()) {
            point = Rounded(x, y);
            fView.Window()->ScreenToWnd(point);
            fView.WndToView(point);
        }
        frame.Set(key("Mouse_"), point);
        frame.Set(key("Vec_"), fView.Point2Vec(point));
        // A lifted finger keeps its place in the frame for the tool but does not count as a touch.
        if (frame.GetInt(key("TouchState_")) != kFingerLifted)
            fTouches.push_back(point);
    }
}

// True means that the tool has used the frame, and the navigator then gets nothing. Holding the
// space bar passes the tool by, as it does for the mouse.
bool ViewInput::OfferToTool(QK_Message& frame) {
    if (!HasTool() || AppHost::Current().IsSpaceDown())
        return false;
    const unsigned keys = QK_App::CurrentModifierKeys();
    InputDeviceEvent event;
    event.view = &fView;
    event.inputData = &frame;
    event.shiftKey = keys & QK_App::kShiftKey;
    event.ctrlKey = keys & QK_App::kControlKey;
    event.altKey = keys & QK_App::kOptionKey;
    ScriptInterface host(fView.Doc(), &fView);
    return fView.CurTool()->OnInputDeviceEvent(&host, &event);
}

void ViewInput::OnTouchFrame(const QK_Message& message) {
    if (QK_String(message.GetString("DeviceType")) != "Wacom Multitouch")
        return;
    // The message is copied into fTouchFrame, and the values added below go into that copy.
    QK_Message& frame = *fTouchFrame = message;
    LocateFingers(frame);

    QK_Point center;
    QK_BBox box;
    for (const QK_Point& touch : fTouches) {
        center += touch;
        box.AccumulatePoint(QK_Vector2(touch.x, touch.y));
    }
    const int touching = frame.GetInt("FingersTouching");
    // With no finger down the division is left out, as it would be by zero.
    if (touching > 0)
        center.Set(center.x / touching, center.y / touching);
    float angle = 0;
    float spread = 0;
    if (touching > 1 && fTouches.size() > 1) {
        // View y grows downwards, so its difference is taken the other way round to make angles
        // run counterclockwise. Touches at (100, 200) and (300, 100) give atan2(100, 200), about
        // 0.46, a centre of (200, 150) and a spread of (200 + 100) / 2 = 150.
        angle = std::atan2(float(fTouches[0].y - fTouches[1].y), float(fTouches[1].x - fTouches[0].x));
        spread = (box.Extent().x + box.Extent().y) / 2;
    }
    frame.Set("MultitouchCenterPoint", center);
    frame.Set("MultitouchCenterVector", fView.Point2Vec(center));
    frame.Set("MultitouchAngle", angle);
    frame.Set("MultitouchScale", spread);

    if (!OfferToTool(frame)) {
        // A change of fingers moves the centre by itself, so it starts a new gesture instead of
        // counting as a movement.
        if (frame.GetBool("FingerChange"))
            fNavigator.TouchDown(center, spread);
        else if (touching > 0)
            fNavigator.TouchMoved(center, spread);
    }
    fView.DrawMe();
}
