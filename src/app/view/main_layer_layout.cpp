/*
 * Places the status bar, the docked panels and the edit views, and paints what lies between them.
 * The dock area works out the geometry, and the edit views are created within the bounds it gives.
 */
#include "app/shell/status_bar.h"
#include "app/view/dock_area.h"
#include "app/view/main_layer.h"
#include "app/view/viewports.h"
#include "engine/vexo_globals.h"
#include "gfx/draw/qk_graphics.h"
#include "gfx/image/qk_color_ops.h"

QK_Rect MainLayer::ViewportBounds() const {
    return fDockArea->Layout().ViewportBounds();
}

int MainLayer::MaxTimelineHeight() {
    return fDockArea->MaxTimelineHeight();
}

int MainLayer::MaxLibraryHeight() const {
    return fDockArea->Layout().MaxLibraryHeight();
}

// The argument is unused, so UndockView can pass null: each change arranges everything anew.
void MainLayer::DockView(QK_DockingView*) {
    fDockArea->Arrange();
}

void MainLayer::CreateViewports(int count) {
    fViewports->Create(count, ViewportBounds(), fDoc, CurTool());
}

void MainLayer::PlaceStatusBar() {
    const bool onTop = VexoGlobals::TopStatusBar;
    // At the bottom, a bar 20 high in a layer 800 high starts at 780.
    fStatusBar->SetLocation(0, onTop ? 0 : Shape().y - fStatusBar->Height());
    fStatusBar->SetResizingMode(FOLLOW_LEFT | FOLLOW_RIGHT | (onTop ? FOLLOW_TOP : FOLLOW_BOTTOM));
}

void MainLayer::OnResize(QK_Point oldSize, QK_Point newSize) {
    QK_Layer::OnResize(oldSize, newSize);
    fDockArea->ArrangeForSize(newSize);
}

void MainLayer::InitBackground() {
    if (QK_Graphics* g = LayerGraphics()) {
        // Must come first, as it would wipe out the frames and headers.
        g->Clear(QK_ColorOps::WindowBackground);
        fViewports->PaintFrames(g);
        fDockArea->PaintHeaders(g);
    }
    QK_Layer::InitBackground();
}
