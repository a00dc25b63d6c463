#include "gui/window/qk_view.h"

#include "gui/window/destruction_hook.h"
#include "gui/window/qk_layer.h"
#include "gui/window/qk_wnd.h"
#include "gui/window/toolkit_hooks.h"
#include "gui/window/view_list.h"

QK_View::QK_View(unsigned resizingMode) : QK_View(kNewFrame, resizingMode) {}

QK_View::QK_View(const QK_Rect& frame, unsigned resizingMode) : fFrame(frame), fResizingMode(resizingMode) {}

QK_View::~QK_View() {
    if (gDestructionHook)
        gDestructionHook(this);
    EndWatches();
    for (QK_View** global : {&gGlobalFocusView, &gFocusedTextControl}) {
        if (*global == this)
            *global = nullptr;
    }
    DeleteEach(fChildren);
    if (fParent)
        std::erase(fParent->fChildren, this);
    if (fLayer)
        std::erase(fLayer->fViews, this);
}

void QK_View::HandleMessage(QK_Message* message) {
    if (fParent)
        fParent->HandleMessage(message);
    else if (fLayer)
        fLayer->HandleMessage(message);
}

void QK_View::AddChild(QK_View* child) {
    InsertChild(child, CountChildren());
}

void QK_View::InsertChild(QK_View* child, int index) {
    if (!child)
        return;
    fChildren.insert(fChildren.begin() + index, child);
    child->fParent = this;
    if (Window())
        child->AttachedToWindow();
}

void QK_View::RemoveChild(QK_View* child) {
    if (!child || child->fParent != this)
        return;
    const WeakPtr<QK_View> leaving = child;
    // Only a view that leaves is forgotten as the one under the pointer: forgetting another would keep its hover look
    // (a lit tool button) when the pointer next goes straight into a different view.
    if (QK_Layer* layer = Layer()) {
        const QK_View* moved = layer->MouseMovedView();
        if (moved && (moved == child || moved->IsAncestorView(child)))
            layer->SetMouseMovedView(nullptr);
    }
    // A field that loses the focus reports its text, and that may do anything.
    child->DropFocusWithin();
    if (!leaving || child->fParent != this)
        return;

    if (Window())
        child->DetachedFromWindow();
    child->ForgetPress();
    if (fMouseDownChild == child)
        fMouseDownChild = {};
    std::erase(fChildren, child);
    child->fParent = nullptr;
}

QK_View* QK_View::GetChild(int index) const {
    return index >= 0 && index < CountChildren() ? fChildren[index] : nullptr;
}

bool QK_View::IsAncestorView(const QK_View* view) const {
    return fParent && (fParent == view || fParent->IsAncestorView(view));
}

QK_Layer* QK_View::Layer() const {
    return fParent ? fParent->Layer() : fLayer;
}

QK_Wnd* QK_View::Window() const {
    const QK_Layer* layer = Layer();
    return layer ? layer->Window() : nullptr;
}

bool QK_View::Lock(int timeout) {
    QK_Wnd* window = Window();
    return window && window->Lock(timeout);
}

void QK_View::Unlock() {
    if (QK_Wnd* window = Window())
        window->Unlock();
}

void QK_View::AttachedToWindow() {
    CallEach(fChildren, &QK_View::AttachedToWindow);
}

void QK_View::DetachedFromWindow() {
    CallEach(fChildren, &QK_View::DetachedFromWindow);
}
