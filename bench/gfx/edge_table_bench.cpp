#include <random>
#include <vector>

#include "bench/ratio.h"
#include "gfx/draw/edge_table.h"

namespace {

/// A scribble of `edges` straight edges between random points of a square of 500 pixels, as a hostile drawing makes:
/// each row is crossed some thousands of times.
std::vector<std::pair<QK_Vector2, QK_Vector2>> Scribble(int edges) {
    std::mt19937 random(11);
    std::uniform_real_distribution<float> across(0, 500);
    std::vector<std::pair<QK_Vector2, QK_Vector2>> scribble;
    QK_Vector2 from(across(random), across(random));
    for (int i = 0; i < edges; ++i) {
        const QK_Vector2 to(across(random), across(random));
        scribble.emplace_back(from, to);
        from = to;
    }
    return scribble;
}

/// Gathering a scribble's crossings and walking its spans, four times the edges against the edges alone: "ratio" is
/// about 4 while the cost follows the crossings, and was about 20 while each crossing was moved into its place.
void ScribbleCrossingsCostByTheirNumber(benchmark::State& state) {
    const int edges = int(state.range(0));
    const auto fill = [](const std::vector<std::pair<QK_Vector2, QK_Vector2>>& scribble) {
        return ThreadSecondsOf([&] {
            EdgeTable table;
            const QK_Rect clip(0, 0, 499, 499);
            for (const auto& [from, to] : scribble)
                table.AddEdge(from, to, clip, true);
            long spans = 0;
            table.ForEachSpan(clip, EdgeTable::Extent::kReach, [&](int, int, int) { ++spans; });
            benchmark::DoNotOptimize(spans);
        });
    };
    const auto small = Scribble(edges);
    const auto large = Scribble(4 * edges);
    ReportRatioInRounds(
        state, [&] { return fill(large); }, [&] { return fill(small); });
}
BENCHMARK(ScribbleCrossingsCostByTheirNumber)->Arg(4000)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
