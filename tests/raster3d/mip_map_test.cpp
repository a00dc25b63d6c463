#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "raster3d/pb_mip_map.h"
#include "raster3d/pb_scanner_texture.h"
#include "tests/raster3d/support/guarded_bucket.h"

namespace {

std::vector<std::pair<int, int>> Sides(const CPB_MipMap& map) {
    std::vector<std::pair<int, int>> sides;
    for (int k = 1; k <= map.LevelCount(); ++k)
        sides.emplace_back(map.Level(k).mWidth, map.Level(k).mHeight);
    return sides;
}

}  // namespace

TEST(MipMap, LevelsHalveDownToTwo) {
    using Sizes = std::vector<std::pair<int, int>>;
    struct Case {
        int w, h;
        Sizes levels;
    } cases[] = {
        {256, 256, {{128, 128}, {64, 64}, {32, 32}, {16, 16}, {8, 8}, {4, 4}, {2, 2}}},
        {256, 8, {{128, 4}, {64, 2}, {32, 2}, {16, 2}, {8, 2}, {4, 2}, {2, 2}}},
        {2, 2, {}},
        {1, 1, {}},
        {5, 3, {{2, 2}, {2, 2}}},
    };
    for (const Case& c : cases) {
        GuardedBucket source(c.w, c.h, 32);
        CPB_MipMap map(&source.Bucket());
        EXPECT_TRUE(map.Valid());
        EXPECT_EQ(Sides(map), c.levels) << c.w << "x" << c.h;
    }
}

TEST(MipMap, EveryLevelIsFilledWhollyForAnySide) {
    // A uniform source must give uniform levels: any pixel left unfilled, or averaged with one, shows.
    for (int depth : {8, 16, 32})
        for (auto [w, h] : {std::pair{5, 301}, {1, 7}, {3, 2}, {301, 1}, {64, 64}}) {
            GuardedBucket source(w, h, depth, (w + h) % 2 == 0);
            const uint32_t value = depth == 8 ? 0xC3 : depth == 16 ? 0x5AD6 : 0xC3A5F00Fu;
            source.Fill(value);
            CPB_MipMap map(&source.Bucket());
            ASSERT_TRUE(map.Valid());
            for (int k = 1; k <= map.LevelCount(); ++k) {
                const CPB_PixelBucket& level = map.Level(k);
                EXPECT_EQ(level.mDepth, depth);
                for (int y = 0; y < level.mHeight; ++y)
                    for (int x = 0; x < level.mWidth; ++x) {
                        uint32_t pixel = 0;
                        std::memcpy(&pixel, level.PixelPtr(x, y), size_t(depth / 8));
                        ASSERT_EQ(pixel, value)
                            << w << "x" << h << " depth " << depth << " level " << k << " " << x << "," << y;
                    }
            }
            EXPECT_TRUE(source.GuardsIntact());
        }
}

TEST(MipMap, DownSamplingAveragesTwoByTwo) {
    GuardedBucket source(4, 2, 32);
    const uint32_t pixels[] = {0x00000000, 0x04080C10, 0x10101010, 0x10101010,
                               0x00000000, 0x04080C10, 0x10101010, 0x20202020};
    for (int i = 0; i < 8; ++i)
        std::memcpy(source.Bucket().PixelPtr(i % 4, i / 4), &pixels[i], 4);
    CPB_MipMap map(&source.Bucket());
    ASSERT_EQ(map.LevelCount(), 1);
    uint32_t p0, p1;
    std::memcpy(&p0, map.Level(1).PixelPtr(0, 0), 4);
    std::memcpy(&p1, map.Level(1).PixelPtr(1, 0), 4);
    EXPECT_EQ(p0, 0x02040608u);
    EXPECT_EQ(p1, 0x14141414u);
}

TEST(MipMap, MasksStayInsideEachLevel) {
    GuardedBucket source(5, 301, 32);
    CPB_MipMap map(&source.Bucket());
    for (int k = 0; k <= map.LevelCount(); ++k) {
        EXPECT_LT(map.MaskU(k), map.Level(k).mWidth) << k;
        EXPECT_LT(map.MaskV(k), map.Level(k).mHeight) << k;
    }
    EXPECT_EQ(map.MaskU(0), 4);
    EXPECT_EQ(map.MaskU(1), 1);  // (5 - 1) >> 1 would be 2, past the 2-pixel level

    CPB_ScannerTexture scanner;
    scanner.SetTexture(&source.Bucket(), 0);
    scanner.mMipMap = &map;
    for (float footprint : {0.01f, 0.1f, 1.0f, 10.0f, 100.0f}) {
        scanner.mDuDxF = scanner.mDvDyF = footprint;
        SelectMIP(&scanner);
        EXPECT_LT(scanner.mTexMaskU, scanner.mTexture->mWidth) << footprint;
        EXPECT_LT(scanner.mTexMaskV, scanner.mTexture->mHeight) << footprint;
    }
}

TEST(MipMap, PolygonSelectionFollowsTheFootprint) {
    GuardedBucket source(256, 256, 32);
    CPB_MipMap map(&source.Bucket());
    CPB_ScannerTexture scanner;
    scanner.SetTexture(&source.Bucket(), 0);
    scanner.mMipMap = &map;
    // mScaleU is 0.75: a footprint f needs gradients f / 0.75.
    struct Case {
        float footprint;
        int level;
    } cases[] = {{0, 0}, {1.5f / 128, 0}, {1.5f / 64, 1}, {1.5f / 32, 2}, {1.5f / 2, 6}, {1.5f, 7}, {1e9f, 7}};
    for (const Case& c : cases) {
        scanner.mDuDxF = c.footprint / 0.75f;
        scanner.mDuDyF = scanner.mDvDxF = scanner.mDvDyF = 0;
        SelectMIP(&scanner);
        EXPECT_EQ(scanner.mMipLevel, c.level) << c.footprint;
        EXPECT_EQ(scanner.mTexture, &map.Level(c.level));
        EXPECT_EQ(scanner.mTexMaskU, 255 >> c.level);
    }
    map.PickMip(-3);
    EXPECT_EQ(map.mLevel, 0);
    map.PickMip(40);
    EXPECT_EQ(map.mLevel, 7);
}

TEST(MipMap, LineSelectionScalesTheStepsBeforeMultiplying) {
    GuardedBucket source(256, 256, 32);
    CPB_MipMap map(&source.Bucket());
    EXPECT_EQ(PB_SelectLineMip(map, 0, 0), 0);
    EXPECT_EQ(PB_SelectLineMip(map, 1 << 25, 0), 0);
    // A line stepping a little in both directions keeps the base; each fourfold area moves one level.
    // Raw steps multiplied would pick the smallest level for this line.
    EXPECT_EQ(PB_SelectLineMip(map, 1 << 17, 1 << 17), 0);
    const int level = PB_SelectLineMip(map, 1 << 20, -(1 << 20));
    EXPECT_GT(level, 0);
    EXPECT_LT(level, 6);
    EXPECT_EQ(PB_SelectLineMip(map, 1 << 21, 1 << 21), level + 1);
    EXPECT_EQ(PB_SelectLineMip(map, 1 << 30, 1 << 30), 7);
}
