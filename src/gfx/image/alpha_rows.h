#pragma once

// The busiest compositing operations, run at the width of vectors that CurrentVectorLevel gives. Every width gives
// the same bytes as one pixel at a time, which is the reference.

#include "gfx/image/qk_image.h"
#include "gfx/image/vector_level.h"

/// Each pixel of `source` laid over the same pixel of `destination`, two 32-bit images of one size, as CompositeOver.
/// The destination keeps its alpha unless `accumulate`, and is left untouched (not even written) under a transparent
/// source pixel.
void CompositeImage(const QK_image& source, const QK_image& destination, bool accumulate);

/// Each colour byte of a 32-bit image divided by its pixel's alpha, as QK_ImageOps::gAlphaBlack gives it.
void DivideByAlpha(const QK_image& image);
/// The same for a row of `count` pixels, written to `to`, which does not overlap `from`; a caller that divides many
/// short stretches gives the level it asked for once.
void DivideRowByAlpha(const Pixel32* from, Pixel32* to, int count, VectorLevel level = CurrentVectorLevel());

/// With a `plane` that is valid, AddAlphasToPlane when `addToPlane`; DivideByAlpha on `source` when `divide`; with
/// the plane and not `addToPlane`, ScaleAlphasByPlane; then CompositeImage. In one pass over images of one size, which
/// gives the destination and the plane the same bytes as those passes one after the other. It leaves every byte of
/// the source 0, as an image that is done with is cleared, but writes only where one was not.
void LayImage(const QK_image& source, const QK_image* plane, bool addToPlane, const QK_image& destination, bool divide,
              bool accumulate);

// An 8-bit plane of coverage beside the alphas of a 32-bit image, two images of one size.

/// Each alpha multiplied by the plane's byte at its place, as MulAlpha.
void ScaleAlphasByPlane(const QK_image& plane, const QK_image& pixels);
/// Each byte of the plane raised by the alpha at its place, up to 255.
void AddAlphasToPlane(const QK_image& pixels, const QK_image& plane);
/// Each byte of the plane lowered by the alpha at its place, down to 0.
void SubtractAlphasFromPlane(const QK_image& pixels, const QK_image& plane);
