#pragma once

#include <array>

#include "gfx/image/qk_image.h"

class SeededRandom;
struct QK_filterKernel;
struct QK_palette;

/// Operations on pixels. None keeps any state, so threads may use them at once on different images.
///
/// - Images are 32-bit unless a comment says otherwise. An image of another depth, or one that is null or has no
///   pixels, is left alone.
/// - Any image may be a view (QK_image::View), which is how an operation is confined to a rectangle.
/// - A blit puts the top-left pixel of `src` at (x, y) of `dst` and touches only the overlap. Only Blit allows the
///   two to share pixels. With `accumulate` the destination's alpha grows by the source's; otherwise it stays.
class QK_ImageOps {
public:
    QK_ImageOps() = delete;

    // ---- Alpha tables, indexed [alpha][value]. Inner loops are faster with alpha_math.h.

    using AlphaTable = std::array<std::array<uint8_t, 256>, 256>;
    /// MulAlpha.
    static const AlphaTable gAlphaMask;
    /// DivAlpha.
    static const AlphaTable gAlphaBlack;
    static constexpr const AlphaTable& gPremultiplyTable = gAlphaBlack;
    static inline bool gAlphaInit = true;
    /// Makes BlurFloat work in floats rather than integers.
    static inline bool gSSEAvailable = true;
    /// Sets both flags. The tables are built by the compiler, so nothing has to wait for this call.
    static void InitAlphaTables();

    // ---- Views, fills and copies, at any depth

    /// Makes `out` a view of the part of `rect` inside `src`; returns 0, or -3 when there is none. With `clamp` a
    /// rectangle outside is first moved onto the nearest edge.
    static int FillImage(const QK_image* src, QK_Rect rect, QK_image* out, bool clamp = false);
    static void Clear(const QK_image* image, const rgb_color& color);
    /// Sets every byte to 0 with stores that go to memory without fetching what they overwrite into this processor's
    /// cache: for pixels that another thread touched last, whose lines an ordinary clear would first take over from
    /// that thread's processor. Pixels that this thread has just drawn clear faster with `Clear`, from its cache.
    static void ClearUncached(const QK_image* image);
    /// Returns 0, or -3 for a rectangle outside the image.
    static int FillRect(const QK_image* image, QK_Rect rect, rgb_color color);
    /// Prepares a compiled-in picture (0xAARRGGBB words, `rowBytes` 0) in place, once. Blits do this to their source,
    /// so such a picture and its descriptor must be writable.
    static void CorrectBuiltin(QK_image* image);
    /// Between images of the same depth.
    static void Blit(const QK_image* src, const QK_image* dst, int x = 0, int y = 0);
    /// Covers `dst` with copies of `src`, one of which lies at (x, y).
    static void TileImage(const QK_image* src, const QK_image* dst, int x, int y);
    /// Scales `src` to w × h. Only 32-bit images are smoothed; reducing does not average, so blur first.
    static void StretchBlit(const QK_image* src, const QK_image* dst, int x, int y, int w, int h, bool smooth);
    /// A bilinear sample as a pixel word. Transparent neighbours lend it no colour.
    static uint32_t SampleImage(const QK_image* image, float x, float y, bool wrap);

    // ---- Compositing. The destination's colour counts whatever its alpha: what is composited onto transparent
    // black comes out premultiplied, and PrepForBlackAlpha makes it straight again.

    /// Source over destination; a plain Blit for two images of another depth.
    static void BlitAlpha(const QK_image* src, const QK_image* dst, int x, int y, bool accumulate = false);
    static void StretchBlitAlpha(const QK_image* src, const QK_image* dst, int x, int y, int w, int h, bool smooth,
                                 bool accumulate = false);
    static void TileImageAlpha(const QK_image* src, const QK_image* dst, int x, int y);
    /// Reserved for a threaded BlitAlpha; does nothing.
    static void BlitAlphaMP(const QK_image*, const QK_image*, int, int, bool) {}
    /// BlitAlpha with `offset` added to every source alpha. Here `accumulate` adds the alphas outright.
    static void BlitAlphaMod(const QK_image* src, const QK_image* dst, int x, int y, int offset,
                             bool accumulate = false);
    static void StretchBlitAlphaMod(const QK_image* src, const QK_image* dst, int x, int y, int w, int h, int offset,
                                    bool smooth, bool accumulate = false);
    static void TileImageAlphaMod(const QK_image* src, const QK_image* dst, int offset, int x, int y);
    /// Copies the source, with the smaller of the two alphas.
    static void BlitAlphaMin(const QK_image* src, const QK_image* dst, int x, int y);
    static void StretchBlitAlphaMin(const QK_image* src, const QK_image* dst, int x, int y, int w, int h, bool smooth);
    /// Multiplies the destination's alpha by an 8-bit source.
    static void BlitAlphaScale(const QK_image* src, const QK_image* dst, int x, int y);
    static void TileImageAlphaScale(const QK_image* src, const QK_image* dst, int x, int y);
    /// BlitAlpha only where the destination is not transparent.
    static void BlitAlphaMask(const QK_image* src, const QK_image* dst, int x, int y);
    /// Destination over source.
    static void BlitAlphaBehind(const QK_image* src, const QK_image* dst, int x, int y);
    static void SubtractAlpha(const QK_image* src, const QK_image* dst, int x, int y);
    /// Multiplies the destination's alpha by the source's red.
    static void MaskImage(const QK_image* src, const QK_image* dst, int x, int y);
    static void CopyAlpha(const QK_image* src, const QK_image* dst, int x, int y);
    /// Copies where the destination is near middle grey: nowhere at `amount` 0, almost everywhere at 1.
    static void CrumbleBlit(const QK_image* src, const QK_image* dst, int x, int y, float amount);

    /// The form of BlitAlpha and of the blend modes, for tables of them.
    using BlendFunction = void (*)(const QK_image* src, const QK_image* dst, int x, int y, bool accumulate);
    // A mode takes effect in proportion to the destination's alpha.
    static void BlitMultiply(const QK_image* src, const QK_image* dst, int x, int y, bool accumulate = false);
    static void BlitScreen(const QK_image* src, const QK_image* dst, int x, int y, bool accumulate = false);
    static void BlitOverlay(const QK_image* src, const QK_image* dst, int x, int y, bool accumulate = false);
    static void BlitAdd(const QK_image* src, const QK_image* dst, int x, int y, bool accumulate = false);
    static void BlitDifference(const QK_image* src, const QK_image* dst, int x, int y, bool accumulate = false);
    static void BlitHue(const QK_image* src, const QK_image* dst, int x, int y, bool accumulate = false);
    static void BlitSaturation(const QK_image* src, const QK_image* dst, int x, int y, bool accumulate = false);
    static void BlitColor(const QK_image* src, const QK_image* dst, int x, int y, bool accumulate = false);
    static void BlitLuminosity(const QK_image* src, const QK_image* dst, int x, int y, bool accumulate = false);

    // ---- Tinting: a colour composited by its alpha

    /// A null palette is the system palette.
    static void TintPixel8(uint8_t* pixel, rgb_color color, const QK_palette* palette = nullptr);
    static void TintPixel15(uint16_t* pixel, rgb_color color);
    static void TintPixel16(uint16_t* pixel, rgb_color color);
    /// Accumulates alpha: CompositeOver, which inner loops should call instead.
    static void TintPixel32(uint32_t* pixel, rgb_color color);
    /// For 15, 16 and 32 bits; keeps the image's alpha.
    static void TintImage(const QK_image* image, rgb_color color);

    // ---- The alpha channel

    static void SetAlpha(const QK_image* image, uint8_t value);
    static void InvertAlpha(const QK_image* image);
    static void ThresholdAlpha(const QK_image* image, int threshold);
    /// A threshold with a ramp from 8 below to 8 above it.
    static void SoftThresholdAlpha(const QK_image* image, int threshold);
    /// Maps `low` to 0 and `high` to `max`.
    static void RescaleAlpha(const QK_image* image, int low, int high, int max);
    /// Divides colours by alpha: undoes compositing onto transparent black.
    static void PrepForBlackAlpha(const QK_image* image);
    static void PremultiplyAlpha(const QK_image* image);
    static void UnPremultiplyAlpha(const QK_image* image) { PrepForBlackAlpha(image); }
    /// Fills with a colour whose alpha is each pixel's former red.
    static void ConvertRedToAlpha(const QK_image* image, const rgb_color& color);
    /// Reorders the bytes to red, green, blue, alpha.
    static void SwizzleForOpenGL(const QK_image* image);

    // Other depths count as opaque.
    /// `bounds` gets the rectangle around the visible pixels, or a reversed one when there are none.
    static bool HasNonZeroAlpha(const QK_image* image, QK_Rect* bounds = nullptr);
    static bool IsImageOpaque(const QK_image* image);
    static bool IsImageTransparent(const QK_image* image);
    /// Tests the rectangle around three points whose coordinates run from 0 to 1.
    static bool IsTriangleTransparent(const QK_image* image, const float* xs, const float* ys);

    // ---- Filters, from `src` to a different image of the same size

    /// A round kernel of half the radius; `radius` gets the one used.
    static void PrepareBlur(QK_filterKernel* kernel, int* radius);
    /// A kernel stretched along an angle in degrees; `radius` gets the one used.
    static void PrepareMotionBlur(QK_filterKernel* kernel, int* radius, int angle);
    /// Convolves the colour, the alpha or both, and copies the other.
    static void FilterImage(const QK_image* src, const QK_image* dst, const QK_filterKernel* kernel, bool color,
                            bool alpha);
    /// Adds the convolved colour to the destination's.
    static void FilterAddImage(const QK_image* src, const QK_image* dst, const QK_filterKernel* kernel);
    // The least or greatest alpha within a disc; the destination keeps its colours.
    static void AlphaMinFilter(const QK_image* src, const QK_image* dst, int radius);
    static void AlphaMaxFilter(const QK_image* src, const QK_image* dst, int radius);
    /// The median colour of a square, with the source's alpha.
    static void MedianFilter(const QK_image* src, const QK_image* dst, int radius);

    // ---- Blurs, in place. Edge pixels repeat outward. The Alpha forms leave the colours alone.

    static void Blur(const QK_image* image, int radius);
    static void AlphaBlur(const QK_image* image, int radius);
    /// A box blur, twice over; its cost does not depend on the size.
    static void BlurQuick(const QK_image* image, int size);
    static void AlphaBlurQuick(const QK_image* image, int size);
    /// Gaussian.
    static void BlurFloat(const QK_image* image, float sigma);
    static void BlurFloat_SSE(const QK_image* image, float sigma);
    static void AlphaBlurFloat(const QK_image* image, float sigma);

    // How many pixels a blur spreads. Blurring a view that much larger than everything drawn on a cleared image gives
    // the same pixels as blurring all of it.
    static int BlurQuickReach(int size);
    static int BlurFloatReach(float sigma);

    // ---- Depth conversions, between images of the same size. A null palette is the system palette.

    /// Sets the top bit where alpha is 128 or more.
    static void Dither32To15(const QK_image* src, const QK_image* dst, bool dither);
    static void Dither32To16(const QK_image* src, const QK_image* dst, bool dither);
    /// Transparent pixels get index 0.
    static void Dither32To8(const QK_image* src, const QK_image* dst, bool dither, const QK_palette* palette = nullptr);
    static void Dither8To32(const QK_image* src, const QK_image* dst, const QK_palette* palette = nullptr);

    // ---- Turns and mirrors

    /// Clockwise, into an image with width and height swapped.
    static void Rotate90(const QK_image* src, const QK_image* dst);
    static void RotateMinus90(const QK_image* src, const QK_image* dst);
    static void Rotate180(const QK_image* image);
    static void FlipH(const QK_image* image);
    /// At any depth.
    static void FlipV(const QK_image* image);

    // ---- Effects, in place. They keep the alpha unless a comment says otherwise.

    /// Shades a band of about `width` pixels inside the edges of a rectangle.
    static void InsetShadow(const QK_image* image, QK_Rect rect, int width, uint8_t opacity);
    /// Shades a band outside its lower and right edges.
    static void DropShadow(const QK_image* image, QK_Rect rect, int width, uint8_t opacity);
    /// Gives transparent pixels the colour of their visible neighbours, so that filtering pulls in no dark fringe.
    static void Defringe(const QK_image* image);
    static void Invert(const QK_image* image);
    static void ColorMultiply(const QK_image* image, rgb_color color);
    static void Desaturate(const QK_image* image);
    static void Threshold(const QK_image* image, int threshold);
    /// SoftThresholdAlpha on all four bytes.
    static void SoftThreshold(const QK_image* image, int threshold);
    /// Moves middle grey to `amount` times itself.
    static void Brighten(const QK_image* image, float amount);
    static void EqualizeHistogram(const QK_image* image);
    /// 2 to 64 levels a channel; `grays`, unless null, gets one grey for each.
    static void Posterize(const QK_image* image, int levels, rgb_color* grays = nullptr);
    static void FadeToBlack(const QK_image* image, float amount);
    static void FadeToWhite(const QK_image* image, float amount);
    /// Brighten, in proportion to how dark each pixel is.
    static void ShadowCorrection(const QK_image* image, float amount);

    // Rendering passes its own generator or seed (made from the frame number, say), so that a frame comes out the same
    // on any thread. The forms without one continue a sequence that belongs to the calling thread.

    /// Offsets within ±range / 2; `mono` moves the three channels together.
    static void AddNoise(const QK_image* image, int range, bool mono, SeededRandom& random);
    static void AddNoise(const QK_image* image, int range, bool mono);
    /// Alpha included.
    static void RandomizePixels(const QK_image* image);
    /// Displaces pixels and disturbs their colour and alpha. The seed varies only the displacement.
    static void Turbulate(const QK_image* image, float displaceAmplitude, float displaceFrequency, float colorAmplitude,
                          float colorFrequency, float alphaAmplitude, float alphaFrequency, int seed);
    static void Turbulate(const QK_image* image, float displaceAmplitude, float displaceFrequency, float colorAmplitude,
                          float colorFrequency, float alphaAmplitude, float alphaFrequency);
};
