#pragma once

// An 8-bit plane of coverage, one byte a pixel from 0 (untouched) to 255 (covered), into which the parts of one
// shape are gathered before the shape's colour is laid on a picture. Its loops run at the widest VectorLevel.

#include <cstdint>

#include "gfx/image/qk_image.h"

/// Covers a row of the plane by more: each byte becomes cover + (255 - cover) × byte / 255, rounded, which is
/// what drawing white at that cover does to a byte of a transparent 32-bit buffer.
void AddCoverage(uint8_t* plane, const uint8_t* covers, int count);
/// The same with one cover for every byte.
void AddCoverageRun(uint8_t* plane, uint8_t cover, int count);

/// Lays a colour on a 32-bit `target` as far as the 8-bit `plane` placed at (x, y) says. A pixel of coverage c is
/// mixed with the colour at weight c × alpha / 255 (rounded), the colour's alpha counting as 255: the pixels that
/// BlitCoverage gives for a buffer whose red bytes hold the plane.
void BlitCoveragePlane(const QK_image* plane, rgb_color color, const QK_image* target, int x, int y);

/// One row of BlitCoveragePlane: `count` pixels mixed with the colour by their own coverage.
void BlitCoverageRow(const uint8_t* covers, Pixel32* pixels, int count, rgb_color color);
/// The same with one coverage for every pixel.
void BlitCoverageRun(Pixel32* pixels, int count, uint8_t cover, rgb_color color);

/// Draws the plane into a 32-bit `buffer` at (x, y) as white at each byte's coverage would have been drawn.
void MergeCoveragePlane(const QK_image* plane, const QK_image* buffer, int x, int y);
