// Images. They are drawn into the view of the clip rectangle; a stretch to an image's own size is a plain blit.

#include "gfx/draw/qk_graphics.h"
#include "gfx/image/qk_image_ops.h"
#include "gfx/raster/pixel_coordinates.h"

/// Marks the pixels as touched and gives their place in the clip view; nothing when none of them shows.
std::optional<QK_Rect> QK_Graphics::ClaimPixels(const QK_image* image, QK_Rect pixels) {
    // Rectangles that do not meet give a reversed intersection, which the next test rejects.
    const QK_Rect visible = fClipRect.Intersection(pixels);
    if (!image || !image->IsValid() || !visible.IsNormal())
        return std::nullopt;
    Touch(visible);
    // The whole rectangle is returned, not its visible part, because callers take the size of the
    // stretch from it; cropping it would squeeze the image. With a clip rectangle starting at x =
    // 100, pixels 90 to 129 become -10 to 29, still 40 wide, while only those from 100 on are
    // touched.
    pixels.OffsetBy(-fClipRect.left, -fClipRect.top);
    return pixels;
}

// The transform moves the origin only. The size comes from the image and the pixel scaling, so at
// a scaling of 2 an image 50 pixels wide covers 100, whatever scale the matrix holds.
std::optional<QK_Rect> QK_Graphics::PlaceImage(const QK_image* image, float x, float y) {
    const std::optional<QK_Point> origin = ProjectToPixel(x, y);
    // The image is read just below, so null has to be caught here and cannot wait for ClaimPixels.
    if (!image || !origin)
        return std::nullopt;
    QK_Rect pixels = ToDevicePixels(image->Bounds());
    pixels.OffsetTo(origin->x, origin->y);
    return ClaimPixels(image, pixels);
}

std::optional<QK_Rect> QK_Graphics::PlaceStretchedImage(const QK_image* image, float x, float y, float width,
                                                        float height) {
    std::optional<QK_Rect> pixels;
    // While rectangles stay upright, both corners are transformed and the size follows the matrix.
    // After a rotation or a free matrix only the origin is, and the image is drawn upright with
    // its width and height taken as target pixels.
    if (fAxisAligned) {
        // Right and bottom edges are inclusive, hence the -1: x = 10 with a width of 20 ends at
        // 29.
        pixels = TransformCorners({x, y}, {x + width - 1.0f, y + height - 1.0f});
    } else if (const std::optional<QK_Point> origin = ProjectToPixel(x, y)) {
        // A size that rounds to 0 puts the right edge left of the origin, and ClaimPixels then
        // gives nothing.
        pixels = {origin->x, origin->y, origin->x + RoundToPixel(width) - 1, origin->y + RoundToPixel(height) - 1};
    }
    return pixels ? ClaimPixels(image, *pixels) : std::nullopt;
}

void QK_Graphics::Blit(const QK_image* image, float x, float y) {
    // This goes through the stretching call because pixel scaling can make the target larger than
    // the image. Smoothing is on here, whereas BlitAlpha turns it off.
    if (const std::optional<QK_Rect> to = PlaceImage(image, x, y))
        QK_ImageOps::StretchBlit(image, &fClipImage, to->left, to->top, to->Width(), to->Height(), true);
}

void QK_Graphics::BlitAlpha(const QK_image* image, float x, float y, bool accumulate) {
    if (const std::optional<QK_Rect> to = PlaceImage(image, x, y)) {
        QK_ImageOps::StretchBlitAlpha(image, &fClipImage, to->left, to->top, to->Width(), to->Height(), false,
                                      accumulate);
    }
}

void QK_Graphics::BlitAlphaMod(const QK_image* image, float x, float y, int alphaOffset, bool accumulate) {
    if (const std::optional<QK_Rect> to = PlaceImage(image, x, y)) {
        QK_ImageOps::StretchBlitAlphaMod(image, &fClipImage, to->left, to->top, to->Width(), to->Height(), alphaOffset,
                                         false, accumulate);
    }
}

void QK_Graphics::BlitAlphaMin(const QK_image* image, float x, float y) {
    if (const std::optional<QK_Rect> to = PlaceImage(image, x, y))
        QK_ImageOps::StretchBlitAlphaMin(image, &fClipImage, to->left, to->top, to->Width(), to->Height(), false);
}

void QK_Graphics::StretchBlit(const QK_image* image, float x, float y, float width, float height, bool smooth) {
    if (const std::optional<QK_Rect> to = PlaceStretchedImage(image, x, y, width, height))
        QK_ImageOps::StretchBlit(image, &fClipImage, to->left, to->top, to->Width(), to->Height(), smooth);
}

void QK_Graphics::StretchBlitAlpha(const QK_image* image, float x, float y, float width, float height, bool smooth,
                                   bool accumulate) {
    // Without a place nothing is drawn, and the touched rectangle stays as it was.
    if (const std::optional<QK_Rect> to = PlaceStretchedImage(image, x, y, width, height)) {
        QK_ImageOps::StretchBlitAlpha(image, &fClipImage, to->left, to->top, to->Width(), to->Height(), smooth,
                                      accumulate);
    }
}
