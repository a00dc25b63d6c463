#pragma once

// Steps that several effects share.

#include <optional>

#include "base/math/numeric.h"
#include "gfx/image/pixel_loops.h"

class MeshLayer;
class VexoDoc;
class XGraphics;

constexpr int kHalfOpaque = 128;
/// The most pixels by which an effect shifts a copy of the shape.
constexpr float kLongestOffset = 256;

/// Pixels of the output for a length that is stored as a fraction of the document's height.
float EffectPixels(float length, const VexoDoc* doc, float scale);

/// The pixels of one shape, and as many of the scratch image at the same place.
struct ShapeWindow {
    /// Nothing when the rectangle misses either image. The window counts as touched.
    static std::optional<ShapeWindow> At(XGraphics* g, const QK_image* scratch, const QK_Rect& rect);

    /// Makes fScratch a copy of the layer image, shifted by (dx, dy).
    void CopyShifted(int dx, int dy) const;
    /// Lays fScratch over the shape, which keeps its alpha. With `through`, a render takes the scratch's colours as
    /// they are, and the smaller of the two alphas.
    void Composite(bool render, bool through) const;

    const QK_image* fLayerImage;
    QK_Rect fRect;  ///< In the layer image.
    QK_image fShape;
    QK_image fScratch;
};

/// Steepens the alpha around its middle.
void HardenAlpha(const QK_image* image);
/// A Gaussian blur of the alpha and, with `threshold`, a hard edge again after it. A radius of 0 does neither.
void SoftenAlpha(const QK_image* image, float radius, bool threshold);

/// Gives every pixel the colour's red, green and blue, and scales its alpha by the colour's.
void PaintCoverage(const QK_image* image, rgb_color color);

/// A steep ramp: 0 up to `low`, 255 from `high`.
constexpr ByteTable LevelTable(int low, int high) {
    return MakeByteTable([=](int level) { return RoundToByte(float(level - low) / float(high - low) * 255); });
}

/// Whether the edit view shows the layer in grey, because it is not selected.
bool IsGrayedOut(VexoDoc* doc, MeshLayer* layer, bool render);
/// The colour that such a layer shows for a level of grey.
rgb_color GrayedColor(uint8_t gray, uint8_t alpha);
