#pragma once

#include <cstdint>
#include <vector>

#include "gfx/image/qk_image.h"
#include "gfx/raster/pixel_coordinates.h"

/// An 8-bit plane of coverage (coverage_plane.h) for a picture that holds only the pixels that outlines have reached,
/// so that one shape after another gathers its coverage in the same few kilobytes, which stay in cache, rather than
/// each in a part of a picture-sized plane that has long left it. It grows, keeping what it holds, when an outline
/// reaches beyond it.
class CoverageWindow {
public:
    /// Starts afresh for a picture of this size, holding no pixels.
    void Begin(int width, int height);
    /// Makes room for these pixels of the picture, clipped to it; each new byte is 0. False when memory ran short,
    /// and then it holds nothing.
    bool Include(const QK_Rect& pixels);
    /// While it holds nothing, lays itself out over these pixels of the picture and a margin, so that outlines
    /// within them never move what it holds to a larger layout. Holds no more pixels than before.
    void Reserve(const QK_Rect& pixels);
    /// Zeroes every byte, ready for the next Begin.
    void End();

    /// The picture's pixels that it holds, reversed while none.
    const QK_Rect& Area() const { return fArea; }
    /// The byte of the picture's pixel (x, y), which lies in Area().
    uint8_t* At(int x, int y) { return fBytes.data() + ptrdiff_t(y - fArea.top) * fArea.Width() + (x - fArea.left); }
    /// A view of the picture's pixels that lie in Area() and in `pixels`.
    QK_image View(const QK_Rect& pixels);

private:
    /// The area grown over `pixels`, with room for more.
    QK_Rect Grown(const QK_Rect& pixels) const;

    int fWidth = 0;
    int fHeight = 0;
    QK_Rect fArea = kNoPixels;
    QK_Rect fIncluded = kNoPixels;  ///< outside it, every byte is 0
    std::vector<uint8_t> fBytes;    ///< the area's rows, one after the other; beyond them, all 0
};
