/*
 * Checks that CPB_ArraySorter puts depth records in ascending z through CompareZID, and falls back
 * to byte order when given no comparator. Sorting either moves the records or leaves them in place
 * and ranks them through Keys(). Tests reuse one sorter and array, so each sort must hold up after
 * earlier ones.
 */
#include <gtest/gtest.h>

#include <climits>
#include <random>

#include "raster3d/pb_array_sorter.h"
#include "raster3d/pb_pick.h"

namespace {

using Hit = CPB_ScannerPick::sZID;

// Empties the array first, so a test can refill it; ids follow input order.
CPB_Array<Hit>* Hits(CPB_Array<Hit>& array, std::initializer_list<int32_t> depths) {
    array.SetCount(0);
    uint64_t id = 0;
    for (int32_t z : depths)
        array.Add(Hit{id++, z, 0, 0});
    return &array;
}

TEST(PickSort, RecordsComeFarthestFirstEvenAcrossTheWholeDepthRange) {
    CPB_Array<Hit> hits;
    CPB_ArraySorter<Hit> sorter;
    ASSERT_TRUE(sorter.SortArray(Hits(hits, {5, -3, 9}), CompareZID, nullptr, 0));
    EXPECT_EQ(hits[0].z, -3);
    EXPECT_EQ(hits[1].z, 5);
    EXPECT_EQ(hits[2].z, 9);
    // Depths whose difference overflows 32 bits, in numbers that need the quicksort.
    std::mt19937 rng(4);
    std::uniform_int_distribution<int32_t> any(INT32_MIN, INT32_MAX);
    hits.SetCount(0);
    // INT32_MIN minus INT32_MAX wraps to 1, so comparing by subtraction would order them
    // backwards. The small moduli also create duplicates, hence LE below.
    for (uint64_t i = 0; i < 500; ++i)
        hits.Add(Hit{i,
                     i % 3 == 0   ? INT32_MIN + int32_t(i % 5)
                     : i % 3 == 1 ? INT32_MAX - int32_t(i % 7)
                                  : any(rng),
                     0, 0});
    ASSERT_TRUE(sorter.SortArray(&hits, CompareZID, nullptr, 0));
    for (int32_t i = 1; i < hits.Count(); ++i)
        ASSERT_LE(hits[i - 1].z, hits[i].z) << i;
}

TEST(PickSort, TwoRecordsSwapOnlyWhenTheFirstIsNearerAndKeysLeaveTheRecords) {
    CPB_Array<Hit> hits;
    CPB_ArraySorter<Hit> sorter;
    sorter.SortArray(Hits(hits, {7, 2}), CompareZID, nullptr, 0);
    EXPECT_EQ(hits[0].z, 2);
    sorter.SortArray(Hits(hits, {2, 7}), CompareZID, nullptr, 0);
    EXPECT_EQ(hits[0].z, 2);
    ASSERT_TRUE(sorter.SortArray(Hits(hits, {9, 1, 4, 4, 0}), CompareZID, nullptr, 1));
    EXPECT_EQ(hits[0].z, 9);  // unmoved
    // Keys are record indices: here 4, 1, then 2 and 3 in either order (equal depths), then 0.
    const uint32_t* keys = sorter.Keys();
    for (int i = 1; i < 5; ++i)
        EXPECT_LE(hits[int32_t(keys[i - 1])].z, hits[int32_t(keys[i])].z);
    EXPECT_TRUE(sorter.SortArray(Hits(hits, {}), nullptr, nullptr, 0));
    EXPECT_FALSE(sorter.SortArray(nullptr, CompareZID, nullptr, 0));
}

TEST(PickSort, TheDefaultOrderIsByBytes) {
    struct Pair {
        uint8_t a, b;
    };
    CPB_Array<Pair> pairs;
    // Expected order is {1,9}, {2,2}, {3,0}, {3,1}: the second byte breaks the tie between the 3s.
    const Pair items[] = {{3, 1}, {1, 9}, {3, 0}, {2, 2}};
    pairs.Add(items, 4);
    CPB_ArraySorter<Pair> sorter;
    ASSERT_TRUE(sorter.SortArray(&pairs, nullptr, nullptr, 0));
    EXPECT_EQ(pairs[0].a, 1);
    EXPECT_EQ(pairs[3].a, 3);
    EXPECT_EQ(pairs[3].b, 1);
}

}  // namespace
