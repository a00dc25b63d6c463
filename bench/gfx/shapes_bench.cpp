/*
 * Measures filled and outlined Bézier blobs as ratios: first the same blob on a 4K canvas against
 * a small one, then 500 blobs on a canvas against the bare AGG drawing. DrawBlob is the canvas
 * side of both, and the fixed seeds give the same shapes in every run.
 */
#include <random>
#include <vector>

#include "bench/bare_agg.h"
#include "bench/ratio.h"
#include "tests/gfx/support/canvas.h"

namespace {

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

/// A 50-pixel shape should cost the same, within 1.5 times, on a 4K target as on a small one.
void ShapeOn4KOverSmallTarget(benchmark::State& state) {
    std::mt19937 random(1);
    // A radius of 25 around (128, 128) keeps the shape near the middle of the 256-pixel canvas, so
    // both targets draw the same work and only their size differs.
    const Blob blob = MakeBlob({128, 128}, 25, random);
    Canvas large(3840, 2160);
    Canvas small(256, 256);
    const auto drawOn = [&](Canvas& canvas) {
        // Set up once, when drawOn is called, so only the returned closure's 50 drawings are
        // timed.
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
