#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "raster3d/pb_context.h"
#include "raster3d/pb_mip_map.h"
#include "raster3d/pb_scanner_texture.h"
#include "tests/raster3d/support/context_fixture.h"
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

TEST(MipMap, PolygonSelectionIsTheNearestLevelToTheFootprint) {
    GuardedBucket source(256, 256, 32);
    CPB_MipMap map(&source.Bucket());
    CPB_ScannerTexture scanner;
    scanner.SetTexture(&source.Bucket(), 0);
    scanner.mMipMap = &map;
    scanner.mPerspective = false;
    // The gradients are in 256 texels a unit: a footprint of f texels a pixel is a gradient of f / 256. The level is
    // log2 f rounded to the nearest, whichever of the two directions is longer.
    struct Case {
        float dudx, dvdy;
        int level;
    } cases[] = {{0, 0, 0}, {1, 1, 0},  {1.4f, 0, 0}, {1.5f, 0, 1}, {0, 2, 1},    {4, 1, 2},   {2.9f, 0, 2},
                 {3, 0, 2}, {16, 0, 4}, {0, 22, 4},   {24, 24, 5},  {1e9f, 0, 7}, {NAN, 0, 0}, {INFINITY, 0, 7}};
    for (const Case& c : cases) {
        scanner.mDuDxF = c.dudx / 256;
        scanner.mDvDyF = c.dvdy / 256;
        scanner.mDuDyF = scanner.mDvDxF = 0;
        SelectMIP(&scanner);
        EXPECT_EQ(scanner.mMipLevel, c.level) << c.dudx << " " << c.dvdy;
        EXPECT_EQ(scanner.mTexture, &map.Level(c.level));
        EXPECT_EQ(scanner.mTexMaskU, 255 >> c.level);
    }
    // A step of 3 texels across and 4 down the texture in one pixel is a footprint of 5.
    scanner.mDuDxF = 3.0f / 256, scanner.mDvDxF = 4.0f / 256, scanner.mDuDyF = scanner.mDvDyF = 0;
    SelectMIP(&scanner);
    EXPECT_EQ(scanner.mMipLevel, 2);
    map.PickMip(-3);
    EXPECT_EQ(map.mLevel, 0);
    map.PickMip(40);
    EXPECT_EQ(map.mLevel, 7);
}

namespace {

/// Binds the `side` wide texels as a managed texture and paints each of its levels k the colour k: the level a
/// drawing picked is the blue of its pixels. False without levels.
bool BindPaintedLevels(Target& t, std::vector<uint32_t>& texels, int side) {
    const CPB_PixelBucket texture = DescribeTexture(texels.data(), side, side);
    t.c->SetTexture(&texture, 0, CPB_Context3d::kTextureManaged, CPB_Context3d::kChannelTexture);
    CPB_MipMap* map = t.c->textureMipMap;
    if (!map)
        return false;
    for (int k = 1; k <= map->LevelCount(); ++k) {
        const CPB_PixelBucket& level = map->Level(k);
        for (int y = 0; y < level.mHeight; ++y)
            for (int x = 0; x < level.mWidth; ++x) {
                const uint32_t paint = 0xFF000000u | uint32_t(k);
                std::memcpy(level.PixelPtr(x, y), &paint, 4);
            }
    }
    return true;
}

/// The level a textured square picks in a context, found by painting every level a colour of its own. The square
/// covers the 64 x 64 target and steps `texelsPerPixel` texels of the `side` wide texture a pixel; with `perspective`
/// it lies at eye depth 4 through a perspective transform, which puts it at the same pixels.
int DrawnLevel(int side, float texelsPerPixel, bool perspective) {
    constexpr int kTarget = 64;
    Target t(kTarget, kTarget);
    std::vector<uint32_t> texels(size_t(side) * side, 0xFF000000);
    if (!BindPaintedLevels(t, texels, side))
        return -1;
    const float depth = perspective ? 4 : 1, uvEnd = kTarget * texelsPerPixel / side;
    std::vector<CPB_Point3d> points;
    std::vector<CPB_Point2d> uvs;
    for (auto [x, y] : {std::pair{0, 0}, {kTarget, 0}, {kTarget, kTarget}, {0, kTarget}}) {
        points.push_back({x * depth, y * depth, perspective ? depth : 0.5f});
        uvs.push_back({uvEnd * x / kTarget, uvEnd * y / kTarget});
    }
    t.c->SetVerticesArray(points.data(), 3, uint32_t(points.size()));
    t.c->SetTextureCoordsArray(uvs.data(), 2, uint32_t(uvs.size()));
    t.c->SetBackFaceCulling(0);
    t.c->SetPerspectiveCorrect(perspective);
    t.c->SetRenderMode(CPB_Context3d::kRenderTexture);
    const float orthographic[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const float projective[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0};
    t.c->TransformVertices(perspective ? projective : orthographic, {1, 1, 1}, {}, 0);
    t.c->TransformUV();
    const uint32_t square[4] = {0, 1, 2, 3};
    const CPB_Point3d white{1, 1, 1};
    t.c->RenderPolygon(square, 4, &white);
    return int(t.bucket.Pixel(kTarget / 2, kTarget / 2) & 0xFF);
}

}  // namespace

TEST(MipMap, ContextsPickTheLevelThatGlPicks) {
    // GL's nearest level for a square that steps 1, 4 and 16 texels a pixel: 0, 2 and 4, whatever the texture's side
    // and whether the square is drawn with perspective correction (the smallest level bounds it).
    for (const int side : {64, 256, 1024})
        for (const float ratio : {1.0f, 4.0f, 16.0f})
            for (const bool perspective : {false, true}) {
                const int expected = std::min(int(std::log2(ratio)), int(std::log2(side - 1)));
                EXPECT_EQ(DrawnLevel(side, ratio, perspective), expected)
                    << side << " wide at " << ratio << ":1" << (perspective ? ", in perspective" : "");
            }
}

TEST(MipMap, AOneTexelCheckerMinifiedFourTimesIsGrey) {
    // Point sampled at level 0 it would land on one colour of the checker only.
    constexpr int kSide = 256, kTarget = 64;
    std::vector<uint32_t> texels(size_t(kSide) * kSide);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            texels[size_t(y) * kSide + x] = (x + y) % 2 ? 0xFFFFFFFF : 0xFF000000;
    Target t(kTarget, kTarget);
    const CPB_PixelBucket texture = DescribeTexture(texels.data(), kSide, kSide);
    t.c->SetTexture(&texture, 0, CPB_Context3d::kTextureManaged, CPB_Context3d::kChannelTexture);
    std::vector<CPB_Point3d> points = {{0, 0, 0.5f}, {kTarget, 0, 0.5f}, {kTarget, kTarget, 0.5f}, {0, kTarget, 0.5f}};
    std::vector<CPB_Point2d> uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    t.c->SetVerticesArray(points.data(), 3, 4);
    t.c->SetTextureCoordsArray(uvs.data(), 2, 4);
    t.c->SetBackFaceCulling(0);
    t.c->SetRenderMode(CPB_Context3d::kRenderTexture);
    TransformAll(*t.c);
    const uint32_t square[4] = {0, 1, 2, 3};
    const CPB_Point3d white{1, 1, 1};
    t.c->RenderPolygon(square, 4, &white);
    double sum = 0;
    for (int y = 8; y < kTarget - 8; ++y)
        for (int x = 8; x < kTarget - 8; ++x)
            sum += t.bucket.Pixel(x, y) & 0xFF;
    EXPECT_NEAR(sum / ((kTarget - 16) * (kTarget - 16)), 127.5, 2);
}

TEST(MipMap, LinesPickTheLevelNearestToTheirFootprintAlongTheirLength) {
    // Steps in level-0 texels for a pixel along the major axis; a diagonal pixel of length is 1/sqrt(2) of that step.
    GuardedBucket source(256, 256, 32);
    CPB_MipMap map(&source.Bucket());
    constexpr int32_t kTexel = 1 << 17;
    struct Case {
        float du, dv, slope;
        int level;
    } cases[] = {
        {0, 0, 0, 0},         {1, 0, 0, 0},  {0, -1, 0.5f, 0}, {4, 0, 0, 2},        {0, 4, 0, 2},
        {-16, 0, 0, 4},       {3, -3, 0, 2}, {6, 0, 1, 2},     {6, 0, 0, 3},        {2.5f, 0, 0, 1},
        {12000, 12000, 0, 7}, {6, 0, -1, 2}, {4, 0, NAN, 0},   {4, 0, INFINITY, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PB_SelectLineMip(map, int32_t(c.du * kTexel), int32_t(c.dv * kTexel), c.slope), c.level)
            << c.du << ", " << c.dv << " at slope " << c.slope;
    // The polygons' bias factor scales the lines' footprint too.
    map.mMipBias = 4;
    EXPECT_EQ(PB_SelectLineMip(map, kTexel, 0, 0), 2);
}

namespace {

/// The level a textured line picks in a context, found by painting every level a colour of its own. The line runs
/// from (2, 2) along `dx`, `dy` pixels and steps `texelsPerPixel` texels of the `side` wide texture along u for each
/// pixel of its length.
int DrawnLineLevel(int side, float texelsPerPixel, int dx, int dy) {
    constexpr int kTarget = 64;
    Target t(kTarget, kTarget);
    std::vector<uint32_t> texels(size_t(side) * side, 0xFF000000);
    if (!BindPaintedLevels(t, texels, side))
        return -1;
    const float length = std::sqrt(float(dx * dx + dy * dy));
    std::vector<CPB_Point3d> points = {{2.5f, 2.5f, 0.5f}, {2.5f + dx, 2.5f + dy, 0.5f}};
    std::vector<CPB_Point2d> uvs = {{0, 0.5f}, {length * texelsPerPixel / side, 0.5f}};
    t.c->SetVerticesArray(points.data(), 3, 2);
    t.c->SetTextureCoordsArray(uvs.data(), 2, 2);
    t.c->SetAntiAlias(0);
    t.c->SetRenderMode(CPB_Context3d::kRenderTexture);
    TransformAll(*t.c);
    const uint32_t ends[2] = {0, 1};
    const CPB_Point3d white{1, 1, 1};
    t.c->RenderLines(ends, 2, &white);
    return int(t.bucket.Pixel(2 + dx / 2, 2 + dy / 2) & 0xFF);
}

}  // namespace

TEST(MipMap, TexturedLinesPickTheLevelThatGlPicks) {
    // Minified along the line only, as a line drawn along a texture's rows is: the level of the texels one pixel of
    // the line's length steps, across and diagonally.
    for (const int side : {64, 256, 1024})
        for (const float ratio : {1.0f, 4.0f, 16.0f})
            for (const auto& [dx, dy] : {std::pair{56, 0}, {0, 56}, {40, 40}}) {
                const int expected = std::min(int(std::log2(ratio)), int(std::log2(side - 1)));
                EXPECT_EQ(DrawnLineLevel(side, ratio, dx, dy), expected)
                    << side << " wide at " << ratio << ":1 along " << dx << ", " << dy;
            }
}
