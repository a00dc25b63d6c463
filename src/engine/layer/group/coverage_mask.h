#pragma once

#include <utility>

#include "gfx/image/qk_base_image.h"

class LayerImage;

/// How far each pixel of a target lets masked layers through, from 0 to 255. Only the rectangle that layers have
/// changed is stored, so a small panel costs little in a large frame.
class CoverageMask {
public:
    CoverageMask(int width, int height, bool open);

    /// False when memory was short. Such a mask lets everything through.
    bool IsValid() const { return fValid; }
    void Close();

    // An image of another size than the mask's is centred on it.

    /// With `expand`, the image's alpha first spreads by a pixel.
    void Add(const LayerImage& image, bool expand = false);
    void Subtract(const LayerImage& image);
    /// Clears those parts of the image that lie outside the mask's open rectangle.
    void Crop(LayerImage& image) const;
    /// Scales the alpha of an image in straight colour.
    void Apply(LayerImage& image) const;

private:
    QK_Point CornerIn(const LayerImage& image) const;
    QK_Rect TouchedBy(const LayerImage& image) const;
    void Include(QK_Rect pixels);
    /// The plane and the image where the stored rectangle and the image's touched one meet; empty when they do not.
    std::pair<QK_image, QK_image> SharedViews(const LayerImage& image) const;

    const QK_Rect fBounds;
    uint8_t fOutside;  ///< The value of every pixel outside fArea.
    QK_Rect fArea;     ///< Of fPlane, while that is valid.
    QK_BaseImage fPlane;
    bool fValid = true;
};
