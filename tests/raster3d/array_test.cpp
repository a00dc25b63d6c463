/*
 * Exercises the growable array, the bit array and the texture handle table through their public
 * calls. Each test builds its own objects on the stack, so nothing carries over between tests.
 * Besides the results of successful calls, the checks fix what a refused call must leave as it
 * was.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "raster3d/pb_array.h"
#include "raster3d/pb_texture_manager.h"

TEST(Array, GrowsByDoublingAndZeroesNewElements) {
    CPB_Array<int32_t> a;
    std::vector<int32_t> capacities;
    for (int32_t i = 0; i < 5; ++i) {
        ASSERT_TRUE(a.Add(i));
        capacities.push_back(a.Capacity());
    }
    // The third element finds a capacity of 2 and doubles it to 4, the fourth fits, and the fifth
    // doubles it to 8.
    EXPECT_EQ(capacities, (std::vector<int32_t>{1, 2, 4, 4, 8}));
    CPB_Array<int32_t> b;
    ASSERT_TRUE(b.SetCount(5));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(b[i], 0);
    // Shrinking lowers only the count. The capacity of 5 also shows that SetCount sized the empty
    // array exactly, where doubling would have given 8.
    ASSERT_TRUE(b.SetCount(2));
    EXPECT_EQ(b.Capacity(), 5);
    EXPECT_EQ(b.Count(), 2);
}

TEST(Array, InsertAndRemoveClampTheirPositions) {
    CPB_Array<int32_t> a;
    const int32_t items[] = {1, 2, 3};
    ASSERT_TRUE(a.Add(items, 3));
    const int32_t front = 9;
    // Position -4 becomes 0 and position 10 becomes the end, giving 9, 1, 2, 3, 9.
    ASSERT_TRUE(a.Insert(-4, &front, 1));
    ASSERT_TRUE(a.Insert(10, &front, 1));
    EXPECT_EQ(a.Count(), 5);
    EXPECT_EQ(a[0], 9);
    EXPECT_EQ(a[4], 9);
    ASSERT_TRUE(a.Remove(-2, 3));  // -2 to 0: element 0 only
    EXPECT_EQ(a.Count(), 4);
    EXPECT_EQ(a[0], 1);
    // The array is now 1, 2, 3, 9, so a run of ten from index 3 is cut to the last element.
    ASSERT_TRUE(a.Remove(3, 10));
    EXPECT_EQ(a.Count(), 3);
    // Positions are clamped, but a negative count is refused.
    EXPECT_FALSE(a.Insert(0, items, -1));
    EXPECT_FALSE(a.Remove(0, -1));
}

TEST(Array, RefusesCountsAndSizesThatWouldOverflow) {
    struct Big {
        char bytes[1 << 20];
    };
    CPB_Array<Big> big;
    // 4096 elements of 1 MiB pass 2^31 bytes: refused, array unchanged.
    EXPECT_FALSE(big.SetSpace(4096, true));
    EXPECT_FALSE(big.SetCount(std::numeric_limits<int32_t>::max()));
    EXPECT_EQ(big.Capacity(), 0);
    CPB_Array<int32_t> a;
    ASSERT_TRUE(a.Add(7));
    // Neither refused call may disturb the element already stored.
    EXPECT_FALSE(a.Add(nullptr, -1));
    EXPECT_FALSE(a.SetSpace(-1, false));
    EXPECT_EQ(a.Count(), 1);
    EXPECT_EQ(a[0], 7);
}

TEST(BitArray, SizesBytesForBitsAndRespectsBorrowedStorage) {
    CPB_BitArray bits;
    ASSERT_TRUE(bits.SetSize(8));
    // Count() is in bytes and BitCount() in bits, so the ninth bit needs a second byte.
    EXPECT_EQ(bits.Count(), 1);
    ASSERT_TRUE(bits.SetSize(9));
    EXPECT_EQ(bits.Count(), 2);
    ASSERT_TRUE(bits.SetSize(16));
    EXPECT_EQ(bits.Count(), 2);
    bits.SetBit(10, true);
    EXPECT_TRUE(bits.Bit(10));

    uint8_t storage[2] = {0x0F, 0};
    SPB_BitArrayInfo info;
    info.mCount = 2;
    info.mData = storage;
    info.mBitCount = 16;
    CPB_BitArray borrowed(info);
    // Bit 3 of 0x0F is set only if bits are numbered from the least significant end.
    EXPECT_TRUE(borrowed.Bit(3));
    EXPECT_FALSE(borrowed.SetSize(24));
    EXPECT_EQ(borrowed.BitCount(), 16u);
    SPB_BitArrayInfo out;
    borrowed.GetStruct(out);
    EXPECT_EQ(out.mData, storage);
    EXPECT_EQ(out.mCount, 2);
    EXPECT_TRUE(borrowed.Free());  // lets go without freeing
    EXPECT_EQ(storage[0], 0x0F);
}

TEST(TextureManager, KeepsHandlesSortedAndCounted) {
    CPB_TextureManager manager;
    EXPECT_FALSE(manager.Exists(5));
    EXPECT_EQ(manager.Get(5), nullptr);
    EXPECT_EQ(manager.Delete(5), CPB_TextureManager::kNoSuchTexture);
    int dummy[3];
    // The last two handles straddle the sign bit: a signed comparison would sort 0x80000000 first.
    for (uint32_t id : {30u, 10u, 20u, 0x80000000u, 0x7FFFFFFFu})
        EXPECT_EQ(manager.Add(id, 0, &dummy[id % 3]), 0);
    std::vector<uint32_t> order;
    for (int i = 0; i < manager.Count(); ++i)
        order.push_back(manager.At(i).mID);
    EXPECT_EQ(order, (std::vector<uint32_t>{10, 20, 30, 0x7FFFFFFF, 0x80000000u}));
    // Adding a handle already present succeeds but keeps the first entry, with its user data of 0
    // and a reference count of 1.
    EXPECT_EQ(manager.Add(20, 7, nullptr), 0);
    EXPECT_EQ(manager.Get(20)->mUserData, 0u);
    EXPECT_EQ(manager.Get(20)->mRefCount, 1);
    manager.Get(30)->mRefCount = 2;
    // With two references, Delete succeeds and the entry stays.
    EXPECT_EQ(manager.Delete(30), 0);
    EXPECT_TRUE(manager.Exists(30));
    EXPECT_EQ(manager.Get(0x7FFFFFFF), manager.Get(0x7FFFFFFF));  // the remembered hit
    EXPECT_EQ(manager.Delete(10), 0);                             // shifts the later handles down
    // This handle moved from index 3 to 2, and index 3 now holds 0x80000000, so a remembered index
    // must not be used unchecked.
    EXPECT_EQ(manager.Get(0x7FFFFFFF)->mID, 0x7FFFFFFFu);
    EXPECT_EQ(manager.Delete(20), 0);
    EXPECT_FALSE(manager.Exists(20));
    EXPECT_TRUE(manager.DeleteAll());
    EXPECT_EQ(manager.Count(), 0);
}
