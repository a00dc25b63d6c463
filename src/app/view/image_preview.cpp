/*
 * Keeps the caller's pointer and paints from it at each repaint, so the image must outlive its
 * showing here.
 */
#include "app/view/image_preview.h"

#include "gfx/draw/qk_graphics.h"
#include "gfx/image/qk_color_ops.h"

void ImagePreview::SetImage(QK_BaseImage* image) {
    fImage = image;
    Refresh();
}

bool ImagePreview::PaintContents(QK_Graphics& g) {
    g.Clear(QK_ColorOps::WindowBackground);
    if (fImage && fImage->IsValid())
        g.BlitAlpha(*fImage, 0, 0, false);
    return true;
}
