#pragma once

/// The bits of QK_Graphics::SetDrawMode. Only filled shapes read them; the last three need a pushed mask.
constexpr unsigned kDrawNormal = 1;
constexpr unsigned kDrawSelected = 2;        ///< a checker of 4 x 4 pixel squares
constexpr unsigned kDrawMasked = 4;          ///< only where every active mask level allows
constexpr unsigned kDrawAddToMask = 8;       ///< sets the current mask level under the shape
constexpr unsigned kDrawClearFromMask = 16;  ///< clears the current mask level under the shape

/// The values of QK_Graphics::SetViewMode.
constexpr int VIEW_MODE_PIXEL = 1;   ///< units are logical pixels, y points down
constexpr int VIEW_MODE_VECTOR = 2;  ///< the origin is the centre, y points up, the height spans 2 units

/// Whether the selection look covers the pixel.
constexpr bool IsOnSelectionChecker(int x, int y) {
    return ((x ^ y) & 4) == 0;
}
