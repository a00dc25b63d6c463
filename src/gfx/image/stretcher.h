#pragma once

#include <cstdint>

#include "gfx/image/qk_image.h"

/// Draws any window of an image scaled to a new size, at a cost that follows the window and not the size.
class Stretcher {
public:
    Stretcher(const QK_image& source, int width, int height);

    /// Fills `window`, which has the source's depth and whose top-left pixel is `origin` of the scaled picture.
    void DrawNearest(const QK_image& window, QK_Point origin) const;
    /// For 32-bit images. Interpolates as though the scaled picture had only the rows `firstRow` to `lastRow`.
    void DrawSmooth(const QK_image& window, QK_Point origin, int firstRow, int lastRow) const;

private:
    template <int kPixelBytes>
    void CopyNearest(const QK_image& window, QK_Point origin) const;
    int SourceRow(int row) const;
    void InterpolateRow(int sourceRow, int firstColumn, int count, Pixel32* out) const;

    QK_image fSource;
    // Source pixels for each scaled pixel, with 16 bits of fraction.
    int64_t fColumnStep;
    int64_t fSmoothColumnStep;
    int64_t fRowStep;
};
