/*
 * Checks that InlineVector keeps up to two pairs inside itself, moves to larger storage beyond
 * that, and holds the right values in either state. The first test follows one list as it grows
 * and is cleared; the second repeats copying, moving, assigning and erasing for sizes on both
 * sides of the limit, against a std::vector that gets the same changes.
 */
#include <gmock/gmock.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "base/util/inline_vector.h"

namespace {

struct Pair {
    int first = 0;
    int second = 0;
    bool operator==(const Pair&) const = default;
};

using Pairs = InlineVector<Pair, 2>;

// Copies into a std::vector, which can be compared with the expected one and used with
// ElementsAre.
std::vector<Pair> Values(const Pairs& list) {
    return {list.begin(), list.end()};
}

TEST(InlineVector, HoldsItsFirstValuesInItselfAndGrowsPastThemInOrder) {
    Pairs list;
    EXPECT_TRUE(list.empty());
    list.push_back({1, 10});
    list.push_back({2, 20});
    EXPECT_EQ(list.capacity(), 2u);
    // The data must lie between the list's own first byte and the end of the object, which shows
    // that nothing was allocated for it.
    EXPECT_GE(list.data(), reinterpret_cast<const Pair*>(&list));
    EXPECT_LT(list.data(), reinterpret_cast<const Pair*>(&list + 1));

    // The value pushed may be one of the list's own, in the storage that growing leaves.
    for (int i = 0; i < 5; ++i)
        list.push_back(list.front());
    EXPECT_EQ(list.size(), 7u);
    EXPECT_GE(list.capacity(), 7u);
    EXPECT_EQ(list[1], (Pair{2, 20}));
    EXPECT_TRUE(std::all_of(list.begin() + 2, list.end(), [](auto value) { return value == Pair{1, 10}; }));

    list.clear();
    EXPECT_TRUE(list.empty());
    // Clearing drops the values but keeps the storage that growing obtained.
    EXPECT_GE(list.capacity(), 7u);
    list.push_back({3, 30});
    EXPECT_THAT(Values(list), testing::ElementsAre(Pair{3, 30}));
}

TEST(InlineVector, ErasesAndIsCopiedMovedAndAssignedInlineOrOnTheHeap) {
    // 0 to 2 values fit in the list itself, 3 and 9 do not.
    for (const std::size_t count : {0u, 1u, 2u, 3u, 9u}) {
        SCOPED_TRACE(count);
        Pairs list;
        std::vector<Pair> expected;
        for (int i = 0; i < static_cast<int>(count); ++i) {
            list.push_back({i, -i});
            expected.push_back({i, -i});
        }
        const Pairs copy = list;
        EXPECT_EQ(Values(copy), expected);
        EXPECT_TRUE(copy == list);

        Pairs moved = std::move(list);
        EXPECT_EQ(Values(moved), expected);
        EXPECT_TRUE(list.empty());  // NOLINT(bugprone-use-after-move): a moved-from list is empty and usable.
        list.push_back({7, 7});
        EXPECT_THAT(Values(list), testing::ElementsAre(Pair{7, 7}));

        // Starts with a value of its own, so that assigning must replace it, even with nothing
        // when count is 0.
        Pairs assigned{{5, 5}};
        assigned = copy;
        EXPECT_EQ(Values(assigned), expected);
        assigned = std::move(moved);
        EXPECT_EQ(Values(assigned), expected);
        assigned = assigned;  // NOLINT(misc-redundant-expression): assigning a list to itself keeps it.
        EXPECT_EQ(Values(assigned), expected);

        if (count > 0) {
            const auto middle = assigned.begin() + std::ptrdiff_t(count / 2);
            // Erasing returns the position of the next value: with 9 values index 4 goes and the
            // old fifth index moves there; with 1 value the result is the end.
            EXPECT_EQ(assigned.erase(middle), assigned.begin() + std::ptrdiff_t(count / 2));
            expected.erase(expected.begin() + std::ptrdiff_t(count / 2));
            EXPECT_EQ(Values(assigned), expected);
        }
        assigned = {{8, 8}, {9, 9}, {10, 10}};
        EXPECT_THAT(Values(assigned), testing::ElementsAre(Pair{8, 8}, Pair{9, 9}, Pair{10, 10}));
    }
}

}  // namespace
