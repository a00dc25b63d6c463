// Soft shadows along the edges of a rectangle, put together from blurred square tiles.

#include <algorithm>

#include "gfx/image/pixel_loops.h"
#include "gfx/image/qk_base_image.h"
#include "gfx/image/qk_image_ops.h"

namespace {

/// The quarters of a tile that are dark before it is blurred.
enum Quarters : unsigned {
    // Each quarter is the bit 1 << (row * 2 + column); the loop in Paint depends on this
    // numbering.
    kTopLeft = 1,
    kTopRight = 2,
    kBottomLeft = 4,
    kBottomRight = 8,
    kTop = kTopLeft | kTopRight,
    kBottom = kBottomLeft | kBottomRight,
    kLeft = kTopLeft | kBottomLeft,
    kRight = kTopRight | kBottomRight,
};

/// Lays tiles twice as wide as the shadow on an image.
class ShadowPainter {
public:
    // The tile is allocated once and reused by each Paint. The image is held by pointer and has to
    // outlive the painter.
    ShadowPainter(const QK_image* image, int width, uint8_t opacity)
        : fImage(image), fWidth(width), fOpacity(opacity), fTile(2 * width, 2 * width) {}

    static bool CanPaint(const QK_image* image, int width) {
        constexpr int kWidest = 1 << 14;  // No tile for a wider one could be allocated.
        return HasPixels32(image) && width > 0 && width < kWidest;
    }

    /// Covers `area` with tiles, starting from its top-left corner.
    void Paint(unsigned darkQuarters, const QK_Rect& area) {
        // The tile still holds the blurred result of the previous call.
        fTile.Clear({});
        for (int quarter = 0; quarter < 4; ++quarter) {
            QK_Rect rect(0, 0, fWidth - 1, fWidth - 1);
            // With a width of 8, quarter 2 moves to column 0, row 8, the bottom left.
            rect.OffsetBy(quarter % 2 * fWidth, quarter / 2 * fWidth);
            if (darkQuarters & 1u << quarter)
                QK_ImageOps::FillRect(fTile, rect, {0, 0, 0, fOpacity});
        }
        // Softens the hard border between dark and clear quarters into the shadow's gradient.
        QK_ImageOps::AlphaBlur(fTile, fWidth);
        const QK_image view = fImage->View(area);
        // Coordinates are relative to the view, which starts at the image's edge if `area` begins
        // outside. For a left of -5 the tiles start at -5, so the pattern is cut off rather than
        // shifted; for a left of 20 they start at 0.
        QK_ImageOps::TileImageAlpha(fTile, &view, std::min(area.left, 0), std::min(area.top, 0));
    }

    void PaintOne(unsigned darkQuarters, int x, int y) {
        Paint(darkQuarters, {x, y, x + 2 * fWidth - 1, y + 2 * fWidth - 1});
    }

private:
    const QK_image* fImage;
    int fWidth;
    uint8_t fOpacity;
    QK_BaseImage fTile;
};

}  // namespace

void QK_ImageOps::InsetShadow(const QK_image* image, QK_Rect rect, int width, uint8_t opacity) {
    if (!ShadowPainter::CanPaint(image, width))
        return;
    ShadowPainter painter(image, width, opacity);
    QK_Rect inner = rect;
    // Leaves a frame one tile thick for the shadow. For a rect from 0 to 99 and a width of 8,
    // `inner` runs from 16 to 83, and the corner tiles take 0 to 15 and 84 to 99.
    inner.InsetBy(2 * width, 2 * width);

    painter.PaintOne(kTop | kLeft, rect.left, rect.top);
    painter.PaintOne(kBottom | kLeft, rect.left, inner.bottom + 1);
    painter.PaintOne(kBottom | kRight, inner.right + 1, inner.bottom + 1);
    painter.PaintOne(kTop | kRight, inner.right + 1, rect.top);
    painter.Paint(kTop, {inner.left, rect.top, inner.right, inner.top - 1});
    painter.Paint(kBottom, {inner.left, inner.bottom + 1, inner.right, rect.bottom});
    painter.Paint(kLeft, {rect.left, inner.top, inner.left - 1, inner.bottom});
    painter.Paint(kRight, {inner.right + 1, inner.top, rect.right, inner.bottom});
}

void QK_ImageOps::DropShadow(const QK_image* image, QK_Rect rect, int width, uint8_t opacity) {
    if (!ShadowPainter::CanPaint(image, width))
        return;
    ShadowPainter painter(image, width, opacity);
    const int tile = 2 * width;

    // The shadow is that of the rect moved right and down by `width`. For 0 to 99 and a width of
    // 8, this tile covers columns 0 to 15, but only its quarter from 8 to 15 is dark before the
    // blur.
    painter.PaintOne(kTopRight, rect.left, rect.bottom + 1);
    painter.PaintOne(kBottomLeft, rect.right + 1, rect.top);
    painter.PaintOne(kTopLeft, rect.right + 1, rect.bottom + 1);
    // Starts after the corner tile, so that no pixel is darkened twice.
    painter.Paint(kTop, {rect.left + tile, rect.bottom + 1, rect.right, rect.bottom + tile});
    painter.Paint(kLeft, {rect.right + 1, rect.top + tile, rect.right + tile, rect.bottom});
}
