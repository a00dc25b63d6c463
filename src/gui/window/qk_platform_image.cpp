/*
 * Copies a source image into 32-bit pixels, remembers whether it has alpha, and hands it to a
 * QK_DC for drawing.
 */
#include "gui/window/qk_platform_image.h"

#include "gfx/image/qk_image_ops.h"
#include "gui/window/qk_dc.h"
#include "gui/window/qk_wnd.h"

namespace {

constexpr int kPixelBits = 32;

}  // namespace

QK_PlatformImage::QK_PlatformImage(const QK_image* source, bool hasAlpha) {
    if (source && InitializeWithAlpha(source->width, source->height, kPixelBits, hasAlpha) == kResultOk)
        QK_ImageOps::Blit(source, Image(), 0, 0);
}

int QK_PlatformImage::InitializeWithAlpha(int width, int height, int, bool hasAlpha) {
    fHasAlpha = hasAlpha;
    return QK_BaseImage::Initialize(width, height, kPixelBits);
}

void QK_PlatformImage::Draw(QK_DC* dc, int x, int y) const {
    const int scale = dc->Window() ? dc->Window()->PixelScaleFactor() : 1;
    // At scale 2 a 64 by 32 image is drawn 32 by 16. The division drops the remainder, so a width
    // of 65 also gives 32.
    Draw(dc, x, y, Width() / scale, Height() / scale);
}

void QK_PlatformImage::Draw(QK_DC* dc, int x, int y, int width, int height) const {
    dc->DrawImage(*this, RectAt({x, y}, {width, height}));
}
