#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "base/math/numeric.h"
#include "gfx/gl/tessellator.h"

namespace {

using Contour = OutlineContours::Contour;

constexpr size_t kPointsPerCell = 200;

double AreaOf(const std::vector<Tessellator::Triangle>& triangles) {
    double area = 0;
    for (const auto& [a, b, c] : triangles)
        area += std::abs((double(b.x) - a.x) * (double(c.y) - a.y) - (double(b.y) - a.y) * (double(c.x) - a.x)) / 2;
    return area;
}

/// A ring of 1,000 bow ties, each of whose two long sides cross once.
Contour RingOfBowTies() {
    Contour ring;
    constexpr int kTies = 1000;
    for (int tie = 0; tie < kTies; ++tie) {
        const float angle = kTwoPiF * float(tie) / kTies;
        const float next = kTwoPiF * (float(tie) + 0.8f) / kTies;
        for (const auto& [turn, radius] : {std::pair{angle, 0.5f}, {next, 0.4f}, {angle, 0.4f}, {next, 0.5f}})
            ring.push_back({radius * std::cos(turn), radius * std::sin(turn)});
    }
    return ring;
}

}  // namespace

// The cutter walks the whole boundary of a region each time that it splits or joins one, which for an outline that
// crosses itself often costs the product of points and crossings; cut in cells, the same area comes in pieces that
// each lie within a cell, much smaller than the outline.
TEST(Tessellator, AnOutlineThatCrossesItselfIsCutInCellsOfTheSameArea) {
    const std::vector<Contour> ring{RingOfBowTies()};
    const std::vector<Tessellator::Triangle> whole = Tessellator().Triangulate(ring);
    const std::vector<Tessellator::Triangle> cells = Tessellator().TriangulateInCells(ring, kPointsPerCell);
    EXPECT_NEAR(AreaOf(cells), AreaOf(whole), AreaOf(whole) * 1e-5);
    EXPECT_GT(AreaOf(whole), 0.2);
    const auto extent = [](const Tessellator::Triangle& triangle) {
        const auto [left, right] = std::ranges::minmax({triangle[0].x, triangle[1].x, triangle[2].x});
        const auto [bottom, top] = std::ranges::minmax({triangle[0].y, triangle[1].y, triangle[2].y});
        return std::max(right - left, top - bottom);
    };
    EXPECT_GT(extent(std::ranges::max(whole, {}, extent)), 0.5f) << "the whole is cut in triangles across the ring";
    EXPECT_LT(extent(std::ranges::max(cells, {}, extent)), 0.5f);

    // A contour that runs the other way, and a hole in the middle, make no difference to the area.
    std::vector<Contour> holed{Contour(ring[0].rbegin(), ring[0].rend()), {{-0.1f, -0.1f}, {0.1f, -0.1f}, {0, 0.1f}}};
    EXPECT_NEAR(AreaOf(Tessellator().TriangulateInCells(holed, kPointsPerCell)), AreaOf(whole) - 0.02,
                AreaOf(whole) * 1e-5);

    // Nor do coordinates so small that the squares of their differences vanish in single precision.
    std::vector<Contour> tiny = ring;
    for (QK_Vector2& point : tiny[0])
        point = point * 1e-30f;
    EXPECT_NEAR(AreaOf(Tessellator().TriangulateInCells(tiny, kPointsPerCell)) * 1e60, AreaOf(whole),
                AreaOf(whole) * 1e-5);
}

TEST(Tessellator, AnOutlineThatDoesNotCrossItselfIsCutWholeAsBefore) {
    // At 10,000 points, the sides near the ends of the long axis crowd into a few cells of the test for crossings, and
    // its comparisons ran out there.
    for (const int points : {4000, 10000}) {
        Contour round;
        for (int point = 0; point < points; ++point) {
            const float angle = kTwoPiF * float(point) / float(points);
            round.push_back({0.5f * std::cos(angle), (point % 2 ? 0.45f : 0.5f) * std::sin(angle)});
        }
        const std::vector<Contour> outline{round};
        const auto whole = Tessellator().Triangulate(outline);
        const auto cut = Tessellator().TriangulateInCells(outline, kPointsPerCell);
        EXPECT_TRUE(cut == whole) << points << " points: " << cut.size() << " triangles against " << whole.size();
    }
    // As is one too small for cells.
    const std::vector<Contour> ring{RingOfBowTies()};
    EXPECT_EQ(Tessellator().TriangulateInCells(ring, ring[0].size()), Tessellator().Triangulate(ring));

    // Nor a starburst, whose spokes each reach across a quarter of the outline: sorted into cells, they took memory
    // as the square of the points (1.4 GB at 60,000), and cut in cells, each centre cell had a piece of every one.
    Contour burst;
    for (int point = 0; point < 10000; ++point) {
        const float angle = kTwoPiF * float(point) / 10000;
        const float radius = point % 2 ? 0.01f : 1.0f;
        burst.push_back({radius * std::cos(angle), radius * std::sin(angle)});
    }
    const std::vector<Contour> spokes{burst};
    const auto spokesWhole = Tessellator().Triangulate(spokes);
    const auto spokesCut = Tessellator().TriangulateInCells(spokes, kPointsPerCell);
    EXPECT_TRUE(spokesCut == spokesWhole) << spokesCut.size() << " triangles against " << spokesWhole.size();
}

namespace {

/// The length of the triangles' sides that no other triangle shares: the outline, cut where the cutter split it, and
/// any crack or side that ends inside another.
double OpenLength(const std::vector<Tessellator::Triangle>& triangles) {
    std::map<std::pair<std::pair<float, float>, std::pair<float, float>>, int> sides;
    for (const Tessellator::Triangle& triangle : triangles) {
        for (int corner = 0; corner < 3; ++corner) {
            std::pair<float, float> from{triangle[corner].x, triangle[corner].y};
            std::pair<float, float> to{triangle[(corner + 1) % 3].x, triangle[(corner + 1) % 3].y};
            ++sides[std::minmax(from, to)];
        }
    }
    double length = 0;
    for (const auto& [side, count] : sides) {
        if (count == 1)
            length += std::hypot(double(side.second.first) - side.first.first,
                                 double(side.second.second) - side.first.second);
    }
    return length;
}

}  // namespace

// Bow ties along a thin arm that winds out from one corner of its box: the sides crowd a few cells of a grid over the
// box, where the test for crossings ran out of comparisons and cut the whole, and cells sized as if the points were
// spread over the box held many thousands of points. Cut in cells that follow the points, no triangle reaches across
// more than a small part of the arm, and the cells meet without cracks.
TEST(Tessellator, AnOutlineThatCrossesItselfInAPartOfItsBoxIsCutInCellsThatFollowIt) {
    Contour arm;
    constexpr int kTies = 2500;
    for (int tie = 0; tie < kTies; ++tie) {
        for (const auto& [share, radius] : {std::pair{0.f, 0.5f}, {0.8f, 0.4f}, {0.f, 0.4f}, {0.8f, 0.5f}}) {
            const float turn = kTwoPiF / 4 * (float(tie) + share) / kTies;
            const float from = radius * 0.1f + 0.1f + 0.8f * turn / kTwoPiF;
            arm.push_back({from * std::cos(turn) - 0.6f, from * std::sin(turn)});
        }
    }
    // The ring of bow ties fills its box, whose sides reach across a tenth of it. A speck far away stretches the box
    // of the arm's outline a hundredfold, and its own triangle is left out of the reach.
    const Contour speck{{10, 10}, {10.01f, 10}, {10, 10.01f}};
    for (const auto& [outline, reach] : {std::pair{std::vector<Contour>{arm}, 0.05f},
                                         {{Contour(arm.rbegin(), arm.rend())}, 0.05f},
                                         {{arm, speck}, 0.05f},
                                         {{RingOfBowTies()}, 0.11f}}) {
        const auto whole = Tessellator().Triangulate(outline);
        const auto cells = Tessellator().TriangulateInCells(outline, kPointsPerCell);
        EXPECT_NEAR(AreaOf(cells), AreaOf(whole), AreaOf(whole) * 1e-5);
        EXPECT_NEAR(OpenLength(cells), OpenLength(whole), OpenLength(whole) * 1e-6);
        float widest = 0;
        for (const auto& [a, b, c] : cells) {
            if (a.x > 5)
                continue;
            for (const QK_Vector2 side : {b - a, c - b, a - c})
                widest = std::max({widest, std::abs(side.x), std::abs(side.y)});
        }
        EXPECT_LT(widest, reach) << outline[0].size() << " points";
    }
}

namespace {

/// The sides of the cells' pieces that lie along a line across the box over a stretch of another such side, which the
/// cutter splits at every end of the other.
size_t SidesLyingOverAnother(const std::vector<std::vector<Contour>>& cells) {
    size_t over = 0;
    for (const std::vector<Contour>& cell : cells) {
        std::map<std::pair<bool, float>, std::vector<std::pair<float, float>>> lines;  // Across x or y, and where.
        for (const Contour& piece : cell) {
            for (size_t index = 0; index < piece.size(); ++index) {
                const QK_Vector2 from = piece[index], to = piece[(index + 1) % piece.size()];
                if (from.y == to.y && from.x != to.x)
                    lines[{false, from.y}].push_back(std::minmax(from.x, to.x));
                else if (from.x == to.x && from.y != to.y)
                    lines[{true, from.x}].push_back(std::minmax(from.y, to.y));
            }
        }
        for (auto& [line, stretches] : lines) {
            std::ranges::sort(stretches);
            float reach = -INFINITY;
            for (const auto& [start, end] : stretches) {
                over += start < reach;
                reach = std::max(reach, end);
            }
        }
    }
    return over;
}

}  // namespace

// A coarse spiral whose long sides each cross the next turns, and each cross several cells: where it left a cell and
// came back, the pieces' stretches along the cell's borders lay over one another as deep as the spiral crosses the
// border, and the cutter split each at the ends of all the others. Cut so, 6,000 points took five times as long in
// cells as whole.
TEST(Tessellator, ThePiecesOfACellDoNotLieOverOneAnotherAlongItsBorders) {
    Contour spiral;
    for (int point = 0; point < 2000; ++point) {
        const float radius = 0.1f + 0.9f * float(point) / 2000, turn = 0.7f * float(point);
        spiral.push_back({radius * std::cos(turn), radius * std::sin(turn)});
    }
    for (const std::vector<Contour>& outline :
         {std::vector<Contour>{spiral}, {RingOfBowTies()}, {RingOfBowTies(), spiral}}) {
        const std::vector<std::vector<Contour>> cells = Tessellator::Cells(outline, kPointsPerCell);
        ASSERT_GT(cells.size(), 4U);
        EXPECT_EQ(SidesLyingOverAnother(cells), 0U);
        const auto whole = Tessellator().Triangulate(outline);
        const auto cut = Tessellator().TriangulateInCells(outline, kPointsPerCell);
        EXPECT_NEAR(AreaOf(cut), AreaOf(whole), AreaOf(whole) * 1e-5);
        EXPECT_NEAR(OpenLength(cut), OpenLength(whole), OpenLength(whole) * 1e-6);
    }
}

// A ladder of bow ties 800 times as long as it is high: its steep sides run across every row of a square grid of
// cells, and as many rows as columns cut each side 20 times (20,000 ties: the cells' pieces held 1.7 million points,
// an extruded model 2.6 million faces). Borders across its length alone leave each cell its share.
TEST(Tessellator, ALongFlatOutlineIsCutInCellsAcrossItsLength) {
    constexpr int kTies = 20000;
    Contour ladder;
    for (int i = 0; i <= kTies; ++i)
        ladder.push_back({float(i) / 2000, 0.02f * float(i % 2) + 0.004f * std::sin(0.37f * float(i))});
    for (int i = kTies; i >= 0; --i)
        ladder.push_back({float(i) / 2000, 0.02f * float(1 - i % 2) + 0.004f * std::cos(0.23f * float(i))});
    const std::vector<std::vector<Contour>> cells = Tessellator::Cells({ladder}, 1000);
    ASSERT_GT(cells.size(), 20U);
    size_t points = 0;
    for (const std::vector<Contour>& cell : cells) {
        for (const Contour& piece : cell)
            points += piece.size();
    }
    EXPECT_LT(points, 2 * ladder.size());
}
