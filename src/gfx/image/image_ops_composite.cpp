/*
 * Combines a source image with a destination at (x, y), pixel by pixel, writing the result into
 * the destination. Overlap pairs up the area the two share, and a small function then works out
 * each new pixel from the old pair. Some operations composite one colour over the other, while
 * others change just the alpha or copy pixels by a test. BlitAlpha and CrumbleBlit pass a source
 * without 32-bit pixels on to the plain Blit.
 */
#include <algorithm>

#include "base/math/numeric.h"
#include "gfx/image/alpha_math.h"
#include "gfx/image/alpha_rows.h"
#include "gfx/image/compositing.h"

void QK_ImageOps::BlitAlpha(const QK_image* src, const QK_image* dst, int x, int y, bool accumulate) {
    if (!HasPixels32(src))
        return Blit(src, dst, x, y);
    const Overlap overlap(src, dst, x, y);
    if (!overlap.Is32Bit())
        return;
    CompositeImage(overlap.src, overlap.dst, accumulate);
}

void QK_ImageOps::BlitAlphaMod(const QK_image* src, const QK_image* dst, int x, int y, int offset, bool accumulate) {
    // Unsigned bytes can't hold a negative offset, so it is split into a rise and a fall, at least
    // one of them 0. An offset of -40 turns a source alpha of 100 into 60, and one of 20 into 0.
    const PixelQuad raise = RepeatWord(ClampToByte(offset));
    const PixelQuad lower = RepeatWord(-std::clamp(offset, -255, 0));
    CombineQuads(Overlap(src, dst, x, y), [=](PixelQuad source, PixelQuad destination) {
        const PixelQuad weights = SubtractBytes(AddBytes(source, raise), lower);
        return WithAlphas(MixQuads(weights, source, destination),
                          accumulate ? AddBytes(weights, destination) : destination);
    });
}

void QK_ImageOps::BlitAlphaMin(const QK_image* src, const QK_image* dst, int x, int y) {
    // The destination's colour bytes are raised to 255 first, so the minimum keeps the source's
    // colour and picks the lower of the two alphas.
    CombineQuads(Overlap(src, dst, x, y),
                 [](PixelQuad source, PixelQuad destination) { return MinBytes(source, destination | ~kAlphaBits); });
}

void QK_ImageOps::BlitAlphaScale(const QK_image* src, const QK_image* dst, int x, int y) {
    const Overlap overlap(src, dst, x, y);
    // The source must be a plane of one byte a pixel; other pairs of depths leave the destination
    // alone.
    if (overlap.src.pixelBytes == 1 && overlap.dst.pixelBytes == 4)
        ScaleAlphasByPlane(overlap.src, overlap.dst);
}

void QK_ImageOps::BlitAlphaMask(const QK_image* src, const QK_image* dst, int x, int y) {
    CompositeImages(src, dst, x, y, false, [](PixelQuad source, PixelQuad destination) {
        // Transparent destination pixels stay untouched, so the source shows just where something
        // was already drawn.
        return AlphasOf(destination) == 0 ? destination : CompositeQuads(source, destination);
    });
}

// The roles are swapped: the destination is laid over the source. Where the source is transparent,
// the destination's pixel is kept exactly.
void QK_ImageOps::BlitAlphaBehind(const QK_image* src, const QK_image* dst, int x, int y) {
    CompositeImages(src, dst, x, y, true, [](PixelQuad behind, PixelQuad inFront) {
        return AlphasOf(behind) == 0 ? inFront : CompositeQuads(inFront, behind);
    });
}

void QK_ImageOps::SubtractAlpha(const QK_image* src, const QK_image* dst, int x, int y) {
    // AlphasOf leaves the colour bytes 0, so the subtraction touches alpha alone and stops at 0.
    CombineQuads(Overlap(src, dst, x, y),
                 [](PixelQuad source, PixelQuad destination) { return SubtractBytes(destination, AlphasOf(source)); });
}

void QK_ImageOps::MaskImage(const QK_image* src, const QK_image* dst, int x, int y) {
    // The source's red is the mask: 255 keeps the pixel's alpha, 0 clears it, and 128 turns 200
    // into about 100.
    ForEachPixelPair<Pixel32, Pixel32>(Overlap(src, dst, x, y),
                                       [](Pixel32 mask, Pixel32& pixel) { pixel.a = MulAlpha(mask.r, pixel.a); });
}

void QK_ImageOps::CopyAlpha(const QK_image* src, const QK_image* dst, int x, int y) {
    CombineQuads(Overlap(src, dst, x, y),
                 [](PixelQuad source, PixelQuad destination) { return WithAlphas(destination, source); });
}

void QK_ImageOps::CrumbleBlit(const QK_image* src, const QK_image* dst, int x, int y, float amount) {
    if (!HasPixels32(src))
        return Blit(src, dst, x, y);
    // The band of replaced greys widens from the middle as the amount grows. At 0 both ends are
    // 128 and no pixel lies strictly between them; at 0.25 the greys from 97 to 159 go.
    const int low = RoundToInt(128 - 128 * amount);
    const int high = RoundToInt(128 + 127 * amount);
    ForEachPixelPair<Pixel32, Pixel32>(Overlap(src, dst, x, y), [=](Pixel32 source, Pixel32& destination) {
        // The destination's own grey decides, so its middle tones are the first to be replaced.
        const int gray = (destination.r + destination.g + destination.b) / 3;
        if (gray > low && gray < high)
            destination = source;
    });
}
