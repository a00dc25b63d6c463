/*
 * Keeps a window's layers: adds, removes, lays out, redraws and destroys them. A floating layer
 * lives in a popup window of its own, which AddFloatingLayer makes, while the first window stays
 * its fFloatingOwner and lists it in fFloatingLayers. Removal goes back through that owner, which
 * hides the popup, empties it and closes it. Redraw passes an area on to the layers it touches.
 */
#include <algorithm>
#include <utility>

#include "base/thread/main_thread.h"
#include "gui/window/qk_dc.h"
#include "gui/window/qk_layer.h"
#include "gui/window/qk_wnd.h"
#include "gui/window/qki_content_view.h"

QK_Layer* QK_Wnd::Layer(int index) const {
    return index >= 0 && index < CountLayers() ? fLayers[index] : nullptr;
}

bool QK_Wnd::ContainsLayer(const QK_Layer* layer) const {
    return std::ranges::find(fLayers, layer) != fLayers.end();
}

bool QK_Wnd::IsFreeFloater() const {
    return fLayers.size() == 1 && fLayers.front()->IsFreeFloating();
}

void QK_Wnd::AddLayer(QK_Layer* layer, bool floating, bool noActivate) {
    if (!layer || layer->fWindow || CountLayers() >= kMaxLayers)
        return;
    const WeakPtr<QK_Layer> added = layer;
    if (floating) {
        AddFloatingLayer(layer, noActivate);
    } else {
        layer->fWindow = this;
        fLayers.push_back(layer);
    }
    // Showing a popup may run code that deletes the layer or takes it out again, hence the weak
    // pointer and the second look at fWindow.
    if (!added || !layer->fWindow)
        return;
    layer->AttachedToWindow();
    layer->OnDraw(layer->Bounds());
}

void QK_Wnd::AddFloatingLayer(QK_Layer* layer, bool noActivate) {
    layer->fFloatingPosition = layer->Location();
    // The popup gets its place from the layer's old frame, so that is read, and the old location
    // stored, before MoveFrame puts the layer at the popup's origin.
    auto* panel = new QK_Wnd("", Shifted(layer->Frame(), fNative->ContentOrigin()), false, WND_POPUP, this);
    layer->MoveFrame({});
    panel->AddLayer(layer);
    layer->fFloatingOwner = this;
    fFloatingLayers.push_back(layer);
    panel->ShowWindow(!noActivate);
}

void QK_Wnd::RemoveLayer(QK_Layer* layer) {
    if (!layer)
        return;
    if (fMouseDownLayer == layer)
        fMouseDownLayer = {};
    if (layer->fFloatingOwner && (layer->fFloatingOwner == this || layer->fWindow == this)) {
        layer->fFloatingOwner->RemoveFloatingLayer(layer);
    } else if (std::erase(fLayers, layer) != 0) {
        const QK_Rect uncovered = layer->Frame();
        layer->LeaveWindow();
        Redraw(uncovered);
    }
}

void QK_Wnd::RemoveFloatingLayer(QK_Layer* layer) {
    fMouseTrackingWnd = {};
    std::erase(fFloatingLayers, layer);
    // With the owner cleared, RemoveLayer on the panel below takes its ordinary branch instead of
    // coming back here.
    layer->fFloatingOwner = nullptr;
    // Hiding deactivates the panel, so that a field being edited in it commits while its layer is still attached.
    const WeakPtr<QK_Wnd> panel = layer->fWindow;
    const WeakPtr<QK_Layer> leaving = layer;
    panel->Hide();
    if (!panel)
        return;
    panel->RemoveLayer(leaving);
    panel->CloseWindow();
}

void QK_Wnd::DestroyLayers() {
    fMouseDownLayer = {};
    while (QK_Layer* layer = TopLayer()) {
        fLayers.pop_back();
        // The owner's list would otherwise keep a pointer to a layer that may be deleted below.
        if (QK_Wnd* floatingOwner = std::exchange(layer->fFloatingOwner, nullptr))
            std::erase(floatingOwner->fFloatingLayers, layer);
        layer->LeaveWindow();
        if (!layer->HasOwner())
            delete layer;
    }
}

void QK_Wnd::DoLayout() {
    if (CountLayers() != 1)
        return;
    QK_Layer* layer = fLayers.front();
    layer->DoLayout();
    // The layer has its new size already, and must not follow the window's on top of that.
    const QK_Point size = layer->Shape();
    // QKi_ContentView::Resized calls OnResize only when the bounds differ from fOldBounds, so the
    // coming size is recorded before SetShape.
    fOldBounds = RectAt({}, size);
    SetShape(size.x, size.y);
}

void QK_Wnd::Redraw(QK_Rect area) {
    if (const int scale = fNative->PixelScale(); scale != fPixelScale) {
        fPixelScale = scale;
        for (size_t i = 0; i < fLayers.size(); ++i) {
            fLayers[i]->PixelScaleFactorChanged();
            fLayers[i]->InitBackground();
        }
        area = Bounds();
        InvalidateRect(area);
    }
    if (!OKToDraw())
        InvalidateRect(area);
    for (size_t i = 0; i < fLayers.size(); ++i) {
        // Layers draw in their own coordinates. For a layer whose frame is (100, 50, 199, 149), an
        // area of (90, 60, 120, 80) is cut to (100, 60, 120, 80) and passed on as (0, 10, 20, 30).
        const QK_Rect part = area.Intersection(fLayers[i]->Frame());
        if (part.IsNormal())
            fLayers[i]->OnDraw(Shifted(part, QK_Point() - fLayers[i]->Location()));
    }
}

void QK_Wnd::Invalidate() {
    if (QK_IsMainThread()) {
        InvalidateRect(Bounds());
        return;
    }
    PostToMainThread([self = WeakPtr<QK_Wnd>(this)] {
        if (self)
            self->Invalidate();
    });
}

void QK_Wnd::InvalidateRect(QK_Rect area) {
    fNative->Invalidate(area);
}

void QK_Wnd::ForceImmediateRedrawRect(QK_Rect area) {
    fNative->PaintNow(area);
}

bool QK_Wnd::OKToDraw() const {
    return fContentView->Canvas() != nullptr;
}

QK_DC* QK_Wnd::DC(QK_Layer* layer) {
    return new QK_DC(this, layer);
}

void QK_Wnd::ReleaseDC(QK_DC* dc) {
    delete dc;
}
