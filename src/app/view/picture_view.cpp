/*
 * Shows a picture centred in a view, shrunk if it does not fit, and provides the plain layer to
 * put behind such a view. Both paint in InitBackground. The picture is held by reference, so it
 * must outlive its view.
 */
#include "app/view/picture_view.h"

#include <algorithm>
#include <cmath>

#include "gfx/draw/qk_graphics.h"
#include "gfx/image/qk_color_ops.h"

QK_Point FittedSize(QK_Point picture, QK_Point room) {
    if (picture.x <= room.x && picture.y <= room.y)
        return picture;
    // The tighter side decides: 400 x 100 in a room of 200 x 200 scales by 0.5 to 200 x 50. The
    // lower limit of 1 keeps a very thin picture from vanishing.
    const double scale = std::min(double(room.x) / picture.x, double(room.y) / picture.y);
    return {std::max(1, int(std::lround(picture.x * scale))), std::max(1, int(std::lround(picture.y * scale)))};
}

PictureView::PictureView(QK_Rect rect, const QK_BaseImage& picture, rgb_color behind)
    : QK_View(rect, FOLLOW_ALL), fPicture(picture), fBehind(behind) {
    // The fill is opaque, whatever alpha the caller gave.
    fBehind.a = 255;
}

void PictureView::InitBackground() {
    QK_Graphics* g = ViewGraphics();
    if (!g)
        return;
    g->Clear(QK_ColorOps::WindowBackground);
    if (!fPicture.IsValid())
        return;
    const QK_Point full(fPicture.Width(), fPicture.Height());
    const QK_Point size = FittedSize(full, Shape());
    const QK_Point corner((Width() - size.x) / 2, (Height() - size.y) / 2);
    g->SetColor(fBehind);
    g->FillRect(RectAt(corner, size));
    // The plain blit serves only full size at a pixel scale of 1.
    if (size == full && PixelScaleFactor() == 1)
        g->BlitAlpha(fPicture, corner.x, corner.y, false);
    else
        g->StretchBlitAlpha(fPicture, corner.x, corner.y, size.x, size.y, size != full, false);
}

void PictureView::Refresh() {
    // The picture is part of the background, so a refresh must paint that again first.
    InitBackground();
    QK_View::Refresh();
}

BackdropLayer::BackdropLayer(QK_Point size) : QK_Layer(FOLLOW_ALL) {
    SetShape(size.x, size.y);
}

void BackdropLayer::InitBackground() {
    if (QK_Graphics* g = LayerGraphics()) {
        g->Clear(QK_ColorOps::WindowBackground);
        if (fFramedView) {
            QK_Rect outline = fFramedView->Frame();
            // Grows the rectangle by one on each side, which puts the outline just outside the
            // view.
            outline.InsetBy(-1, -1);
            g->SetColor(QK_ColorOps::WidgetOutline);
            g->FrameRect(outline);
        }
    }
    QK_Layer::InitBackground();
}
