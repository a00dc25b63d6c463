/*
 * Routes keys, mouse, wheel, gestures and drops to the layer's views, and keeps track of the focus
 * view and the pressed view. Keys go to the view that KeyTarget settles on after comparing the
 * layer's record with what the views report. A press picks the view under the pointer, which then
 * gets the moves, the wheel and the release wherever the pointer goes.
 */
#include <algorithm>
#include <utility>

#include "base/message/qk_message.h"
#include "gui/window/qk_layer.h"
#include "gui/window/qk_wnd.h"
#include "gui/window/view_list.h"

// A view that loses the focus may report its value, and that may delete views or the layer itself.

void QK_Layer::DropFocus() {
    // Empty the field before Focus(false), so that code run from there finds no focus view and a
    // nested DropFocus returns at once.
    QK_View* view = std::exchange(fFocusView, {});
    if (!view)
        return;
    if (gGlobalFocusView == view)
        gGlobalFocusView = nullptr;
    view->Focus(false);
}

void QK_Layer::SetFocus(QK_View* view) {
    const WeakPtr<QK_Layer> self = this;
    const WeakPtr<QK_View> wanted = view;
    // This ends a focus that this layer has no record of; its own focus view is left to DropFocus.
    if (gGlobalFocusView && gGlobalFocusView != view && gGlobalFocusView != fFocusView)
        std::exchange(gGlobalFocusView, nullptr)->Focus(false);
    if (self && fFocusView != view)
        DropFocus();
    if (!self)
        return;

    // Test `wanted` first: it is empty if the view was null or was deleted by the focus loss
    // above, and then `view` must not be dereferenced.
    const bool gains = wanted && fFocusView != view && view->AcceptsFocus() && view->IsEnabled();
    if (gains)
        fFocusView = view;
    gGlobalFocusView = fFocusView;
    if (gains && !view->IsFocused())
        view->Focus(true);
}

// This does not set fFocusView. If nothing else has done so, KeyTarget later finds the view
// through IsFocused.
void QK_Layer::FocusForPress(QK_View* view) {
    if (fFocusView == view || !view->AcceptsFocus())
        return;
    const WeakPtr<QK_View> pressed = view;
    DropFocus();
    if (pressed && view->IsEnabled() && !view->IsFocused())
        view->Focus(true);
}

void QK_Layer::MoveFocusByTab(bool backwards) {
    const WeakPtr<QK_Layer> self = this;
    // NextFocusIn gets only the list and the direction, so ask it while the old view still has the
    // focus.
    WeakPtr<QK_View> next = NextFocusIn(fViews, backwards);
    DropFocus();
    if (!self)
        return;
    if (!next)
        next = NextFocusIn(fViews, backwards);
    SetFocus(next);
}

QK_View* QK_Layer::KeyTarget() {
    // A stale focus view costs this one key: nobody gets it, and a newly focused view is picked up
    // on the next call.
    if (fFocusView && !fFocusView->IsFocused()) {
        fFocusView = {};
        return nullptr;
    }
    if (const auto focused = std::ranges::find_if(fViews, &QK_View::IsFocused); !fFocusView && focused != fViews.end())
        fFocusView = *focused;
    return fFocusView;
}

void QK_Layer::OnKeyDown(int key, unsigned modifiers, int rawKey) {
    if (key == KEY_TAB && TabAdvance())
        MoveFocusByTab(modifiers & MODIFIER_SHIFT);
    else if (QK_View* view = KeyTarget())
        view->OnKeyDown(key, modifiers, rawKey);
}

void QK_Layer::OnKeyUp(int key, unsigned modifiers, int rawKey) {
    if (QK_View* view = KeyTarget())
        view->OnKeyUp(key, modifiers, rawKey);
}

void QK_Layer::ForgetPress() {
    if (QK_View* view = std::exchange(fMouseDownView, {}))
        view->ForgetPress();
}

void QK_Layer::OnMouseDown(QK_Point where, unsigned button, unsigned modifiers, QK_Message* message) {
    // A press whose release never came is ended here. During a window drag the pressed view stays
    // and gets this press too.
    if (fWindow && !fWindow->IsMouseDragging())
        ForgetPress();
    if (!fMouseDownView)
        fMouseDownView = ViewAt(fViews, where);
    const WeakPtr<QK_View> view = fMouseDownView;
    if (view)
        FocusForPress(view);
    // Views take points relative to themselves: a press at (50, 40) on a view at (30, 10) arrives
    // as (20, 30).
    if (view)
        view->_OnMouseDown(where - view->Location(), button, modifiers, message);
}

void QK_Layer::OnMouseMove(QK_Point where, unsigned modifiers, QK_Message* message) {
    if (QK_View* view = fMouseDownView) {
        view->_OnMouseMove(where - view->Location(), modifiers, message);
        return;
    }
    const auto views = ViewsAt(fViews, where);
    if (views.empty())
        SetMouseMovedView(nullptr);
    for (const auto& view : views) {
        if (!view)
            continue;
        view->ShowCursor();
        view->_OnMouseMove(where - view->Location(), modifiers, message);
    }
}

void QK_Layer::OnMouseUp(QK_Point where, unsigned button, unsigned modifiers, QK_Message* message) {
    const WeakPtr<QK_View> view = fMouseDownView;
    if (!view)
        return;
    // Cleared before the handler runs, so a press that starts from there is not wiped out. A
    // window drag keeps the view, so later moves still reach it.
    if (!fWindow || !fWindow->IsMouseDragging())
        fMouseDownView = {};
    view->_OnMouseUp(where - view->Location(), button, modifiers, message);
}

QK_View* QK_Layer::SpinTarget(QK_Point where) {
    if (fMouseDownView)
        return fMouseDownView;
    QK_View* view = ViewAt(fViews, where);
    if (view)
        view->ShowCursor();
    return view;
}

void QK_Layer::OnMouseWheel(float distance, QK_Point where, unsigned modifiers, QK_Message* message) {
    if (QK_View* view = SpinTarget(where))
        view->_OnMouseWheel(distance, where - view->Location(), modifiers, message);
}

void QK_Layer::OnGestureMagnification(float magnification, QK_Point where, unsigned modifiers, QK_Message* message) {
    if (QK_View* view = SpinTarget(where))
        view->_OnGestureMagnification(magnification, where - view->Location(), modifiers, message);
}

void QK_Layer::SetMouseMovedView(QK_View* view) {
    // The last view gets one more move, with the pointer's present place, so it can notice that
    // the pointer has left.
    QK_View* previous = std::exchange(fMouseMovedView, view);
    if (!previous || previous == view || !fWindow || fWindow->IsMouseDragging())
        return;
    QK_Point where = fWindow->MousePt();
    previous->WndToView(where);
    QK_Message empty;
    previous->OnMouseMove(where, 0, &empty);
}

void QK_Layer::OnMouseExitedWnd() {
    CallEach(fViews, &QK_View::OnMouseExitedWnd);
}

void QK_Layer::OnFileDrop(QK_StringList& paths, QK_Point where, unsigned modifiers) {
    if (QK_View* view = ViewAt(fViews, where))
        view->OnFileDrop(paths, where - view->Location(), modifiers);
}

void QK_Layer::OnMessageDrop(QK_Message* message, QK_Point where, unsigned modifiers) {
    if (QK_View* view = ViewAt(fViews, where))
        view->OnMessageDrop(message, where - view->Location(), modifiers);
}
