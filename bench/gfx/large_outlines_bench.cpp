#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "bench/ratio.h"
#include "gfx/draw/coverage_rasterizer.h"
#include "tests/gfx/support/canvas.h"

namespace {

using Outline = std::vector<OutlineEdge>;

/// Closes the points into a contour of the outline.
void AddContour(Outline& outline, const std::vector<QK_Vector2>& points) {
    for (size_t i = 0; i < points.size(); ++i)
        outline.push_back({points[i], points[(i + 1) % points.size()]});
}

/// A band of `width` pixels along the path, out on one side and back on the other.
void AddBand(Outline& outline, const std::vector<QK_Vector2>& path, float width) {
    std::vector<QK_Vector2> sides(2 * path.size());
    for (size_t i = 0; i < path.size(); ++i) {
        const QK_Vector2 along = path[std::min(i + 1, path.size() - 1)] - path[i > 0 ? i - 1 : 0];
        const float length = std::max(std::hypot(along.x, along.y), 1e-3f);
        const QK_Vector2 across(-along.y / length * width / 2, along.x / length * width / 2);
        sides[i] = path[i] + across;
        sides[sides.size() - 1 - i] = path[i] - across;
    }
    AddContour(outline, sides);
}

/// A circle of `corners` edges.
void AddCircle(Outline& outline, QK_Vector2 center, float radius, int corners) {
    std::vector<QK_Vector2> points;
    for (int i = 0; i < corners; ++i) {
        const float angle = 2 * std::numbers::pi_v<float> * float(i) / float(corners);
        points.push_back(center + QK_Vector2(radius * std::cos(angle), radius * std::sin(angle)));
    }
    AddContour(outline, points);
}

/// `count` x `count` circles over the square of `size` pixels at `corner`.
void AddCircles(Outline& outline, QK_Vector2 corner, float size, int count, float radius, int corners) {
    for (int row = 0; row < count; ++row)
        for (int column = 0; column < count; ++column)
            AddCircle(outline,
                      corner + QK_Vector2(size * (float(column) + 0.5f) / float(count),
                                          size * (float(row) + 0.5f) / float(count)),
                      radius, corners);
}

/// Large outlines, each `size` pixels across at (50, 50): kinds 0 to 6 cross many of the cells within their bounds,
/// 7 to 10 few.
Outline MakeOutline(int kind, float size) {
    const QK_Vector2 corner(50, 50);
    const QK_Vector2 center = corner + QK_Vector2(size / 2, size / 2);
    const float pi = std::numbers::pi_v<float>;
    std::mt19937 random(7);
    const auto unit = [&random] { return std::uniform_real_distribution<float>(0, 1)(random); };
    Outline outline;
    std::vector<QK_Vector2> points;
    switch (kind) {
        case 0:  // A star of 2,000 points.
            for (int i = 0; i < 4000; ++i) {
                const float radius = size / 2 * (i % 2 ? 0.35f : 1.0f);
                const float angle = 2 * pi * float(i) / 4000;
                points.push_back(center + QK_Vector2(radius * std::cos(angle), radius * std::sin(angle)));
            }
            AddContour(outline, points);
            break;
        case 1:  // A spiral band of 20 turns.
            for (int i = 0; i <= 6000; ++i) {
                const float t = float(i) / 6000;
                const float radius = size / 2 * t;
                points.push_back(center + QK_Vector2(radius * std::cos(40 * pi * t), radius * std::sin(40 * pi * t)));
            }
            AddBand(outline, points, size / 90);
            break;
        case 2:  // Hatching: 150 lines of 1.5 pixels each way.
            for (int i = 0; i < 150; ++i) {
                const float at = size * (float(i) + 0.5f) / 150;
                AddContour(outline, {corner + QK_Vector2(at, 0), corner + QK_Vector2(at + 1.5f, 0),
                                     corner + QK_Vector2(at + 1.5f, size), corner + QK_Vector2(at, size)});
                AddContour(outline, {corner + QK_Vector2(0, at), corner + QK_Vector2(size, at),
                                     corner + QK_Vector2(size, at + 1.5f), corner + QK_Vector2(0, at + 1.5f)});
            }
            break;
        case 3:  // A freehand scribble, a stroke of 4 pixels along 3,000 random steps.
        {
            QK_Vector2 at = center;
            QK_Vector2 heading(1, 0);
            for (int i = 0; i < 3000; ++i) {
                const float turn = (unit() - 0.5f) * 1.2f;
                heading = QK_Vector2(heading.x * std::cos(turn) - heading.y * std::sin(turn),
                                     heading.x * std::sin(turn) + heading.y * std::cos(turn));
                at = at + QK_Vector2(heading.x * size / 60, heading.y * size / 60);
                at.x = std::clamp(at.x, corner.x, corner.x + size);
                at.y = std::clamp(at.y, corner.y, corner.y + size);
                points.push_back(at);
            }
            AddBand(outline, points, 4);
            break;
        }
        case 4:  // A square fill with 40 x 40 small round holes.
            AddContour(outline, {corner, corner + QK_Vector2(size, 0), corner + QK_Vector2(size, size),
                                 corner + QK_Vector2(0, size)});
            AddCircles(outline, corner, size, 40, size / 120, 12);
            break;
        case 5:  // Eight long wavy strokes of 6 pixels, each across the whole size.
            for (int wave = 0; wave < 8; ++wave) {
                std::vector<QK_Vector2> path;
                for (int i = 0; i <= 1500; ++i) {
                    const float t = float(i) / 1500;
                    path.push_back(
                        corner +
                        QK_Vector2(size * t, size / 2 + size * 0.45f * std::sin(2 * pi * (12 * t + float(wave) / 8))));
                }
                AddBand(outline, path, 6);
            }
            break;
        case 7:  // A plain square.
            AddContour(outline, {corner, corner + QK_Vector2(size, 0), corner + QK_Vector2(size, size),
                                 corner + QK_Vector2(0, size)});
            break;
        case 8:  // A circle of 512 edges.
            AddCircle(outline, center, size / 2, 512);
            break;
        case 9:  // A tall strip, as a panel's, with 1,024 edges along its sides.
            for (int i = 0; i < 512; ++i)
                points.push_back(corner + QK_Vector2(size * 0.4f + 3 * std::sin(float(i)), size * float(i) / 511));
            for (int i = 511; i >= 0; --i)
                points.push_back(corner + QK_Vector2(3 * std::sin(float(i)), size * float(i) / 511));
            AddContour(outline, points);
            break;
        case 10:  // 8 x 8 rings of 64 edges.
            AddCircles(outline, corner, size, 8, size / 20, 64);
            break;
        default:  // Letters set large: 12 rows of 16 closed rings with a bar, as an "e" or an "a" would have.
            for (int row = 0; row < 12; ++row)
                for (int column = 0; column < 16; ++column) {
                    const QK_Vector2 middle =
                        corner + QK_Vector2(size * (float(column) + 0.5f) / 16, size * (float(row) + 0.5f) / 12);
                    const float radius = size / 40;
                    std::vector<QK_Vector2> outer, inner;
                    for (int i = 0; i < 48; ++i) {
                        const float angle = 2 * pi * float(i) / 48;
                        outer.push_back(middle + QK_Vector2(radius * std::cos(angle), radius * 1.3f * std::sin(angle)));
                        inner.push_back(middle +
                                        QK_Vector2(radius * 0.7f * std::cos(angle), radius * 0.95f * std::sin(angle)));
                    }
                    AddContour(outline, outer);
                    AddContour(outline, inner);
                    AddContour(outline, {middle + QK_Vector2(-radius, -1), middle + QK_Vector2(radius, -1),
                                         middle + QK_Vector2(radius, 1), middle + QK_Vector2(-radius, 1)});
                }
            break;
    }
    return outline;
}

/// A large outline that crosses many of its cells, filled with the rasterizer's own choice of cells over AGG's sparse
/// cells: state.range(0) is the kind, range(1) its size in pixels, range(2) the target's height (1080 or 2160).
void LargeOutlineOverSparseCells(benchmark::State& state) {
    const Outline outline = MakeOutline(int(state.range(0)), float(state.range(1)));
    const int height = int(state.range(2));
    Canvas canvas(height * 16 / 9, height);
    CoverageRasterizer best(CoverageRasterizer::Cells::kBest);
    CoverageRasterizer sparse(CoverageRasterizer::Cells::kSparse);
    const auto fill = [&](CoverageRasterizer& rasterizer) {
        return ThreadSecondsOf([&] {
            for (int i = 0; i < 4; ++i)
                rasterizer.Fill(outline, *canvas.Image(), {200, 90, 40, 150});
        });
    };
    ReportRatioInRounds(
        state, [&] { return fill(best); }, [&] { return fill(sparse); });
    state.counters["edges"] = double(outline.size());
    double crossed = 0;
    for (const OutlineEdge& e : outline)
        crossed += std::max(std::abs(e.to.x - e.from.x), std::abs(e.to.y - e.from.y)) + 1;
    state.counters["crossed_per_cell"] = crossed / (double(state.range(1)) * double(state.range(1)));
}
BENCHMARK(LargeOutlineOverSparseCells)
    ->ArgNames({"kind", "size", "height"})
    ->ArgsProduct({{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {400, 600, 700}, {1080}})
    ->ArgsProduct({{0, 3, 5}, {600}, {2160}})
    ->Iterations(15)
    ->Unit(benchmark::kMillisecond);

}  // namespace
