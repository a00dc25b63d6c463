/*
 * Holds a layer's views and ties them to the window's life. The layer owns the views added to it
 * until RemoveChild gives them back. Attaching remakes the image, paints the background and then
 * tells the views; detaching tells them too. A move only shifts the frame, while a new size also
 * needs a new image.
 */
#include "gui/window/qk_layer.h"

#include <algorithm>

#include "gfx/draw/qk_graphics.h"
#include "gui/window/destruction_hook.h"
#include "gui/window/qk_view.h"
#include "gui/window/qk_wnd.h"
#include "gui/window/view_list.h"
#include "gui/window/window_menu.h"

QK_Layer::QK_Layer(unsigned resizingMode) : fFrame(kNewFrame), fResizingMode(resizingMode) {
    RemakeImage();
}

QK_Layer::~QK_Layer() {
    // The hook runs first, while the views and the link to the window are still in place.
    if (gDestructionHook)
        gDestructionHook(this);
    if (fWindow)
        fWindow->QK_Wnd::RemoveLayer(this);
    EndWatches();
    DeleteEach(fViews);
}

void QK_Layer::HandleMessage(QK_Message* message) {
    if (fWindow)
        fWindow->HandleMessage(message);
}

bool QK_Layer::Lock(int timeout) {
    return fWindow && fWindow->Lock(timeout);
}

void QK_Layer::Unlock() {
    if (fWindow)
        fWindow->Unlock();
}

void QK_Layer::AttachedToWindow() {
    if (fAttached)
        return;
    RemakeImage();
    InitBackground();
    CallEach(fViews, &QK_View::AttachedToWindow);
    fAttached = true;
    DeferredMacAddMenuBar();
}

void QK_Layer::DetachedFromWindow() {
    CallEach(fViews, &QK_View::DetachedFromWindow);
    fAttached = false;
}

void QK_Layer::LeaveWindow() {
    // The views are told while fWindow is still set, so they can reach the window as they detach.
    DetachedFromWindow();
    ForgetPress();
    fWindowMenu.reset();
    fWindow = nullptr;
}

void QK_Layer::AddChild(QK_View* view) {
    if (!view)
        return;
    fViews.push_back(view);
    view->fLayer = this;
    if (fAttached)
        view->AttachedToWindow();
}

int QK_Layer::RemoveChild(QK_View* view) {
    if (!view || view->fLayer != this)
        return CountChildren();
    // Dropping the focus can run code that deletes the view, so it is watched and tested before it
    // is touched again.
    const WeakPtr<QK_View> leaving = view;
    DropFocus();
    if (!leaving)
        return CountChildren();

    if (fWindow)
        view->DetachedFromWindow();
    if (fMouseDownView == view)
        ForgetPress();
    // The view under the pointer may lie deeper than the child that leaves, so its ancestors count
    // too.
    if (fMouseMovedView && (fMouseMovedView == view || fMouseMovedView->IsAncestorView(view)))
        fMouseMovedView = {};
    std::erase(fViews, view);
    view->fLayer = nullptr;
    return CountChildren();
}

QK_View* QK_Layer::GetChild(int index) const {
    return index >= 0 && index < CountChildren() ? fViews[index] : nullptr;
}

void QK_Layer::MoveFrame(QK_Point topLeft) {
    if (topLeft == Location())
        return;
    fFrame.OffsetTo(topLeft.x, topLeft.y);
    CallEach(fViews, &QK_View::OnFrameChange);
}

void QK_Layer::SetLocation(int x, int y) {
    // The redraw covers the old and new frames together: a layer moved from columns 0..9 to 5..14
    // redraws 0..14, which includes what it uncovered.
    QK_Rect changed = fFrame;
    MoveFrame({x, y});
    changed.Accumulate(fFrame);
    if (fWindow)
        fWindow->Redraw(changed);
}

void QK_Layer::SetShape(int width, int height) {
    if (Shape() == QK_Point(width, height))
        return;
    const QK_Rect oldFrame = fFrame;
    fFrame = RectAt(Location(), {width, height});
    RemakeImage();
    if (!fWindow)
        return;
    fWindow->InvalidateRect(oldFrame);
    // Not while it is still being attached: that would begin the attaching again.
    if (fAttached)
        AttachedToWindow();
    OnDraw(Bounds());
}

void QK_Layer::OnResize(QK_Point oldSize, QK_Point newSize) {
    ResizeEach(fViews, newSize - oldSize);
}

void QK_Layer::DoLayout() {
    CallEach(fViews, &QK_View::DoLayout);
    // MenuBar() may name a view that is not in this layer, so it counts as the bar only when it is
    // one of exactly two children.
    QK_View* bar = fViews.size() == 2 && std::ranges::count(fViews, MenuBar()) == 1 ? MenuBar() : nullptr;
    if (fViews.size() != 1 && !bar)
        return;

    QK_View* content = fViews.front() == bar ? fViews.back() : fViews.front();
    const QK_Point size = content->PreferredSize();
    const int barHeight = bar ? bar->Height() : 0;
    // Content that prefers 300 by 200 under a bar 20 high goes to y 20, and the layer becomes 300
    // by 220.
    content->SetLocation(0, barHeight);
    content->SetShape(size.x, size.y);
    SetShape(size.x, size.y + barHeight);
    // This comes after the layer has its new size, because the bar takes its width from the layer.
    if (bar)
        AddMenuBar(bar);
}

void QK_Layer::AddMenuBar(QK_View* menuBar) {
    fMenuBar = menuBar;
    if (!menuBar)
        return;
    menuBar->SetLocation(0, 0);
    menuBar->SetShape(Shape().x, menuBar->Height());
}

void QK_Layer::DeferredMacAddMenuBar() {
    if (!fWindow || !fMenuBar)
        return;
    // The menu object is made on first need and kept for later rebuilds until the layer leaves the
    // window.
    if (!fWindowMenu)
        fWindowMenu = std::make_unique<WindowMenu>(*this);
    fWindowMenu->Rebuild();
}
