#pragma once

#include <memory>
#include <optional>

#include "engine/layer/base/layer_image.h"

class CoverageWindow;
class XGraphics;

/// A transparent image into which a context draws for a while, in place of its own. One part of a shape is drawn there
/// in white, so that red holds its coverage, and is then coloured and laid on the target.
///
/// Exact fills, which make most shapes, gather their coverage in an 8-bit plane beside the image instead, only as large
/// as what they cover; a plain part is laid on the target from the plane alone.
class ShapeBuffer {
public:
    explicit ShapeBuffer(XGraphics& g);
    ~ShapeBuffer();
    ShapeBuffer(const ShapeBuffer&) = delete;
    ShapeBuffer& operator=(const ShapeBuffer&) = delete;

    /// False when memory was short.
    bool IsValid() const { return fImage.IsValid(); }
    /// Pixels that the caller is about to change. The plane's coverage is drawn into them first.
    QK_image Claim(const QK_Rect& pixels);

    /// What was drawn into the image, and what was gathered in the plane, since the buffer was made.
    std::optional<QK_Rect> Painted() const;
    std::optional<QK_Rect> Gathered() const;
    /// A view of the plane, for a part that nothing painted into the image.
    QK_image PlaneView(const QK_Rect& pixels) const;
    /// Lays the plane out over these pixels before anything is gathered, where the part is expected to lie.
    void Reserve(const QK_Rect& pixels);

private:
    void NoteDrawnPixels();

    XGraphics& fGraphics;
    const QK_image fOwnImage;
    const std::optional<QK_Rect> fOwnTouched;
    LayerImage fImage;
    std::unique_ptr<CoverageWindow> fWindow;
};

/// Lays a colour on `target` as far as the red of `coverage` says. In one step, it gives the pixels that
/// ConvertRedToAlpha, RescaleAlpha and BlitAlpha would.
void BlitCoverage(const QK_image* coverage, rgb_color color, const QK_image* target, int x, int y);
