/*
 * Keeps a clip as a list of rectangles that do not overlap, and draws images through it. Setting
 * the clip starts from one rectangle and cuts out the frames of the layers above the context's
 * own. Drawing hands that list to the window's canvas or, when there is none, turns it into redraw
 * requests for the pieces that the target touches.
 */
#include "gui/window/qk_dc.h"

#include <algorithm>
#include <utility>

#include "gui/window/qk_layer.h"
#include "gui/window/qk_wnd.h"
#include "gui/window/qki_content_view.h"

QK_DC::QK_DC(QK_Wnd* window, QK_Layer* layer) : fWindow(window), fLayer(layer) {
    ClearClipRect();
}

QK_DC::~QK_DC() {
    if (fWindow && fFlushes)
        fWindow->ForceImmediateRedrawRect(fWindow->Bounds());
}

void QK_DC::AttachToWindow(NativeWindow* platformWindow) {
    fWindow = QK_Wnd::PlatformWindowToQK_Wnd(platformWindow);
    fFlushes = true;
    ClearClipRect();
}

void QK_DC::SetClipRect(QK_Rect rect) {
    fClip.clear();
    if (!fWindow || !rect.IsNormal())
        return;
    fClip.push_back(rect);
    FinishClip();
}

void QK_DC::ClearClipRect() {
    if (fWindow)
        SetClipRect(fLayer ? fLayer->Frame() : fWindow->Bounds());
}

void QK_DC::ExcludeClipRect(QK_Rect rect) {
    // Taking the list out first lets the loop append what remains to an empty fClip while it reads
    // the old pieces.
    for (const QK_Rect& piece : std::exchange(fClip, {})) {
        const QK_Rect hole = piece.Intersection(rect);
        if (!hole.IsNormal()) {
            fClip.push_back(piece);
            continue;
        }
        // Edges are inclusive, so bands stop one pixel short of the hole. Cutting 3..5 by 3..5
        // from 0..9 by 0..9 leaves rows 0..2, rows 6..9, and columns 0..2 and 6..9 between them.
        const QK_Rect bands[] = {{piece.left, piece.top, piece.right, hole.top - 1},
                                 {piece.left, hole.top, hole.left - 1, hole.bottom},
                                 {hole.right + 1, hole.top, piece.right, hole.bottom},
                                 {piece.left, hole.bottom + 1, piece.right, piece.bottom}};
        std::ranges::copy_if(bands, std::back_inserter(fClip), &QK_Rect::IsNormal);
    }
}

void QK_DC::FinishClip() {
    // The loop below ends only on meeting fLayer, so a layer outside the window must be turned
    // away here.
    if (!fWindow || !fWindow->ContainsLayer(fLayer))
        return;
    for (int index = fWindow->CountLayers() - 1; fWindow->Layer(index) != fLayer; --index)
        ExcludeClipRect(fWindow->Layer(index)->Frame());
}

void QK_DC::DrawImage(const QK_PlatformImage* image, int x, int y) {
    image->Draw(this, x, y);
}

void QK_DC::DrawImage(const QK_PlatformImage& image, const QK_Rect& target) {
    if (!fWindow || !image.IsValid())
        return;
    if (NativeCanvas* canvas = fWindow->ContentView().Canvas()) {
        canvas->DrawImage(*image.Image(), image.HasAlpha(), target, fClip);
        return;
    }
    for (const QK_Rect& piece : fClip) {
        const QK_Rect area = piece.Intersection(target);
        if (!area.IsNormal())
            continue;
        if (QK_ForceImmediateRedraw)
            fWindow->ForceImmediateRedrawRect(area);
        else
            fWindow->InvalidateRect(area);
    }
}
