#pragma once

// The busiest compositing operations, run at the width of vectors that CurrentVectorLevel gives. Every width gives
// the same bytes as one pixel at a time, which is the reference.

#include "gfx/image/qk_image.h"

/// Each pixel of `source` laid over the same pixel of `destination`, two 32-bit images of one size, as CompositeOver.
/// The destination keeps its alpha unless `accumulate`, and is left untouched (not even written) under a transparent
/// source pixel.
void CompositeImage(const QK_image& source, const QK_image& destination, bool accumulate);

/// Each colour byte of a 32-bit image divided by its pixel's alpha, as QK_ImageOps::gAlphaBlack gives it.
void DivideByAlpha(const QK_image& image);
