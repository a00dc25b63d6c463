#include <agg_conv_curve.h>
#include <agg_conv_stroke.h>
#include <agg_path_storage.h>
#include <agg_pixfmt_rgba.h>
#include <agg_rasterizer_scanline_aa.h>
#include <agg_renderer_scanline.h>
#include <agg_scanline_p.h>

#include <random>
#include <vector>

#include "bench/ratio.h"
#include "tests/gfx/support/canvas.h"

namespace {

constexpr int kCorners = 8;
constexpr float kOutlineWidth = 3;
using Blob = std::array<BezierCurve, kCorners>;

/// A closed, smooth, uneven shape.
Blob MakeBlob(QK_Vector2 center, float radius, std::mt19937& random) {
    std::array<QK_Vector2, kCorners> corners;
    for (int i = 0; i < kCorners; ++i) {
        QK_Vector2 ray(radius * std::uniform_real_distribution(0.8f, 1.2f)(random), 0);
        ray.Rotate(kTwoPiF * StepParameter(i, kCorners));
        corners[i] = center + ray;
    }
    const auto corner = [&](int i) { return corners[PositiveModulo(i, kCorners)]; };
    const auto handle = [&](int i) { return (corner(i + 1) - corner(i - 1)) / 6; };
    Blob blob;
    for (int i = 0; i < kCorners; ++i)
        blob[i] = {corner(i), corner(i) + handle(i), corner(i + 1) - handle(i + 1), corner(i + 1)};
    return blob;
}

void DrawBlob(QK_Graphics& graphics, const Blob& blob) {
    graphics.SetColor(200, 90, 40, 150);
    graphics.BeginShape();
    for (const BezierCurve& curve : blob)
        graphics.AddBezier(curve.data());
    graphics.EndShape();
    graphics.SetColor(0, 0, 0);
    for (const BezierCurve& curve : blob)
        graphics.DrawBezierThick(curve.data(), kOutlineWidth, kOutlineWidth);
}

/// Draws blobs with nothing but AGG's own pipeline.
class BareAgg {
public:
    explicit BareAgg(const QK_image& image) : fBuffer(image.bits, image.width, image.height, image.rowBytes) {}

    void Draw(const Blob& blob) {
        fPath.remove_all();
        fPath.move_to(blob[0][0].x, blob[0][0].y);
        for (const BezierCurve& c : blob)
            fPath.curve4(c[1].x, c[1].y, c[2].x, c[2].y, c[3].x, c[3].y);
        fPath.close_polygon();
        fStroke.width(kOutlineWidth);
        fRasterizer.add_path(fCurves);
        agg::render_scanlines_aa_solid(fRasterizer, fScanline, fRenderer, agg::rgba8(200, 90, 40, 150));
        fRasterizer.add_path(fStroke);
        agg::render_scanlines_aa_solid(fRasterizer, fScanline, fRenderer, agg::rgba8(0, 0, 0));
    }

private:
    agg::rendering_buffer fBuffer;
    agg::pixfmt_argb32 fPixels{fBuffer};
    agg::renderer_base<agg::pixfmt_argb32> fRenderer{fPixels};
    agg::rasterizer_scanline_aa<> fRasterizer;
    agg::scanline_p8 fScanline;
    agg::path_storage fPath;
    agg::conv_curve<agg::path_storage> fCurves{fPath};
    agg::conv_stroke<decltype(fCurves)> fStroke{fCurves};
};

/// A 50-pixel shape should cost the same, within 1.5 times, on a 4K target as on a small one.
void ShapeOn4KOverSmallTarget(benchmark::State& state) {
    std::mt19937 random(1);
    const Blob blob = MakeBlob({128, 128}, 25, random);
    Canvas large(3840, 2160);
    Canvas small(256, 256);
    const auto drawOn = [&](Canvas& canvas) {
        canvas.EnableExternalRaster(state.range(0) != 0);
        canvas.SetSmoothing(true);
        return [&] {
            for (int i = 0; i < 50; ++i)
                DrawBlob(canvas, blob);
        };
    };
    ReportRatio(state, drawOn(large), drawOn(small));
}
BENCHMARK(ShapeOn4KOverSmallTarget)->ArgName("external")->Arg(0)->Arg(1);

/// 500 translucent outlined shapes of 140 pixels in a full HD frame.
void ShapesOverBareAgg(benchmark::State& state) {
    std::mt19937 random(1);
    std::vector<Blob> blobs;
    for (int i = 0; i < 500; ++i) {
        const QK_Vector2 center(static_cast<float>(random() % 1920), static_cast<float>(random() % 1080));
        blobs.push_back(MakeBlob(center, 70, random));
    }
    Canvas canvas(1920, 1080);
    canvas.EnableExternalRaster(true);
    canvas.SetBezierTolerance(2);
    BareAgg bare(*canvas.Image());
    ReportRatio(
        state, [&] { std::ranges::for_each(blobs, [&](const Blob& blob) { DrawBlob(canvas, blob); }); },
        [&] { std::ranges::for_each(blobs, [&](const Blob& blob) { bare.Draw(blob); }); });
}
BENCHMARK(ShapesOverBareAgg)->Unit(benchmark::kMillisecond);

}  // namespace
