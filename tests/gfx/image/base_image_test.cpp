/*
 * Checks what images promise about their memory and what mip maps make of them: row padding,
 * refused sizes, when pixels survive a new Initialize, where large blocks start, how views are
 * clipped and how many levels halving gives. Solid colours serve as input, so a stray write or a
 * leaked colour shows. Views share the pixels of their image, so an operation on a view is checked
 * by reading the image.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <tuple>

#include "base/util/page_memory.h"
#include "gfx/image/qk_color_ops.h"
#include "gfx/image/qk_image_ops.h"
#include "gfx/image/qk_mip_map.h"
#include "tests/gfx/support/test_images.h"

namespace {

TEST(BaseImage, PadsRowsAndRefusesWhatCannotBe) {
    // Rows are padded to a multiple of 4 bytes: 3 pixels of 24 bits take 9 bytes and get 12. The
    // last three cases need 2^32 bytes or more. The image is valid beforehand, so RowBytes of -1
    // shows that a refusal also replaces its old layout.
    const struct {
        int width, height, depth, result, rowBytes;
    } cases[] = {
        {3, 1, 24, 0, 12},  {5, 1, 8, 0, 8},          {3, 2, 15, 0, 8},           {0, 10, 32, -3, -1},
        {9, 9, 12, -3, -1}, {1 << 30, 1, 32, -1, -1}, {65536, 65536, 32, -1, -1}, {INT_MAX, INT_MAX, 24, -1, -1}};
    for (const auto& c : cases) {
        QK_BaseImage image(2, 2);
        EXPECT_EQ(image.Initialize(c.width, c.height, c.depth), c.result) << c.width;
        EXPECT_EQ(image.RowBytes(), c.rowBytes) << c.width;
    }
}

TEST(BaseImage, KeepsItsPixelsOnlyAtTheSameSize) {
    QK_BaseImage image = SolidImage(4, 4, QK_ColorOps::Red);
    image.Initialize(4, 4, 32);
    EXPECT_EQ(ColorAt(image, 3, 3), QK_ColorOps::Red);
    image.Initialize(4, 5, 32);
    EXPECT_EQ(ColorAt(image, 3, 3), QK_ColorOps::Clear);
}

// A picture of two huge pages or more starts on one; small ones and large ones alike are zero and hold every byte.
TEST(BaseImage, LargeImagesStartOnAHugePageAndHoldAllTheirBytes) {
    constexpr uintptr_t kHugePage = uintptr_t{2} << 20;
    // At 4 bytes a pixel, 1024 x 1025 takes 4198400 bytes, just over two huge pages (4194304),
    // while 1000 x 1000 takes 4000000 and may start anywhere.
    for (const auto& [width, height, huge] : {std::tuple{1920, 1080, true}, {1024, 1025, true}, {1000, 1000, false}}) {
        QK_BaseImage image(width, height);
        ASSERT_TRUE(image.IsValid());
        const QK_image& pixels = *image.Image();
        // Under the address sanitizer, or while the process keeps to ordinary pages, every block comes from the heap.
        if (huge && PageMemory::MapsOnItsOwn(size_t(pixels.rowBytes) * size_t(height))) {
            EXPECT_EQ(reinterpret_cast<uintptr_t>(pixels.bits) % kHugePage, 0u) << width << " x " << height;
        }
        for (int y : {0, height / 2, height - 1}) {
            for (int x : {0, width - 1})
                EXPECT_EQ(pixels.Row32(y)[x].Word(), 0u) << x << ", " << y;
        }
        QK_ImageOps::Clear(&pixels, QK_ColorOps::Red);
        EXPECT_EQ(ColorAt(image, width - 1, height - 1), QK_ColorOps::Red);
    }
}

// Streaming stores take aligned blocks: rows that start and end between blocks, or hold none, are cleared whole and
// nothing beside them is touched.
TEST(BaseImage, ClearingPastTheCacheEmptiesTheViewAlone) {
    for (int left = 0; left < 5; ++left) {
        for (int width : {1, 3, 4, 5, 8, 13, 40}) {
            const QK_BaseImage image = SolidImage(64, 3, QK_ColorOps::Red);
            const QK_image view = image.View({left, 1, left + width - 1, 1});
            QK_ImageOps::ClearUncached(&view);
            for (int y = 0; y < 3; ++y) {
                for (int x = 0; x < 64; ++x) {
                    const bool inside = y == 1 && x >= left && x < left + width;
                    EXPECT_EQ(ColorAt(image, x, y), inside ? QK_ColorOps::Clear : QK_ColorOps::Red)
                        << left << " + " << width << " at " << x << ", " << y;
                }
            }
        }
    }
}

TEST(BaseImage, ViewsAreClipped) {
    const QK_BaseImage image(10, 10);
    QK_image view;
    // The edges are given backwards and reach outside: put in order they span 6 to 20 and -5 to 3,
    // and clipping leaves columns 6 to 9 and rows 0 to 3.
    EXPECT_EQ(image.FillImage(&view, {20, 3, 6, -5}), 0);
    EXPECT_EQ(view.bits, image.PixelPtr(6, 0));
    EXPECT_EQ(view.Bounds().Size(), QK_Point(4, 4));
    EXPECT_EQ(image.FillImage(&view, {10, 0, 12, 2}), -3);
    EXPECT_EQ(QK_BaseImage().FillImage(&view, {0, 0, 1, 1}), -4);
    // With true, a rectangle beside the image is no failure: column 10 is moved to the nearest
    // one, 9.
    EXPECT_EQ(QK_ImageOps::FillImage(image, {10, 0, 12, 2}, &view, true), 0);
    EXPECT_EQ(view.bits, image.PixelPtr(9, 0));
    EXPECT_FALSE(image.View({5, 5, 4, 4}).IsValid());
}

TEST(MipMap, HalvesDownToAFewPixels) {
    QK_MipMap mipMap;
    for (const auto& [width, height, levels] : {std::tuple{4, 100, 1}, {9, 9, 2}, {100, 6, 2}, {20, 20, 4}}) {
        mipMap.Initialize(SolidImage(width, height, QK_ColorOps::Cyan));
        EXPECT_EQ(mipMap.CountLevels(), levels) << width;
    }
    // The map still holds the last case of the loop, 20 x 20, so that case has to stay last.
    EXPECT_EQ(mipMap.Image(20, 20), mipMap.FullImage());
    EXPECT_EQ(MaxDifference(mipMap.Image(4, 4), SolidImage(5, 5, QK_ColorOps::Cyan)), 0);

    mipMap.Initialize(QK_BaseImage());
    EXPECT_EQ(mipMap.Image(1, 1), nullptr);
}

TEST(MipMap, TransparentColorsDoNotLeak) {
    const QK_BaseImage source = SolidImage(16, 16, {0, 255, 0, 0});
    QK_ImageOps::FillRect(source, {0, 0, 7, 15}, QK_ColorOps::Red);
    QK_MipMap mipMap;
    mipMap.Initialize(source);
    const rgb_color edge = ColorAt(mipMap.Image(7, 7), 4, 4);
    // The pixel has to mix both halves, or its colour would prove nothing about the green hidden
    // under alpha 0.
    EXPECT_TRUE(edge.a > 0 && edge.a < 255);
    EXPECT_EQ(edge, QK_ColorOps::RgbColor(255, 0, 0, edge.a));
}

}  // namespace
