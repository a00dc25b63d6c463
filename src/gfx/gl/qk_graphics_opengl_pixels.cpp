// Images and text in OpenGL mode.

#include <algorithm>
#include <cstdlib>

#include "gfx/font/qk_font.h"
#include "gfx/gl/opengl.h"
#include "gfx/gl/qk_graphics_opengl.h"
#include "gfx/gl/window_position.h"
#include "gfx/image/qk_image_ops.h"

namespace {

/// Glyphs may reach a little beyond the measured width and the line's height.
constexpr int kTextOverhang = 2;

QK_Vector2 SizeOf(const QK_image* image) {
    return image ? QK_Vector2(static_cast<float>(image->width), static_cast<float>(image->height)) : QK_Vector2();
}

}  // namespace

/// The image hangs down from `corner`; one stored bottom-up stands on it instead.
void QK_Graphics_OpenGL_Fixed::DrawPixels(const QK_image* image, std::optional<QK_Point> corner, QK_Vector2 size,
                                          bool blend) {
    // An empty `corner` means that the place could not be found, and nothing is drawn.
    if (!image || !image->Is32Bit() || !corner || !size.IsFinite())
        return;
    // This must come before the sign of `rowBytes` is read below.
    if (image->rowBytes == 0)
        QK_ImageOps::CorrectBuiltin(const_cast<QK_image*>(image));
    const bool bottomUp = image->rowBytes < 0;
    // Blending is put back only if it was on, so the caller's state survives.
    const bool suspendBlending = !blend && glIsEnabled(GL_BLEND);
    if (suspendBlending)
        glDisable(GL_BLEND);

    // A raster position outside the view would make the whole image vanish. A window position may lie anywhere.
    const QK_Vector2 position = WindowPosition({static_cast<float>(corner->x), static_cast<float>(corner->y)});
    glWindowPos2f(position.x, position.y);
    size *= fDeviceScale;
    // The zoom is frame buffer pixels for each image pixel: 100 pixels drawn 50 wide at a device
    // scale of 2 give 1. OpenGL stacks rows upwards, so a top-down image needs a negative height
    // to hang down.
    glPixelZoom(size.x / image->width, (bottomUp ? size.y : -size.y) / image->height);
    // OpenGL takes no negative row length. For a bottom-up image it starts at the last row
    // instead, the lowest in memory, and walks forward.
    const ScopedRowLength rows(std::abs(image->rowBytes));
    glDrawPixels(image->width, image->height, kGLPixelFormat, kGLPixelType,
                 image->RowPtr(bottomUp ? image->height - 1 : 0));
    // The zoom belongs to the context and would otherwise stretch whatever is drawn with
    // glDrawPixels next.
    glPixelZoom(1, 1);

    if (suspendBlending)
        glEnable(GL_BLEND);
}

std::optional<QK_Point> QK_Graphics_OpenGL_Fixed::PlaceStretched(float x, float y) const {
    // With `fAxisAligned` set, x and y already count as pixels and are only rounded.
    return fAxisAligned ? QK_Point(RoundToInt(x), RoundToInt(y)) : ProjectToPixel(x, y);
}

void QK_Graphics_OpenGL_Fixed::Blit(const QK_image* image, float x, float y) {
    if (!fOpenGLMode)
        return QK_Graphics::Blit(image, x, y);
    DrawPixels(image, ProjectToPixel(x, y), SizeOf(image), false);
}

void QK_Graphics_OpenGL_Fixed::BlitAlpha(const QK_image* image, float x, float y, bool accumulate) {
    if (!fOpenGLMode)
        return QK_Graphics::BlitAlpha(image, x, y, accumulate);
    DrawPixels(image, ProjectToPixel(x, y), SizeOf(image), true);
}

void QK_Graphics_OpenGL_Fixed::StretchBlit(const QK_image* image, float x, float y, float width, float height,
                                           bool smooth) {
    if (!fOpenGLMode)
        return QK_Graphics::StretchBlit(image, x, y, width, height, smooth);
    DrawPixels(image, PlaceStretched(x, y), {width, height}, false);
}

void QK_Graphics_OpenGL_Fixed::StretchBlitAlpha(const QK_image* image, float x, float y, float width, float height,
                                                bool smooth, bool accumulate) {
    if (!fOpenGLMode)
        return QK_Graphics::StretchBlitAlpha(image, x, y, width, height, smooth, accumulate);
    DrawPixels(image, PlaceStretched(x, y), {width, height}, true);
}

void QK_Graphics_OpenGL_Fixed::DrawString(const char* text, QK_textAlignment h, QK_textAlignment v) {
    if (!fOpenGLMode)
        return QK_Graphics::DrawString(text, h, v);
    const std::optional<QK_Point> baseline = fFont ? PlaceText(text, h, v) : std::nullopt;
    if (!baseline)
        return;

    // The companion is drawn into an image twice as large, which is then shown at half its size.
    // At a device scale of 2, an image 104 wide becomes 52 logical pixels and again 104 in the
    // frame buffer, a zoom of 1.
    const bool doubled = fDeviceScale > 1 && fFont->Companion();
    const QK_Font& font = doubled ? *fFont->Companion() : *fFont;
    const int detail = doubled ? 2 : 1;
    const int width = font.StringWidth(text) + kTextOverhang * detail;
    const int height = (fFont->LineToLineHeight() + kTextOverhang) * detail;
    // The image is kept between calls and only grows, each side by itself: 200 x 20 asked for 50 x
    // 34 becomes 200 x 34.
    if (fTextImage.Width() < width || fTextImage.Height() < height)
        fTextImage.Initialize(std::max(width, fTextImage.Width()), std::max(height, fTextImage.Height()), 32);

    // Under the text's own colour the edges come out unpremultiplied, as the blending expects them.
    const QK_image pixels = fTextImage.View({0, 0, width - 1, height - 1});
    // Only the part in use is cleared; older text may remain beyond it. Alpha 0 lets the
    // background show through.
    QK_ImageOps::Clear(&pixels, {fColor.r, fColor.g, fColor.b, 0});
    const int ascent = fFont->FontHeight();
    font.DrawString(&pixels, text, 0, ascent * detail, fColor);
    // The image's top lies one ascent above the baseline, in logical pixels whichever font drew
    // it: a baseline at 40 with an ascent of 12 puts it at 28.
    DrawPixels(&pixels, QK_Point(baseline->x, baseline->y - ascent), SizeOf(&pixels) / static_cast<float>(detail),
               true);
}
