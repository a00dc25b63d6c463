#pragma once

#include <array>
#include <vector>

#include "base/math/qk_rect.h"
#include "engine/layer/base/picture_rect.h"

class QK_BaseImage;
class QK_Graphics;
struct QK_image;

/// Renders a picture into a target, through a grid that may be bent, and supersampled if asked. The triangles are
/// gathered first, so that all later work is limited to the pixels that they cover.
class PictureRenderer {
public:
    /// `factor` is 1, 2 or 4 samples along each side of a pixel. The context's pixels lie `margin` further right and
    /// down than the target's.
    PictureRenderer(const QK_Graphics& g, const QK_image& target, int margin, int factor);

    /// Cuts the tile into cells that are `step` of its size.
    void Add(const PictureRect& tile, float step, const PictureRect::Warp& warp);
    /// Supersampling works in `buffer`, which is made as large as it needs to be, and does nothing without the memory.
    void Render(const QK_image* picture, int samplingMode, QK_BaseImage* buffer) const;
    /// When the tile shows the whole picture upright, at its own size and on whole pixels, composites it pixel for
    /// pixel, since filtering would only blur it, and answers true; otherwise does nothing.
    bool CopyOnPixelGrid(const PictureRect& tile, const QK_image& picture) const;

private:
    /// In samples, from the target's top left corner.
    struct Corner {
        QK_Point fSample;
        QK_Vector2 fTexel;
    };

    /// The pixels of the target that the triangles, and filtering around them, can reach.
    QK_Rect CoveredPixels() const;
    void Rasterize(const QK_image* picture, int samplingMode, const QK_image& samples, QK_Point origin) const;

    const QK_Graphics& fGraphics;
    const QK_image& fTarget;
    const int fMargin;
    const int fFactor;
    std::vector<std::array<Corner, 3>> fTriangles;
    QK_Rect fExtent;  ///< Of the triangles, in samples.
};
