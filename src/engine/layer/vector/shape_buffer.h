#pragma once

#include <optional>

#include "engine/layer/base/layer_image.h"

class XGraphics;

/// A transparent image into which a context draws for a while, in place of its own. One part of a shape is drawn there
/// in white, so that red holds its coverage, and is then coloured and laid on the target.
class ShapeBuffer {
public:
    explicit ShapeBuffer(XGraphics& g);
    ~ShapeBuffer();
    ShapeBuffer(const ShapeBuffer&) = delete;
    ShapeBuffer& operator=(const ShapeBuffer&) = delete;

    /// False when memory was short.
    bool IsValid() const { return fImage.IsValid(); }
    /// Pixels that the caller is about to change.
    QK_image Claim(const QK_Rect& pixels);

private:
    void NoteDrawnPixels();

    XGraphics& fGraphics;
    const QK_image fOwnImage;
    const std::optional<QK_Rect> fOwnTouched;
    LayerImage fImage;
};

/// Lays a colour on `target` as far as the red of `coverage` says. In one step, it gives the pixels that
/// ConvertRedToAlpha, RescaleAlpha and BlitAlpha would.
void BlitCoverage(const QK_image* coverage, rgb_color color, const QK_image* target, int x, int y);
