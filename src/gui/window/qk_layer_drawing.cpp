/*
 * Keeps a layer's picture in an off-screen image and copies it to the window. Drawing into an
 * image goes through one QK_Graphics per layer, which GraphicsFor attaches to the requested image,
 * so a later request also redirects a pointer handed out earlier. OnDraw copies the image first
 * and then lets the views draw over it.
 */
#include "gfx/draw/qk_graphics.h"
#include "gfx/image/qk_color_ops.h"
#include "gui/window/qk_dc.h"
#include "gui/window/qk_layer.h"
#include "gui/window/qk_wnd.h"
#include "gui/window/view_list.h"

void QK_Layer::RemakeImage() {
    const QK_Point size = Scaled(fFrame, fWindow ? fWindow->PixelScaleFactor() : 1).Size();
    if (fImage.Initialize(size.x, size.y, 32) == kResultOk)
        fImage.Clear(QK_ColorOps::WindowBackground);
    if (fGraphics)
        fGraphics->AttachToImage(fImage);  // Whoever still holds it must not draw into the old pixels.
}

QK_Graphics* QK_Layer::GraphicsFor(const QK_image* image, QK_Point offset) {
    if (!fGraphics)
        fGraphics = std::make_unique<QK_Graphics>();
    if (fGraphics->AttachToImage(image) != kResultOk)
        return nullptr;
    fGraphics->SetViewMode(VIEW_MODE_PIXEL);
    fGraphics->SetViewOffset(offset.x, offset.y);
    PrepareGraphicsObject(fGraphics.get());
    return fGraphics.get();
}

QK_Graphics* QK_Layer::LayerGraphics() {
    return GraphicsFor(fImage, {});
}

void QK_Layer::PrepareGraphicsObject(QK_Graphics* graphics) const {
    graphics->SetViewPixelScaling(fWindow ? fWindow->PixelScaleFactor() : 1);
    graphics->BeginDraw();
}

void QK_Layer::Refresh(QK_Rect rect) {
    if (!fAttached || !fWindow)
        return;
    QK_DC dc(fWindow, this);
    // The rect comes in layer coordinates, so it is cut to the layer's bounds before it is moved
    // into the window's.
    dc.SetClipRect(Shifted(rect.Intersection(Bounds()), Location()));
    // Cut these views out before the image is drawn, or it would cover what they blit themselves.
    for (QK_View* view : fViews) {
        if (view->BlitMyself())
            dc.ExcludeClipRect(Shifted(view->Frame(), Location()));
    }
    dc.DrawImage(&fImage, fFrame.left, fFrame.top);
}

void QK_Layer::RefreshNow(QK_Rect rect) {
    if (!fAttached || !fWindow)
        return;
    if (fWindow->OKToDraw())
        Refresh(rect);
    else
        fWindow->ForceImmediateRedrawRect(Shifted(rect, Location()));
}

void QK_Layer::OnDraw(QK_Rect rect) {
    Refresh(rect);
    if (fAttached)
        CallEach(fViews, &QK_View::OnDraw);
}

void QK_Layer::InitBackground() {
    CallEach(fViews, &QK_View::InitBackground);
}

QK_DC* QK_Layer::DC() {
    return fWindow ? fWindow->DC(this) : nullptr;
}

void QK_Layer::ReleaseDC(QK_DC* dc) {
    // Null, which DC gives without a window, does no harm here.
    delete dc;
}
