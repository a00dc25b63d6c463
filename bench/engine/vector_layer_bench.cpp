#include "bench/bare_agg.h"
#include "bench/ratio.h"
#include "engine/mesh/cleanup_pause.h"
#include "engine/render/vexo_render_mgr.h"
#include "tests/engine/support/vector_scene.h"

namespace {

constexpr rgb_color kFill = {200, 90, 40, 150};

/// Adds outlined discs at random places of the frame. Sizes are in pixels.
void Scatter(VectorScene& scene, MeshLayer& layer, int count, float radius, std::mt19937& random) {
    const CleanupPause pause(layer.fMesh);
    const float height = float(scene.fDoc.Height());
    std::uniform_real_distribution anywhere(-1.0f, 1.0f);
    for (int i = 0; i < count; ++i) {
        const QK_Vector2 center(anywhere(random) * scene.fDoc.AspectRatio(), anywhere(random));
        AddDisc(layer, center, 2 * radius / height, kFill, kOutlineWidth / height);
    }
}

/// One job, whose frames are rendered one at a time.
class Job {
public:
    explicit Job(VectorScene& scene) {
        scene.fOptions.fDoc = &scene.fDoc;
        scene.fOptions.fImage = &scene.fPicture;
        scene.fOptions.fStartFrame = 1;
        scene.fOptions.fEndFrame = 1'000'000;
        fManager.SetShareOfJob(&scene.fOptions, [this](QK_BaseImage&) { ++fFramesDone; });
    }

    void operator()() {
        for (const int before = fFramesDone; fFramesDone == before && fManager.Tick();) {
        }
    }

private:
    VexoRenderMgr fManager;
    int fFramesDone = 0;
};

/// A whole frame of 20 moving layers of 25 translucent outlined shapes should cost at most 2 times their bare paths.
void VectorFrameOverBareAgg(benchmark::State& state) {
    std::mt19937 random(1);
    VectorScene scene(1920, 1080);
    for (int i = 0; i < 20; ++i) {
        MeshLayer& layer = scene.AddLayer();
        Scatter(scene, layer, 25, 70, random);
        layer.fTranslation.SetValue(48, {0.1f, 0.05f, 0});
    }

    std::vector<Blob> paths;
    for (const auto& layer : scene.fDoc.Layers()) {
        for (const auto& curve : layer->VectorMesh()->Curves()) {
            for (int segment = 0; BezierCurve & pixels : paths.emplace_back()) {
                pixels = curve->ControlPoints(segment++, true);
                for (QK_Vector2& point : pixels)
                    point = {960 + 540 * point.x, 540 - 540 * point.y};
            }
        }
    }
    BareAgg bare(*scene.fPicture.Image());
    ReportRatio(state, Job(scene), [&] { std::ranges::for_each(paths, [&](const Blob& path) { bare.Draw(path); }); });
}
BENCHMARK(VectorFrameOverBareAgg)->Unit(benchmark::kMillisecond);

/// At most 12.
void LayerOf2000ShapesOver200(benchmark::State& state) {
    std::mt19937 random(1);
    VectorScene many(640, 360);
    VectorScene few(640, 360);
    Scatter(many, many.AddLayer(), 2000, 8, random);
    Scatter(few, few.AddLayer(), 200, 8, random);
    ReportRatio(state, Job(many), Job(few));
}
BENCHMARK(LayerOf2000ShapesOver200)->Unit(benchmark::kMillisecond);

/// At most 2, although the larger frame's clearing is counted in. The first frame pays for fresh memory, so it takes
/// several.
void ShadowedShapesIn4KOver720p(benchmark::State& state) {
    VectorScene large(3840, 2160);
    VectorScene small(1280, 720);
    for (VectorScene* scene : {&large, &small}) {
        std::mt19937 random(1);
        MeshLayer& layer = scene->AddLayer();
        Scatter(*scene, layer, 200, 20, random);
        const float pixel = 1 / float(scene->fDoc.Height());
        for (const auto& shape : layer.fMesh.Shapes())
            shape->fMyStyle.SetShadow(-0.8f, 6 * pixel, 3 * pixel, {0, 0, 0, 128});
    }
    ReportRatio(state, Job(large), Job(small));
}
BENCHMARK(ShadowedShapesIn4KOver720p)->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace
