#pragma once

#include "gui/window/qk_pad_view.h"

class NativePane;

/// A view that a pane of the desktop lies over, and keeps that pane in its place.
class QK_PaneView : public QK_PadView {
public:
    void OnFrameChange() override;
    void SetShapeEventless(int width, int height) override;

protected:
    using QK_PadView::QK_PadView;

    /// Null while there is none.
    virtual NativePane* Pane() const = 0;
    /// The view's bounds in the window.
    QK_Rect PaneFrame() const;

private:
    void PlacePane();
};
