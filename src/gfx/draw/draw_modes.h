#pragma once

/// The bits of QK_Graphics::SetDrawMode. Only filled shapes read them; the last four need a pushed mask.
///
/// A masked group inside another shows nothing beyond the outer mask: what it shows unmasked by its own level, its
/// visible mask shapes among it, is still drawn only where the levels under the current one allow.
constexpr unsigned kDrawNormal = 1;
constexpr unsigned kDrawSelected = 2;        ///< a checker of 4 x 4 pixel squares
constexpr unsigned kDrawMasked = 4;          ///< only where every active mask level allows
constexpr unsigned kDrawAddToMask = 8;       ///< sets the current mask level under the shape
constexpr unsigned kDrawClearFromMask = 16;  ///< clears the current mask level under the shape
constexpr unsigned kDrawOuterMasked = 32;    ///< unmasked by the current level, but masked by those under it

/// Whether the mode draws only where the levels under the current one allow: at depth 1, everywhere.
constexpr bool DrawsInsideOuterMasks(unsigned mode) {
    return (mode & kDrawOuterMasked) || ((mode & kDrawMasked) && (mode & (kDrawAddToMask | kDrawClearFromMask)));
}

/// The values of QK_Graphics::SetViewMode.
constexpr int VIEW_MODE_PIXEL = 1;   ///< units are logical pixels, y points down
constexpr int VIEW_MODE_VECTOR = 2;  ///< the origin is the centre, y points up, the height spans 2 units

/// Whether the selection look covers the pixel.
constexpr bool IsOnSelectionChecker(int x, int y) {
    return ((x ^ y) & 4) == 0;
}
