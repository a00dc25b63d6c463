/*
 * Checks the pixel bucket views and the rectangle arithmetic used to clip them. Sub-buckets are
 * tested by writing through the view and reading back through the parent, and the rectangle
 * helpers by their exact edges. Right and bottom edges are exclusive throughout, so a rectangle's
 * width is right minus left.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "raster3d/pb_bucket.h"
#include "tests/raster3d/support/guarded_bucket.h"

TEST(Bucket, SubBucketsShareTheParentsPixelsInBothRowOrders) {
    for (bool topDown : {true, false}) {
        GuardedBucket parent(10, 8, 32, topDown);
        const CPB_PixelBucket part = PB_SubBucket(parent.Bucket(), CPB_Rect{3, 2, 7, 6});
        ASSERT_TRUE(part.mValid);
        EXPECT_EQ(part.mWidth, 4);
        EXPECT_EQ(part.mHeight, 4);
        EXPECT_EQ(part.mRowBytes, parent.Bucket().mRowBytes);
        const uint32_t marker = 0xDEADBEEF;
        // Pixel (0, 0) of the view is pixel (3, 2) of the parent; a copy of the pixels would leave
        // the parent unchanged.
        std::memcpy(part.PixelPtr(0, 0), &marker, 4);
        EXPECT_EQ(parent.Pixel(3, 2), marker) << topDown;
        // The base address is the view's lowest one: the first row when rows run down in memory,
        // the last of its four rows when they run up.
        EXPECT_EQ(part.mBaseAddr, topDown ? part.mRow0 : part.PixelPtr(0, 3));
        // The negative corner is clipped to 0, leaving a 2 by 2 view that starts on the parent's
        // first row.
        const CPB_PixelBucket corner = PB_SubBucket(parent.Bucket(), CPB_Rect{-5, -5, 2, 2});
        EXPECT_EQ(corner.mRow0, parent.Bucket().mRow0);
        EXPECT_EQ(corner.mWidth, 2);
    }
    GuardedBucket parent(4, 4, 32);
    // In turn: wholly past the 4 by 4 parent, zero width, and wholly to its left.
    for (const CPB_Rect& r : {CPB_Rect{5, 5, 9, 9}, CPB_Rect{2, 2, 2, 3}, CPB_Rect{-3, 0, -1, 4}}) {
        const CPB_PixelBucket none = PB_SubBucket(parent.Bucket(), r);
        EXPECT_FALSE(none.mValid);
        EXPECT_EQ(none.mBaseAddr, nullptr);
    }
    EXPECT_FALSE(PB_SubBucket(CPB_PixelBucket{}, CPB_Rect{0, 0, 1, 1}).mValid);
}

TEST(Bucket, RectangleHelpers) {
    CPB_Rect r{9, 9, 9, 9};
    const CPB_Point a{5, 1}, b{2, 7};
    PB_RectFromPoints(&r, &a, &b);
    EXPECT_EQ(r.left, 2);
    EXPECT_EQ(r.bottom, 7);
    // A null point leaves the rectangle as it was.
    PB_RectFromPoints(&r, nullptr, &b);
    EXPECT_EQ(r.left, 2);

    CPB_Rect out[4];
    const CPB_Rect outer{0, 0, 10, 10}, inner{2, 3, 5, 6};
    EXPECT_EQ(PB_SubtractRect(&outer, &outer, out), 0);
    // A hole in the middle leaves four strips, so the output array needs room for four, and their
    // order is fixed.
    ASSERT_EQ(PB_SubtractRect(&outer, &inner, out), 4);
    EXPECT_EQ(out[0].right, 2);   // left strip
    EXPECT_EQ(out[1].left, 5);    // right strip
    EXPECT_EQ(out[2].bottom, 3);  // top strip
    EXPECT_EQ(out[3].top, 6);     // bottom strip
    const CPB_Rect apart{20, 20, 30, 30};
    // Without overlap the outer rectangle comes back whole, as one piece.
    ASSERT_EQ(PB_SubtractRect(&outer, &apart, out), 1);
    EXPECT_EQ(out[0].right, 10);

    CPB_Rect wide{-50, 0, 250, 10};
    const CPB_Rect bounds{0, 0, 200, 100};
    // At 300 wide it cannot fit in 200, so it keeps its size and is moved until the right edges
    // meet, from -100 to 200.
    FitRectInRect(&wide, &bounds);
    EXPECT_EQ(wide.right, 200);
    EXPECT_EQ(wide.Width(), 300);
}

TEST(Bucket, BlitRectanglesClipAndScale) {
    const CPB_Rect srcBounds{0, 0, 100, 100}, dstBounds{0, 0, 400, 400};
    // Half the source lies left of its bounds; the destination is twice as wide, so it loses twice as much.
    CPB_Rect src{-20, 0, 20, 40}, dst{100, 0, 180, 40};
    // Cutting 20 from the source's left takes 40 from the destination's, moving it from 100 to
    // 140.
    EXPECT_TRUE(PB_AdjustBlitRects(&srcBounds, &dstBounds, &src, &dst));
    EXPECT_EQ(src.left, 0);
    EXPECT_EQ(dst.left, 140);
    CPB_Rect inside{10, 10, 20, 20}, same{30, 30, 40, 40};
    EXPECT_TRUE(PB_AdjustBlitRects(&srcBounds, &dstBounds, &inside, &same));
    EXPECT_EQ(same.left, 30);
    CPB_Rect away{200, 200, 210, 210}, to{0, 0, 10, 10};
    EXPECT_FALSE(PB_AdjustBlitRects(&srcBounds, &dstBounds, &away, &to));
    EXPECT_FALSE(PB_AdjustBlitRects(nullptr, &dstBounds, &away, &to));
}
