#include "bench/ratio.h"
#include "engine/layer/switch/switch_layer.h"
#include "engine/layer/text/text_layer.h"
#include "tests/engine/support/layer_scene.h"

namespace {

/// Moving layers: in groups of ten or, in a switch, side by side.
void AddAnimatedLayers(GroupLayer& top, int count) {
    GroupLayer* parent = &top;
    for (int i = 0; i < count; ++i) {
        if (top.LayerType() == LT_GROUP && i % 10 == 0)
            parent = &AddChild<GroupLayer>(top);
        AddSquareLayer(*parent, {}, 0.1f).fTranslation.SetValue(100, {1, 1, 0});
    }
}

void Play(std::span<VectorScene> scenes) {
    for (int frame = 1; frame <= 20; ++frame) {
        for (VectorScene& scene : scenes)
            scene.fDoc.SetCurFrame(frame);
    }
}

/// Setting the frame of 2,000 layers should take at most 12 times what 200 do.
template <class Top>
void ManyLayersOverFewer(benchmark::State& state) {
    VectorScene many;
    VectorScene fewer;
    AddAnimatedLayers(many.AddLayer<Top>(), 2000);
    AddAnimatedLayers(fewer.AddLayer<Top>(), 200);
    ReportRatio(
        state,
        [&] {
            Play({&many, 1});
        },
        [&] {
            Play({&fewer, 1});
        });
}
BENCHMARK(ManyLayersOverFewer<GroupLayer>)->Iterations(20);
BENCHMARK(ManyLayersOverFewer<SwitchLayer>)->Iterations(20);

/// The same with the processor's cache taken out of it: 2,000 layers in one document, over 200 in each of ten.
void OneLargeDocumentOverTenSmall(benchmark::State& state) {
    VectorScene large;
    std::vector<VectorScene> small(10);
    AddAnimatedLayers(large.AddLayer<GroupLayer>(), 2000);
    for (VectorScene& scene : small)
        AddAnimatedLayers(scene.AddLayer<GroupLayer>(), 200);
    ReportRatio(
        state,
        [&] {
            Play({&large, 1});
        },
        [&] { Play(small); });
}
BENCHMARK(OneLargeDocumentOverTenSmall)->Iterations(10);

/// Six square pictures, each of a backdrop and four layers of 20 outlined discs.
void AddSixPictures(VectorScene& scene, bool inPanels) {
    GroupLayer& page = AddChild<GroupLayer>(scene.AddLayer<SwitchLayer>());
    for (int picture = 0; picture < 6; ++picture) {
        const QK_Vector2 center(1.1f * float(picture % 3 - 1), picture < 3 ? 0.5f : -0.5f);
        GroupLayer& group = inPanels ? AddSquarePanel(page, center, 0.95f) : AddChild<GroupLayer>(page);
        AddSquareLayer(group, center, 1, kSceneGreen);
        for (int layer = 0; layer < 4; ++layer) {
            MeshLayer& art = AddChild<MeshLayer>(group);
            for (int disc = 0; disc < 20; ++disc) {
                const QK_Vector2 offset(std::sin(float(disc * 7 + layer)), std::cos(float(disc * 3 + layer)));
                AddDisc(art, center + offset * 0.4f, 0.13f, {200, uint8_t(disc * 12), 90, 200});
            }
        }
    }
}

/// Six panels should cost at most twice what their content costs without them.
void PanelsOverBareContent(benchmark::State& state) {
    VectorScene panels(1920, 1080);
    VectorScene bare(1920, 1080);
    AddSixPictures(panels, true);
    AddSixPictures(bare, false);
    ReportRatio(
        state, [&] { panels.Render(); }, [&] { bare.Render(); });
}
BENCHMARK(PanelsOverBareContent)->Iterations(10);

/// A text layer of `lines` lines, drawn afresh: the outlines built, their edges chained into one shape, drawn.
void RenderTextOfLines(VectorScene& scene, int lines) {
    TextLayer& layer = scene.AddLayer<TextLayer>();
    InsertTextParams params = layer.TextParams();
    params.fFontName = "DejaVu Sans Bold";
    params.fText.Free();
    for (int line = 0; line < lines; ++line)
        params.fText += "Pack my box\n";
    layer.SetTextParams(&params);
    scene.Render();
    scene.fDoc.RemoveLayer(&layer);
}

/// Four times the lines should take at most six times as long: the loops of the lines, which begin at the same x,
/// are each chained without a search of all the others. (A search of every later curve took 25 seconds to draw 5,000
/// lines.)
void TextOfManyLinesOverFewer(benchmark::State& state) {
    VectorScene scene(400, 200);
    ReportRatio(
        state, [&] { RenderTextOfLines(scene, 2000); }, [&] { RenderTextOfLines(scene, 500); });
}
BENCHMARK(TextOfManyLinesOverFewer)->Iterations(3);

}  // namespace
