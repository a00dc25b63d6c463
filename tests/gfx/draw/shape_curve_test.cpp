#include "gfx/draw/shape_curve.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

namespace {

/// Each curve from a later place that meets the end before it, found by looking at every curve after it.
void ChainOneByOne(std::vector<ShapeCurve>& curves) {
    for (size_t i = 1; i < curves.size(); ++i) {
        const QK_Vector2 end = curves[i - 1].points[3];
        const auto next = std::find_if(curves.begin() + std::ptrdiff_t(i), curves.end(), [&](const ShapeCurve& curve) {
            return CurveEndsMeet(curve.points[0], end) || CurveEndsMeet(curve.points[3], end);
        });
        if (next == curves.end())
            continue;
        if (!CurveEndsMeet(next->points[0], end))
            next->points = Reversed(next->points);
        std::iter_swap(curves.begin() + std::ptrdiff_t(i), next);
    }
}

ShapeCurve Line(QK_Vector2 from, QK_Vector2 to, int tag) {
    return {{from, from, to, to}, {}, tag};
}

/// The outlines of `count` squares one above the other at the same x, as the lines of a text in one shape lie, each
/// curve turned round or not and all of them shuffled; then curves that meet nothing, or that are not finite.
std::vector<ShapeCurve> StackedSquares(int count) {
    std::vector<ShapeCurve> curves;
    std::mt19937 random(11);
    for (int square = 0; square < count; ++square) {
        const float y = 2.0f * float(square);
        const QK_Vector2 corners[] = {{0, y}, {1, y}, {1, y + 1}, {0, y + 1}};
        for (int side = 0; side < 4; ++side) {
            ShapeCurve curve = Line(corners[side], corners[(side + 1) % 4], int(curves.size()));
            if (random() % 2)
                curve.points = Reversed(curve.points);
            curves.push_back(curve);
        }
    }
    curves.push_back(Line({50, 50}, {60, 60}, int(curves.size())));
    curves.push_back(Line({NAN, 0}, {1, 0}, int(curves.size())));
    curves.push_back(Line({1, 0}, {INFINITY, 0}, int(curves.size())));
    curves.push_back(Line({0, 0.0005f}, {3e38f, -3e38f}, int(curves.size())));
    std::shuffle(curves.begin(), curves.end(), random);
    return curves;
}

// Curves are put in order by their ends: a search of every later curve at each break took 25 seconds for a text of
// 5,000 lines, whose loops begin at the same x. The ends are now looked up where they lie, with the same result.
TEST(ShapeCurves, AreChainedAsASearchOfEveryLaterCurveChainsThem) {
    for (const int squares : {3, 300}) {
        std::vector<ShapeCurve> chained = StackedSquares(squares);
        std::vector<ShapeCurve> expected = chained;
        ChainCurves(chained);
        ChainOneByOne(expected);
        ASSERT_EQ(chained.size(), expected.size());
        int joins = 0;
        for (size_t i = 0; i < chained.size(); ++i) {
            EXPECT_EQ(chained[i].tag, expected[i].tag) << squares << " squares, place " << i;
            EXPECT_EQ(std::memcmp(&chained[i].points, &expected[i].points, sizeof(BezierCurve)), 0) << i;
            joins += i > 0 && CurveEndsMeet(chained[i - 1].points[3], chained[i].points[0]);
        }
        EXPECT_GE(joins, 3 * squares) << squares;
    }
}

}  // namespace
