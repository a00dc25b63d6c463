#include <cstring>

#include "bench/ratio.h"
#include "gfx/image/alpha_rows.h"
#include "gfx/image/qk_image_ops.h"
#include "gfx/image/vector_level.h"
#include "gfx/image/yuv420_image.h"
#include "tests/gfx/support/test_images.h"

namespace {

using Image = const QK_image*;

/// Two full-HD images of random pixels, which leave no shortcut to take.
struct Frames {
    QK_BaseImage source = RandomImage(1920, 1080, 1);
    QK_BaseImage target = RandomImage(1920, 1080, 2);
};

/// Against a memcpy of the same bytes. BlitAlpha should stay within 6.
void BlitOverMemcpy(benchmark::State& state, QK_ImageOps::BlendFunction blit) {
    const Frames frames;
    const QK_BaseImage copy = RandomImage(1920, 1080);
    ReportRatio(
        state, [&] { blit(frames.source, frames.target, 0, 0, true); },
        [&] { std::memcpy(copy.Bits(), frames.source.Bits(), copy.Height() * copy.RowBytes()); });
}

void BlitKeepingAlpha(Image source, Image target, int x, int y, bool) {
    QK_ImageOps::BlitAlpha(source, target, x, y, false);
}

void StretchByHalf(Image source, Image target, int x, int y, bool) {
    QK_ImageOps::StretchBlit(source, target, x, y, source->width * 3 / 2, source->height * 3 / 2, true);
}

BENCHMARK_CAPTURE(BlitOverMemcpy, BlitAlpha, QK_ImageOps::BlitAlpha);
BENCHMARK_CAPTURE(BlitOverMemcpy, BlitAlphaKeepingAlpha, BlitKeepingAlpha);
BENCHMARK_CAPTURE(BlitOverMemcpy, BlitMultiply, QK_ImageOps::BlitMultiply);
BENCHMARK_CAPTURE(BlitOverMemcpy, BlitOverlay, QK_ImageOps::BlitOverlay);
BENCHMARK_CAPTURE(BlitOverMemcpy, BlitHue, QK_ImageOps::BlitHue);
BENCHMARK_CAPTURE(BlitOverMemcpy, StretchBlit, StretchByHalf);

/// A radius of 32 against one of 8: at most 4 when the cost grows no faster than the radius.
void FourTimesTheRadius(benchmark::State& state, void (*filter)(Image source, Image target, int radius)) {
    const Frames frames;
    const auto run = [&](int radius) {
        QK_ImageOps::Blit(frames.source, frames.target);
        filter(frames.source, frames.target, radius);
    };
    ReportRatio(
        state, [&] { run(32); }, [&] { run(8); });
}

template <auto kBlur>
void InPlace(Image, Image target, int radius) {
    kBlur(target, radius);
}

BENCHMARK_CAPTURE(FourTimesTheRadius, AlphaMinFilter, QK_ImageOps::AlphaMinFilter);
BENCHMARK_CAPTURE(FourTimesTheRadius, AlphaMaxFilter, QK_ImageOps::AlphaMaxFilter);
BENCHMARK_CAPTURE(FourTimesTheRadius, MedianFilter, QK_ImageOps::MedianFilter);
BENCHMARK_CAPTURE(FourTimesTheRadius, Blur, InPlace<QK_ImageOps::Blur>);
BENCHMARK_CAPTURE(FourTimesTheRadius, BlurQuick, InPlace<QK_ImageOps::BlurQuick>);
BENCHMARK_CAPTURE(FourTimesTheRadius, BlurFloat, InPlace<QK_ImageOps::BlurFloat>);
BENCHMARK_CAPTURE(FourTimesTheRadius, AlphaBlurFloat, InPlace<QK_ImageOps::AlphaBlurFloat>);

/// A 720p frame, the size of a movie's, converted for its encoder at each width of vectors against the 128-bit one,
/// which every x86-64 processor has; and against a memcpy of the frame, the least that reading it costs.
void Yuv420OverSse2(benchmark::State& state) {
    const VectorLevel level = VectorLevel(state.range(0));
    const QK_BaseImage frame = RandomImage(1280, 720, 3);
    const QK_BaseImage copy = RandomImage(1280, 720);
    Yuv420Image image;
    image.Initialize(1280, 720);
    const auto convert = [&](VectorLevel at) {
        const ScopedVectorLevel scoped(at);
        ConvertToYuv420(*frame.Image(), image);
    };
    ReportRatioInRounds(
        state, [&] { return SecondsOf([&] { convert(level); }); },
        [&] { return SecondsOf([&] { convert(VectorLevel::kSse2); }); });
    double copySeconds = std::numeric_limits<double>::infinity();
    for (int round = 0; round < 5; ++round)
        copySeconds = std::min(copySeconds, SecondsOf([&] {
                                   std::memcpy(copy.Bits(), frame.Bits(), size_t(copy.Height()) * copy.RowBytes());
                               }));
    state.counters["over_memcpy"] = state.counters["subject_ms"] / (copySeconds * 1000);
}
BENCHMARK(Yuv420OverSse2)
    ->Arg(int(VectorLevel::kScalar))
    ->Arg(int(VectorLevel::kAvx2))
    ->Iterations(15)
    ->Unit(benchmark::kMillisecond);

/// A frame of a layer, as the story's come: mostly empty, with an opaque part and a translucent one.
QK_BaseImage LayerFrame() {
    QK_BaseImage layer = SolidImage(1920, 1080, {0, 0, 0, 0});
    QK_ImageOps::FillRect(layer, {200, 100, 1100, 700}, {40, 90, 200, 255});
    QK_ImageOps::FillRect(layer, {900, 500, 1500, 1000}, {100, 45, 100, 100});
    return layer;
}

/// BlitAlpha of a full-HD layer onto a frame, accumulating as layers are composited, and PrepForBlackAlpha of it, at
/// each width of vectors against one pixel at a time. Random pixels leave no shortcut to take; the layer has them.
void AlphaRowsOverScalar(benchmark::State& state, void (*operation)(const QK_BaseImage& source, const QK_image* target),
                         QK_BaseImage (*make)()) {
    const VectorLevel level = VectorLevel(state.range(0));
    const QK_BaseImage source = make();
    const QK_BaseImage target = RandomImage(1920, 1080, 2);
    const auto run = [&](VectorLevel at) {
        const ScopedVectorLevel scoped(at);
        operation(source, target);
    };
    ReportRatioInRounds(
        state, [&] { return SecondsOf([&] { run(level); }); },
        [&] { return SecondsOf([&] { run(VectorLevel::kScalar); }); });
}

void Composite(const QK_BaseImage& source, const QK_image* target) {
    QK_ImageOps::BlitAlpha(source, target, 0, 0, true);
}

/// In place: dividing again keeps every alpha, so every run does the same work.
void Divide(const QK_BaseImage& source, const QK_image*) {
    QK_ImageOps::PrepForBlackAlpha(source);
}

QK_BaseImage RandomFrame() {
    return RandomImage(1920, 1080, 1);
}

void ForEachLevel(benchmark::internal::Benchmark* benchmark) {
    benchmark->Arg(int(VectorLevel::kSse2))
        ->Arg(int(VectorLevel::kAvx2))
        ->Iterations(15)
        ->Unit(benchmark::kMillisecond);
}

/// A group's mask: adding a layer's alphas to the plane of coverage, and scaling a frame's alphas by it, each against
/// one pixel at a time. Neither does work that depends on the values it changes.
void MaskOverScalar(benchmark::State& state, bool add) {
    const VectorLevel level = VectorLevel(state.range(0));
    const QK_BaseImage layer = LayerFrame();
    const QK_BaseImage target = RandomImage(1920, 1080, 2);
    QK_BaseImage plane(1920, 1080, 8);
    for (int y = 0; y < plane.Height(); ++y) {
        for (int x = 0; x < plane.Width(); ++x)
            plane.RowPtr(y)[x] = layer.Row32(y)[x].a;
    }
    const auto run = [&](VectorLevel at) {
        const ScopedVectorLevel scoped(at);
        if (add)
            AddAlphasToPlane(*layer.Image(), *plane.Image());
        else
            QK_ImageOps::BlitAlphaScale(plane, target, 0, 0);
    };
    ReportRatioInRounds(
        state, [&] { return SecondsOf([&] { run(level); }); },
        [&] { return SecondsOf([&] { run(VectorLevel::kScalar); }); });
}

BENCHMARK_CAPTURE(AlphaRowsOverScalar, BlitAlphaRandom, Composite, RandomFrame)->Apply(ForEachLevel);
BENCHMARK_CAPTURE(AlphaRowsOverScalar, BlitAlphaLayer, Composite, LayerFrame)->Apply(ForEachLevel);
BENCHMARK_CAPTURE(AlphaRowsOverScalar, PrepForBlackAlphaRandom, Divide, RandomFrame)->Apply(ForEachLevel);
BENCHMARK_CAPTURE(AlphaRowsOverScalar, PrepForBlackAlphaLayer, Divide, LayerFrame)->Apply(ForEachLevel);
BENCHMARK_CAPTURE(MaskOverScalar, AddingAlphas, true)->Apply(ForEachLevel);
BENCHMARK_CAPTURE(MaskOverScalar, BlitAlphaScale, false)->Apply(ForEachLevel);

}  // namespace
