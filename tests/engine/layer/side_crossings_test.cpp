#include "engine/layer/vector/solid/side_crossings.h"

#include <gtest/gtest.h>

#include <map>

namespace {

/// A 2 x 2 square, and a serpentine comb of long upright teeth packed 1e-5 apart in a thin band across it.
std::vector<std::vector<QK_Vector2>> SquareAndComb(int teeth) {
    std::vector<QK_Vector2> comb;
    for (int k = 0; k < teeth; ++k) {
        const float x = -0.5f + float(k) * 1e-5f;
        comb.push_back({x, k % 2 ? 0.9f : -0.9f});
        comb.push_back({x, k % 2 ? -0.9f : 0.9f});
    }
    return {{{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}, comb};
}

size_t CountSides(const std::vector<std::vector<QK_Vector2>>& contours) {
    size_t sides = 0;
    for (const auto& contour : contours)
        sides += contour.size();
    return sides;
}

}  // namespace

// Long sides packed close in a band much thinner than the shape all fell in one column of cells, and every pair there
// was compared: 330 million pairs for 4,000 teeth, about as many per side as there are teeth.
TEST(SideCrossings, SidesPackedInAThinBandAreComparedWithTheirNeighboursOnly) {
    uint64_t fewer = 0;
    for (const int teeth : {1000, 4000}) {
        const auto contours = SquareAndComb(teeth);
        uint64_t pairs = 0;
        EXPECT_TRUE(FindSideCrossings(contours, &pairs).empty());
        EXPECT_LT(pairs, 1500 * CountSides(contours)) << teeth << " teeth";
        EXPECT_GT(pairs, fewer);
        fewer = pairs;
    }
}

// Where a crowded cell is split, a crossing near the split is still found once, with the same place on both sides.
TEST(SideCrossings, EachCrossingInACrowdedBandIsFoundOnceForBothSides) {
    constexpr int kTeeth = 3000;
    auto contours = SquareAndComb(kTeeth);
    contours.push_back({{-0.6f, -0.1f}, {0.6f, -0.1f}, {0.6f, 0.3f}, {-0.6f, 0.3f}});
    uint64_t pairs = 0;
    const std::vector<SideCrossing> crossings = FindSideCrossings(contours, &pairs);
    // Each tooth crosses the bar's two long sides; the comb's closing side runs along the last tooth's ends.
    ASSERT_EQ(crossings.size(), 2u * 2 * kTeeth);
    EXPECT_LT(pairs, 1500 * CountSides(contours));
    std::map<uint32_t, std::vector<SideCrossing>> byCrossing;
    for (const SideCrossing& crossing : crossings)
        byCrossing[crossing.fCrossing].push_back(crossing);
    ASSERT_EQ(byCrossing.size(), 2u * kTeeth);
    EXPECT_EQ(byCrossing.rbegin()->first, 2u * kTeeth - 1);
    for (const auto& [index, pair] : byCrossing) {
        ASSERT_EQ(pair.size(), 2u) << index;
        EXPECT_NE(pair[0].fSide, pair[1].fSide);
        EXPECT_EQ(pair[0].fPosition.x, pair[1].fPosition.x);
        EXPECT_EQ(pair[0].fPosition.y, pair[1].fPosition.y);
        EXPECT_TRUE(std::abs(pair[0].fPosition.y + 0.1f) < 1e-6f || std::abs(pair[0].fPosition.y - 0.3f) < 1e-6f)
            << pair[0].fPosition.y;
    }
}
