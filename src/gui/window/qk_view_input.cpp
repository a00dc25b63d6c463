#include <utility>

#include "gui/window/qk_layer.h"
#include "gui/window/qk_view.h"
#include "gui/window/qk_wnd.h"
#include "gui/window/toolkit_hooks.h"
#include "gui/window/view_list.h"

bool QK_View::IsMouseDragging(unsigned button) const {
    return IsButtonHeld(fHeldButtons, button);
}

void QK_View::ForgetPress() {
    fHeldButtons = 0;
    if (QK_View* child = std::exchange(fMouseDownChild, {}); child && child != this)
        child->ForgetPress();
}

void QK_View::_OnMouseDown(QK_Point where, unsigned button, unsigned modifiers, QK_Message* message) {
    if (fHeldButtons == 0 || !fMouseDownChild)
        fMouseDownChild = ViewAt(fChildren, where);
    fHeldButtons |= button;
    if (!fMouseDownChild) {
        fMouseDownChild = this;
        OnMouseDown(where, button, modifiers, message);
        return;
    }

    const WeakPtr<QK_View> target = fMouseDownChild;
    const bool targetIsChild = target != this;
    if (QK_Layer* layer = Layer())
        layer->FocusForPress(target);
    if (target && targetIsChild)
        target->_OnMouseDown(where - target->Location(), button, modifiers, message);
    else if (target)
        OnMouseDown(where, button, modifiers, message);
}

void QK_View::_OnMouseMove(QK_Point where, unsigned modifiers, QK_Message* message) {
    QK_View* target = fMouseDownChild;
    if (!target) {
        target = ViewAt(fChildren, where);
        if (target)
            target->ShowCursor();
    }
    if (target && target != this) {
        target->_OnMouseMove(where - target->Location(), modifiers, message);
        return;
    }
    const WeakPtr<QK_View> self = this;
    if (QK_Layer* layer = Layer())
        layer->SetMouseMovedView(this);
    if (self)
        OnMouseMove(where, modifiers, message);
}

void QK_View::_OnMouseUp(QK_Point where, unsigned button, unsigned modifiers, QK_Message* message) {
    QK_View* target = fMouseDownChild;
    fHeldButtons &= ~button;
    if (fHeldButtons == 0)
        fMouseDownChild = {};
    if (target && target != this)
        target->_OnMouseUp(where - target->Location(), button, modifiers, message);
    else
        OnMouseUp(where, button, modifiers, message);
}

void QK_View::_OnMouseWheel(float distance, QK_Point where, unsigned modifiers, QK_Message* message) {
    RouteSpin(&QK_View::OnMouseWheel, distance, where, modifiers, message);
}

void QK_View::_OnGestureMagnification(float magnification, QK_Point where, unsigned modifiers, QK_Message* message) {
    RouteSpin(&QK_View::OnGestureMagnification, magnification, where, modifiers, message);
}

void QK_View::RouteSpin(Spin hook, float amount, QK_Point where, unsigned modifiers, QK_Message* message) {
    if (QK_View* child = fMouseDownChild; child && child != this) {
        child->RouteSpin(hook, amount, where - child->Location(), modifiers, message);
        return;
    }
    const WeakPtr<QK_View> self = this;
    if (!fMouseDownChild) {
        for (const auto& child : ViewsAt(fChildren, where)) {
            if (!child)
                continue;
            child->ShowCursor();
            child->RouteSpin(hook, amount, where - child->Location(), modifiers, message);
        }
    }
    if (self)
        (this->*hook)(amount, where, modifiers, message);
}

void QK_View::OnMouseDown(QK_Point where, unsigned button, unsigned modifiers, QK_Message* message) {
    if (fParent)
        fParent->OnMouseDown(where + Location(), button, modifiers, message);
}

void QK_View::OnMouseMove(QK_Point where, unsigned modifiers, QK_Message* message) {
    if (!fParent)
        return;
    if (!IsMouseDragging() && !fToolTipText.IsEmpty())
        ShowToolTip(where, fToolTipText);
    fParent->OnMouseMove(where + Location(), modifiers, message);
}

void QK_View::OnMouseUp(QK_Point where, unsigned button, unsigned modifiers, QK_Message* message) {
    if (fParent)
        fParent->OnMouseUp(where + Location(), button, modifiers, message);
}

void QK_View::OnMouseExitedWnd() {
    CallEach(fChildren, &QK_View::OnMouseExitedWnd);
}

void QK_View::OnFileDrop(QK_StringList& paths, QK_Point where, unsigned modifiers) {
    if (QK_View* child = ViewAt(fChildren, where))
        child->OnFileDrop(paths, where - child->Location(), modifiers);
}

void QK_View::OnMessageDrop(QK_Message* message, QK_Point where, unsigned modifiers) {
    if (QK_View* child = ViewAt(fChildren, where))
        child->OnMessageDrop(message, where - child->Location(), modifiers);
}

void QK_View::ShowToolTip(QK_Point where, const char* text, int maxWidth) {
    QK_Wnd* window = Window();
    if (!window || !gToolkitHooks.makeToolTip)
        return;
    if (!fToolTip)
        fToolTip = gToolkitHooks.makeToolTip();
    fToolTip->Go(window, where + WindowOrigin(), text, true, maxWidth);
}

void QK_View::SetCursor(QK_Cursor* cursor) {
    fCursor = cursor;
    if (QK_Wnd* window = Window(); window && Bounds().Contains(window->MousePt() - WindowOrigin()))
        window->SetCursor(cursor);
}

void QK_View::ShowCursor() const {
    if (QK_Wnd* window = Window(); window && fCursor)
        window->SetCursor(fCursor);
}
