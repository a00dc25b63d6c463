/*
 * Times two mesh jobs, each at two sizes ten times apart, and gives both sizes to ReportRatio, so
 * cost that grows linearly shows as about 10. The meshes to save and load are filled before the
 * timing, while the SVG text is built inside it.
 */
#include <string>

#include "bench/ratio.h"
#include "engine/mesh/cleanup_pause.h"
#include "engine/outline/text_obj.h"
#include "tests/engine/support/mesh_fixtures.h"

namespace {

/// Filled squares, every point of them animated.
void Fill(M_Mesh& mesh, int points) {
    const CleanupPause pause(mesh);
    // Four points a square, 300 squares a row: 200000 points make 50000 squares in 167 rows.
    for (int square = 0; square < points / 4; ++square)
        AddShapeOver(mesh, AddSquare(mesh, QK_Vector2(square % 300, square / 300))).SetName("Tile");
    for (const auto& point : mesh.Points())
        point->fAnimPos.SetValue(24, point->fPos * 2);
}

void SaveLoadAndEvaluate(M_Mesh& mesh) {
    TextStream stream;
    mesh.Save(&stream, nullptr);
    // Loading has to start from the first byte that Save wrote.
    stream.Rewind();
    M_Mesh loaded;
    loaded.Load(&stream, false, nullptr);
    for (const auto& point : loaded.Points()) {
        // Fill's key is at frame 24, so frame 10 falls before it.
        point->fAnimPos.SetCurFrame(10);
        point->fPos = point->fAnimPos.value;
    }
    for (const auto& curve : loaded.Curves())
        benchmark::DoNotOptimize(curve->CurveLength());
}

void MeshOf200000PointsOver20000(benchmark::State& state) {
    M_Mesh large;
    M_Mesh small;
    Fill(large, 200000);
    Fill(small, 20000);
    ReportRatio(
        state, [&] { SaveLoadAndEvaluate(large); }, [&] { SaveLoadAndEvaluate(small); });
}
BENCHMARK(MeshOf200000PointsOver20000)->Iterations(5);

void ImportPaths(int count) {
    std::string svg = "<svg>";
    // Only the start moves, as the curves are relative: path 5 begins at (5, 0).
    for (int path = 0; path < count; ++path)
        svg += "<path d='M" + std::to_string(path) + " 0c4-4 9 0 9 4s-3 7-6 4z'/>";
    TextStream stream(svg + "</svg>");
    M_Mesh mesh;
    TextObj(&mesh, 0, 1).ImportSVG(stream, 720, false, {}, false);
}

void SvgOf20000PathsOver2000(benchmark::State& state) {
    ReportRatio(
        state, [] { ImportPaths(20000); }, [] { ImportPaths(2000); });
}
BENCHMARK(SvgOf20000PathsOver2000)->Iterations(3);

}  // namespace
