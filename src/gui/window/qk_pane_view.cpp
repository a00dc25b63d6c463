/*
 * Keeps a native pane on the view's bounds, in window coordinates, as the frame changes.
 */
#include "gui/window/qk_pane_view.h"

#include "platform/native_pane.h"

QK_Rect QK_PaneView::PaneFrame() const {
    QK_Rect frame = Bounds();
    ViewToWnd(frame);
    return frame;
}

void QK_PaneView::PlacePane() {
    if (NativePane* pane = Pane())
        pane->SetFrame(PaneFrame());
}

void QK_PaneView::OnFrameChange() {
    PlacePane();
    QK_View::OnFrameChange();
}

void QK_PaneView::SetShapeEventless(int width, int height) {
    QK_View::SetShapeEventless(width, height);
    // Comes after the base call, so that PaneFrame sees the new size.
    PlacePane();
}
