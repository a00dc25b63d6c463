#pragma once

#include <cstdint>

#include "gfx/image/vector_level.h"

/// PNG's Paeth filter over a row of `width` 32-bit pixels: each byte less the one of the pixel to its left, the one
/// above or the one above and to the left, whichever is nearest to left + above - above left. `row` and `above` (the
/// row before, zeros for the first) hold our pixels, alpha, red, green and blue; `out` takes the filtered bytes in
/// PNG's order, red, green, blue and alpha. Filtering does not mix a pixel's bytes, so it is done in our order and
/// the bytes reordered after.
void PaethFilterRow(const uint8_t* row, const uint8_t* above, int width, uint8_t* out);

/// The same filter over the pixels from `from` to `to` of a row alone, whose bytes go to the same places of `out` as
/// the whole row's would; the rest of `out` is left as it was. A caller that filters many short stretches gives the
/// level it asked for once.
void PaethFilterPixels(const uint8_t* row, const uint8_t* above, int from, int to, uint8_t* out,
                       VectorLevel level = CurrentVectorLevel());
