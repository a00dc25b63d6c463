/*
 * Projects tiles to triangles in sample coordinates, then paints them into the part of the target
 * that they reach. Add may be called several times and has to come before Render; it fills
 * fTriangles and widens fExtent, which limits the later work. With factor 1 the triangles go
 * straight into the target. Otherwise they go into a larger buffer, which is averaged down,
 * sharpened unless the sampling is nearest, and blended in. CopyOnPixelGrid needs no triangles,
 * and after it answers true there is nothing left to render.
 */
#include "engine/layer/image/picture_renderer.h"

#include <algorithm>

#include "engine/draw/triangle_grid.h"
#include "engine/layer/base/layer_image.h"
#include "engine/layer/image/image_layer.h"
#include "gfx/draw/qk_graphics.h"
#include "gfx/image/qk_filter_kernel.h"
#include "gfx/image/qk_image_ops.h"
#include "gfx/raster/qk_raster.h"

namespace {

/// Samples around the triangles, for defringing and sharpening.
constexpr int kBorder = 8;
constexpr float kHalfSample = 0.5f;
/// Far outside any target, and exact as a float.
constexpr int kFarthestSample = 1 << 24;
/// Pixels by which a corner may miss the grid and still be taken as on it: well below what filtering would show.
constexpr float kOnGrid = 1.0f / 256;

/// Averages each block of samples into the top left corner of the same image.
template <int kFactor>
void Reduce(const QK_image& samples) {
    // Two 8-bit channels are summed at once, each with 16 bits of room: even 16 samples of 255
    // make only 4080, so no sum spills into its neighbour. The mask after the shift removes the
    // bits that the upper sum moves into the lower one's field.
    constexpr uint32_t kEvenBytes = 0x00FF00FF;
    // The shift divides by the number of samples in a block: 4 is 2 bits, 16 is 4 bits.
    constexpr int kShift = kFactor == 2 ? 2 : 4;
    for (int y = 0; y < samples.height / kFactor; ++y) {
        for (int x = 0; x < samples.width / kFactor; ++x) {
            uint32_t even = 0;
            uint32_t odd = 0;
            for (int row = 0; row < kFactor; ++row) {
                const Pixel32* block = samples.Row32(y * kFactor + row) + x * kFactor;
                for (int column = 0; column < kFactor; ++column) {
                    even += block[column].Word() & kEvenBytes;
                    odd += block[column].Word() >> 8 & kEvenBytes;
                }
            }
            // Working in place is possible because a result never lands on a sample still to be
            // read. With factor 2, pixel (3, 1) reads columns 6 and 7 of rows 2 and 3, and is
            // written to column 3 of row 1.
            samples.Row32(y)[x] = Pixel32::FromWord((even >> kShift & kEvenBytes) | (odd >> kShift & kEvenBytes) << 8);
        }
    }
}

/// Gives back the crispness that filtering and averaging take.
void Sharpen(const QK_image& source, const QK_image& destination) {
    // The weights add up to 20 - 4 × 2 = 12, the same as the divisor, so even areas keep their
    // level.
    static constexpr QK_filterKernel kKernel = {1, 12, {{0, -2, 0}, {-2, 20, -2}, {0, -2, 0}}};
    // This changes `source` itself, so the caller cannot count on its old pixels afterwards.
    QK_ImageOps::Defringe(&source);
    QK_ImageOps::FilterImage(&source, &destination, &kKernel, true, true);
}

}  // namespace

// The context and target are kept by reference and must outlive the renderer. The extent starts
// inside out, so the first corner sets all four sides; if no triangle comes, it stays so and
// Render returns at once.
PictureRenderer::PictureRenderer(const QK_Graphics& g, const QK_image& target, int margin, int factor)
    : fGraphics(g),
      fTarget(target),
      fMargin(margin),
      fFactor(factor),
      fExtent(kFarthestSample, kFarthestSample, -kFarthestSample, -kFarthestSample) {}

void PictureRenderer::Add(const PictureRect& tile, float step, const PictureRect::Warp& warp) {
    const auto corner = [&](QK_Vector2 place) -> std::optional<QK_polyVertex> {
        QK_Point sample;
        if (!fGraphics.WorldToScreen(warp(tile.PointAt(place)), &sample, float(-fMargin), float(-fMargin),
                                     float(fFactor)))
            return std::nullopt;
        QK_polyVertex vertex = TexturedVertex(tile.TexelAt(place));
        // Clamped while still whole numbers: up to 2^24 a float holds them exactly, so the
        // conversion back to int below gives the same sample.
        vertex.x = float(std::clamp(sample.x, -kFarthestSample, kFarthestSample));
        vertex.y = float(std::clamp(sample.y, -kFarthestSample, kFarthestSample));
        return vertex;
    };
    TriangleGrid{{step, step}, kPolyTexture}.Draw(corner, [&](const QK_poly& poly) {
        // Room for exactly three corners. The pointer holds only until the next triangle is added,
        // which may move the whole list.
        Corner* kept = fTriangles.emplace_back().data();
        for (const QK_polyVertex& vertex : poly) {
            const QK_Point at(int(vertex.x), int(vertex.y));
            *kept++ = {at, {vertex.u, vertex.v}};
            fExtent.Set(std::min(fExtent.left, at.x), std::min(fExtent.top, at.y), std::max(fExtent.right, at.x),
                        std::max(fExtent.bottom, at.y));
        }
    });
}

QK_Rect PictureRenderer::CoveredPixels() const {
    // The border is counted in samples, so it is 8 pixels at factor 1 but 2 at factor 4. At factor
    // 2, an extent from 20 to 41 widens to 12 to 49 and gives pixels 6 to 25, before the target's
    // bounds cut it.
    const auto pixel = [&](int sample) { return CeilToInt(double(sample) / fFactor); };
    return QK_Rect(pixel(fExtent.left - kBorder), pixel(fExtent.top - kBorder), pixel(fExtent.right + kBorder),
                   pixel(fExtent.bottom + kBorder))
        .Intersection(fTarget.Bounds());
}

void PictureRenderer::Rasterize(const QK_image* picture, int samplingMode, const QK_image& samples,
                                QK_Point origin) const {
    QK_Raster raster;
    raster.SetDest(&samples);
    raster.SetTexture(picture);
    // The picture's pixel k fills k to k + 1 of its width, with its middle at k + ½, as in the edit view.
    raster.SetTexelCentres(true);
    // A span fills the samples after its left end up to and with its right one: half a sample to the left, a picture
    // from sample 0 to n fills 0 to n - 1, as its rows do, where it would leave the first column half covered.
    const float halfHeight = float(samples.height) / 2;
    QK_poly poly;
    for (const auto& triangle : fTriangles) {
        poly.type = samplingMode == SM_BILINEAR ? kPolyTextureFiltered : kPolyTextureComposited;
        poly.count = 0;
        for (const Corner& corner : triangle) {
            QK_polyVertex& vertex = poly.vertices[poly.count++];
            vertex = TexturedVertex(corner.fTexel);
            PlaceOnPixel(vertex, corner.fSample - origin, samples);
            // The raster's coordinates count half heights on both axes, so half a sample is 0.5 /
            // halfHeight: 0.005 in an image 200 rows high.
            vertex.x -= kHalfSample / halfHeight;
        }
        raster.DrawPoly_f(&poly);
    }
}

bool PictureRenderer::CopyOnPixelGrid(const PictureRect& tile, const QK_image& picture) const {
    if (!picture.Is32Bit() || tile.fTexelFrom != QK_Vector2(0, 0) || tile.fTexelTo != QK_Vector2(1, 1) ||
        fGraphics.ViewPixelScaling() != 1)
        return false;
    // In the context's pixels, where the sides of the picture's texels lie on whole numbers.
    const QK_Vector2 half(float(fGraphics.Width()) / 2, float(fGraphics.Height()) / 2);
    const auto pixel = [&](QK_Vector2 place) -> std::optional<QK_Vector2> {
        QK_Vector2 screen;
        if (!fGraphics.WorldToScreen(tile.PointAt(place), screen))
            return std::nullopt;
        // Both axes are scaled by half the height, and y is turned to point down. In a 640 × 480
        // context without margin, (0, 0) lands on (320, 240) and (1, 1) on (560, 0).
        return QK_Vector2(screen.x * half.y + half.x - float(fMargin), half.y - screen.y * half.y - float(fMargin));
    };
    const std::optional<QK_Vector2> leftTop = pixel({0, 0});
    // Checked before rounding, so that neither the conversion to int nor adding the picture's size
    // can overflow.
    if (!leftTop || !leftTop->IsFinite() || std::abs(leftTop->x) > kFarthestSample ||
        std::abs(leftTop->y) > kFarthestSample)
        return false;
    const QK_Point corner(RoundToInt(leftTop->x), RoundToInt(leftTop->y));
    const QK_Vector2 size(float(picture.width), float(picture.height));
    // All four corners are compared with where an unscaled, upright picture would have them, which
    // rules out turning, mirroring, scaling and perspective.
    for (const QK_Vector2 place : {QK_Vector2(0, 0), {1, 0}, {0, 1}, {1, 1}}) {
        const std::optional<QK_Vector2> at = pixel(place);
        const QK_Vector2 expected(float(corner.x) + place.x * size.x, float(corner.y) + place.y * size.y);
        if (!at || std::abs(at->x - expected.x) > kOnGrid || std::abs(at->y - expected.y) > kOnGrid)
            return false;
    }

    // The last pixel is included in a rectangle: a picture 100 wide at 10 has its right side at
    // 110 but its last column at 109.
    const QK_Rect area = QK_Rect(corner.x, corner.y, corner.x + picture.width - 1, corner.y + picture.height - 1)
                             .Intersection(fTarget.Bounds());
    // Wholly outside the target still counts as done, so the caller doesn't go on to build
    // triangles.
    if (!area.IsNormal())
        return true;
    LayerImage::Touch(&fTarget, area);
    QK_Rect source = area;
    // Moves the area into the picture's own pixels: with the corner at x = -5, target column 0
    // shows picture column 5.
    source.OffsetBy(-corner.x, -corner.y);
    const QK_image shown = picture.View(source);
    QK_ImageOps::BlitAlpha(&shown, &fTarget, area.left, area.top, true);
    return true;
}

void PictureRenderer::Render(const QK_image* picture, int samplingMode, QK_BaseImage* buffer) const {
    const QK_Rect area = CoveredPixels();
    if (!area.IsNormal())
        return;
    LayerImage::Touch(&fTarget, area);
    const QK_image destination = fTarget.View(area);
    // `buffer` isn't touched on this path and may be null; with a larger factor it has to exist.
    if (fFactor == 1)
        return Rasterize(picture, samplingMode, destination, area.LeftTop());

    const int width = area.Width();
    const int height = area.Height();
    const bool fits =
        buffer->PixelBits() == 32 && buffer->Width() >= width * fFactor && buffer->Height() >= height * fFactor;
    // Each side only grows, so the buffer can be reused between pictures: one of 800 × 200 asked
    // for 300 × 600 becomes 800 × 600.
    if (!fits && buffer->Initialize(std::max(buffer->Width(), width * fFactor),
                                    std::max(buffer->Height(), height * fFactor), 32) != kResultOk)
        return;

    // The buffer may be larger than needed and still hold an earlier picture, so the exact part is
    // cut out and cleared.
    const QK_image samples = buffer->View({0, 0, width * fFactor - 1, height * fFactor - 1});
    QK_ImageOps::Clear(&samples, {});
    Rasterize(picture, samplingMode, samples, {area.left * fFactor, area.top * fFactor});
    (fFactor == 2 ? Reduce<2> : Reduce<4>)(samples);

    QK_image result = samples.View({0, 0, width - 1, height - 1});
    QK_ImageOps::PrepForBlackAlpha(&result);
    if (samplingMode != SM_NEAREST) {
        // At factor 2 or more, the block to the right of the averaged picture is free to use. With
        // a width of 100, columns 100 to 199 take the sharpened copy, so filtering needs no second
        // buffer and doesn't overwrite what it reads.
        const QK_image sharpened = samples.View({width, 0, 2 * width - 1, height - 1});
        Sharpen(result, sharpened);
        result = sharpened;
    }
    QK_ImageOps::BlitAlpha(&result, &destination, 0, 0, true);
}
