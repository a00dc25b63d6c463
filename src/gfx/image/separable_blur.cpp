/*
 * Packs the pixels at each position of four lines into one quad and writes them back, with the
 * same walk both ways so that lanes and lines match.
 */
#include "gfx/image/separable_blur.h"

namespace {

/// Calls `visit(position, pixel of each of four lines)` along the lines.
template <class Visit>
void WalkFourLines(const ImageLines& lines, int firstLine, Visit visit) {
    const auto start = [&](int lane) {
        return lines.bits + std::min(firstLine + lane, lines.count - 1) * lines.bytesBetweenLines;
    };
    uint8_t* const starts[] = {start(0), start(1), start(2), start(3)};
    const ptrdiff_t step = lines.bytesBetweenPixels;
    const int length = lines.length;
    for (int i = 0; i < length; ++i) {
        const auto pixel = [&](int lane) -> Pixel32& { return *reinterpret_cast<Pixel32*>(starts[lane] + i * step); };
        visit(i, pixel(0), pixel(1), pixel(2), pixel(3));
    }
}

}  // namespace

void ImageLines::Gather(int firstLine, PixelQuad* quads) const {
    WalkFourLines(*this, firstLine, [quads](int i, auto&... pixels) { quads[i] = PixelQuad{pixels.Word()...}; });
}

void ImageLines::Scatter(int firstLine, const PixelQuad* quads) const {
    WalkFourLines(*this, firstLine, [quads](int i, auto&... pixels) {
        // The comma fold runs left to right, so lane counts in step with the pixels.
        int lane = 0;
        ((pixels = Pixel32::FromWord(quads[i][lane++])), ...);
    });
}
