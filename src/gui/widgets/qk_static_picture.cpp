#include "gui/widgets/qk_static_picture.h"

#include "gfx/draw/qk_graphics.h"
#include "gui/widgets/widget_paint.h"
#include "gui/window/qk_app.h"

#include "media/image/qk_image_io.h"

QK_StaticPicture::QK_StaticPicture(const QK_image* image, const char* toolTip, unsigned resizingMode)
    : QK_BaseWidget(true, resizingMode) {
    SetToolTip(toolTip);
    fPromptToolTip.SetShowDelay(0);
    Show(image);
}

QK_StaticPicture::QK_StaticPicture(const char* path, const char* toolTip, unsigned resizingMode)
    : QK_StaticPicture(static_cast<const QK_image*>(nullptr), toolTip, resizingMode) {
    if (path && QK_ImageIo::LoadImage(QK_App::AppDir().Child(path), &fLoadedImage) == kResultOk)
        Show(fLoadedImage);
}

void QK_StaticPicture::Show(const QK_image* image) {
    fImage = image;
    SetShapeForced(image ? image->width : 1, image ? image->height : 1);
}

void QK_StaticPicture::SetUseAlternateImage(bool use) {
    if (!fAlternateImage)
        return;
    fUsesAlternateImage = use;
    Redraw();
}

void QK_StaticPicture::OnMouseMove(QK_Point where, unsigned, QK_Message*) {
    if (!IsHovering(where) || *ToolTipText() == '\0')
        return;
    ViewToWnd(where);
    fPromptToolTip.Go(Window(), where, ToolTipText());
}

void QK_StaticPicture::OnMouseUp(QK_Point where, unsigned button, unsigned modifiers, QK_Message* message) {
    if (!fURL.IsEmpty() && Bounds().Contains(where))
        QK_App::LaunchURL(fURL);
    else
        QK_BaseWidget::OnMouseUp(where, button, modifiers, message);
}

void QK_StaticPicture::RedrawMe(QK_Graphics* g) {
    PaintImage(g, fUsesAlternateImage && fAlternateImage ? fAlternateImage : fImage, {});
}
