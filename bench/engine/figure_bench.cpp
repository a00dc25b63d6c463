#include <cstdlib>
#include <string>

#include "bench/ratio.h"
#include "engine/layer/mesh3d/mesh3d_layer.h"
#include "engine/vexo_globals.h"
#include "tests/figure/support/figure_fixtures.h"
#include "tests/support/temp_dir.h"

namespace {

/// A layer that shows a chain figure of the given size, read from its own file.
class ChainLayer {
public:
    ChainLayer(int parts, int side) {
        VexoGlobals::ZelkoAppDir = MakeFigureFolder(fFolder.Path()).c_str();
        fLayer.SetSourceMesh(fFolder.Write("chain.zl3", ChainFigureText(parts, side)).c_str(), false);
        if (fLayer.Mesh()->CountPoints() != parts * side * side)
            std::abort();  // A figure that was not read would measure nothing.
    }

    /// Poses the figure at each frame of the scene in turn.
    void PoseAll(bool previewOnly) {
        for (int frame = 1; frame <= 20; ++frame) {
            fLayer.SetCurFrame(frame);
            fLayer.UpdateZelkoScene(false, previewOnly);
        }
        fLayer.SetCurFrame(0);
        fLayer.UpdateZelkoScene(true, previewOnly);
    }

    TempDir fFolder;
    Mesh3DLayer fLayer;
};

// Posing costs what the vertices do: ten times the vertices take about ten times as long.
void PosingAFigureOf60PartsOver6(benchmark::State& state) {
    ChainLayer large(60, 20);
    ChainLayer small(6, 20);
    ReportRatio(
        state, [&] { large.PoseAll(false); }, [&] { small.PoseAll(false); });
}
BENCHMARK(PosingAFigureOf60PartsOver6)->Unit(benchmark::kMillisecond);

// While the user drags, only the boxes of the parts are posed.
void PosingThePreviewOverTheWholeFigure(benchmark::State& state) {
    ChainLayer figure(50, 20);
    ReportRatio(
        state, [&] { figure.PoseAll(true); }, [&] { figure.PoseAll(false); });
}
BENCHMARK(PosingThePreviewOverTheWholeFigure)->Unit(benchmark::kMillisecond);

}  // namespace
