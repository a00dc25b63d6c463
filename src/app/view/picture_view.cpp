#include "app/view/picture_view.h"

#include <algorithm>

#include "gfx/draw/qk_graphics.h"
#include "gfx/image/qk_color_ops.h"

namespace {

/// Where the picture starts along one axis. It limits `shift` so that no gap opens beside a large picture.
int Place(int viewSize, int pictureSize, int& shift) {
    const int slack = viewSize - pictureSize;
    const int start = slack >= 0 ? slack / 2 : std::clamp(slack / 2 + shift, slack, 0);
    shift = start - slack / 2;
    return start;
}

}  // namespace

PictureView::PictureView(QK_Rect rect, const QK_BaseImage& picture, rgb_color behind)
    : QK_View(rect, FOLLOW_ALL), fPicture(picture), fBehind(behind) {
    fBehind.a = 255;
}

void PictureView::InitBackground() {
    QK_Graphics* g = ViewGraphics();
    if (!g)
        return;
    g->Clear(QK_ColorOps::WindowBackground);
    if (!fPicture.IsValid())
        return;
    const QK_Point size(fPicture.Width(), fPicture.Height());
    const QK_Point corner(Place(Width(), size.x, fShift.x), Place(Height(), size.y, fShift.y));
    g->SetColor(fBehind);
    g->FillRect(RectAt(corner, size));
    if (PixelScaleFactor() == 1)
        g->BlitAlpha(fPicture, corner.x, corner.y, false);
    else
        g->StretchBlitAlpha(fPicture, corner.x, corner.y, size.x, size.y, false, false);
}

void PictureView::Refresh() {
    InitBackground();
    QK_View::Refresh();
}

void PictureView::OnMouseMove(QK_Point where, unsigned, QK_Message*) {
    if (!fDragPoint)
        return;
    fShift += where - std::exchange(*fDragPoint, where);
    Refresh();
}

BackdropLayer::BackdropLayer(QK_Point size) : QK_Layer(FOLLOW_ALL) {
    SetShape(size.x, size.y);
}

void BackdropLayer::InitBackground() {
    if (QK_Graphics* g = LayerGraphics()) {
        g->Clear(QK_ColorOps::WindowBackground);
        if (fFramedView) {
            QK_Rect outline = fFramedView->Frame();
            outline.InsetBy(-1, -1);
            g->SetColor(QK_ColorOps::WidgetOutline);
            g->FrameRect(outline);
        }
    }
    QK_Layer::InitBackground();
}
