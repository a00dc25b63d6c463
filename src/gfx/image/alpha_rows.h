#pragma once

// The row loops of the busiest compositing operations, run at the width of vectors that CurrentVectorLevel gives.
// Every width gives the same bytes as the one-pixel loop, which is the reference.

#include "gfx/image/pixel32.h"

/// Each source pixel laid over its destination pixel, as CompositeOver. The destination keeps its alpha unless
/// `accumulate`, and is left untouched (not even written) under a transparent source pixel.
void CompositeRow(const Pixel32* source, Pixel32* destination, int count, bool accumulate);

/// Each colour byte divided by its pixel's alpha, as QK_ImageOps::gAlphaBlack gives it.
void DivideRowByAlpha(Pixel32* pixels, int count);
