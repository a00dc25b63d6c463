/*
 * Reads one colour at a fractional position, reducing each axis to two neighbouring indices and a
 * fraction to blend by.
 */
#include <algorithm>

#include "gfx/image/bilinear.h"
#include "gfx/image/pixel_loops.h"
#include "gfx/image/qk_image_ops.h"

namespace {

SampleSpan SpanAround(float coordinate, int size, bool wrap) {
    const float extent = static_cast<float>(size);
    if (wrap && !(coordinate >= 0 && coordinate < extent)) {
        coordinate = std::fmod(coordinate, extent);
        if (coordinate < 0)
            coordinate += extent;
        // Adding the extent to a tiny negative remainder can round to the extent itself.
        if (coordinate == extent)
            coordinate = 0;
    }
    coordinate = coordinate > 0 ? std::min(coordinate, extent) : 0;  // NaN too becomes 0.
    const int first = std::min(static_cast<int>(coordinate), size - 1);
    // At 3.25 in a size of 4, this gives 3 and 0 when wrapping, 3 and 3 otherwise.
    const int second = first + 1 < size ? first + 1 : wrap ? 0 : first;
    return {first, second, coordinate - static_cast<float>(first)};
}

}  // namespace

uint32_t QK_ImageOps::SampleImage(const QK_image* image, float x, float y, bool wrap) {
    if (!HasPixels32(image))
        return 0;
    return SampleBetween(*image, SpanAround(x, image->width, wrap), SpanAround(y, image->height, wrap), true).Word();
}
