#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "raster3d/pb_context.h"
#include "raster3d/pb_scanner_pick.h"
#include "tests/raster3d/support/context_fixture.h"

// The render modes that draw other than filled colour: lines and points, intensity ramps, picking and the shadow
// buffer, and the entry points that feed them.

namespace {

using C = CPB_Context3d;

/// Pixels whose colour is not black.
int Lit(GuardedBucket& b) {
    int n = 0;
    for (int y = 0; y < b.Bucket().mHeight; ++y)
        for (int x = 0; x < b.Bucket().mWidth; ++x)
            n += (b.Pixel(x, y) & 0xFFFFFF) != 0;
    return n;
}

/// Vertices in screen pixels, in front of the near plane, transformed.
void Points(C& c, std::vector<CPB_Point3d>& v) {
    c.SetVerticesArray(v.data(), 3, uint32_t(v.size()));
    c.SetBackFaceCulling(0);
    Transform(c);
}

TEST(ContextModes, LinesAndPointsFollowTheirIndexLists) {
    Target t(64, 16);
    std::vector<CPB_Point3d> v = {{2, 8, 0.5f}, {12, 8, 0.5f}, {22, 8, 0.5f}, {32, 8, 0.5f}, {42, 8, 0.5f}};
    Points(*t.c, v);
    const uint32_t idx[5] = {0, 1, 2, 3, 4};
    const CPB_Point3d white{1, 1, 1};
    t.c->SetRenderMode(C::kRenderFlat);
    t.c->RenderLines(idx, 5, &white);  // (0, 1) and (2, 3) only
    EXPECT_NE(t.bucket.Pixel(7, 8) & 0xFFFFFF, 0u);
    EXPECT_EQ(t.bucket.Pixel(17, 8) & 0xFFFFFF, 0u);
    EXPECT_NE(t.bucket.Pixel(27, 8) & 0xFFFFFF, 0u);
    EXPECT_EQ(t.bucket.Pixel(37, 8) & 0xFFFFFF, 0u);
    t.c->ClearZBuffer(nullptr);
    t.c->RenderLineStrip(idx, 5, &white);
    EXPECT_NE(t.bucket.Pixel(17, 8) & 0xFFFFFF, 0u);
    EXPECT_NE(t.bucket.Pixel(37, 8) & 0xFFFFFF, 0u);
    // An indexed form leaves no index list behind.
    const uint32_t normals[5] = {};
    t.c->SetTextureIndices(idx);
    t.c->RenderLineStrip(idx, normals, nullptr, 5, &white);
    EXPECT_EQ(t.c->normalIndices, nullptr);
    EXPECT_EQ(t.c->textureIndices, nullptr);
    t.bucket.Fill(0);
    t.c->ClearZBuffer(nullptr);
    t.c->SetRenderMode(C::kRenderPoints);
    t.c->RenderPointCloud(idx, 5, &white);
    EXPECT_NE(t.bucket.Pixel(22, 8) & 0xFFFFFF, 0u);
    EXPECT_EQ(t.bucket.Pixel(17, 8) & 0xFFFFFF, 0u);
    EXPECT_TRUE(t.bucket.GuardsIntact());
}

TEST(ContextModes, ImmediateLinesTakeTheirAlphaOnTheScannersScale) {
    const struct {
        float alpha;
        bool drawn;
    } cases[] = {{300, true}, {-1, true}, {256, true}, {0.5f, false}};
    for (const auto& k : cases) {
        Target t(16, 8);
        const CPB_Point3d white{1, 1, 1};
        t.c->SetAntiAlias(0);
        t.c->RenderLine(1, 4.5f, 14, 4.5f, &white, k.alpha);
        EXPECT_EQ((t.bucket.Pixel(8, 4) & 0xFFFFFF) == 0xFFFFFF, k.drawn) << k.alpha;
    }
    Target t(16, 8);
    t.c->RenderPoint(8, 4, 0xFF0000u, 64);  // the large point ignores the alpha
    EXPECT_EQ(t.bucket.Pixel(8, 4) & 0xFFFFFF, 0xFF0000u);
}

TEST(ContextModes, WireframeDrawsTheOutlineOnly) {
    for (bool clipped : {false, true}) {
        Target t(32, 32);
        std::vector<CPB_Point3d> v = {{4, 4, 0.5f}, {28, 4, 0.5f}, {28, 28, 0.5f}, {4, 28, 0.5f}, {0, 0, 0.01f}};
        Points(*t.c, v);
        ASSERT_EQ(t.c->ZClipped(), 1);  // the fifth vertex lies behind the near plane
        if (!clipped)
            t.c->SetZClipped(0);
        t.c->SetRenderMode(C::kRenderWireframe);
        const uint32_t quad[4] = {0, 1, 2, 3};
        t.c->RenderPolygon(quad, 4, nullptr);
        EXPECT_NE(t.bucket.Pixel(16, 4) & 0xFFFFFF, 0u) << clipped;
        EXPECT_EQ(t.bucket.Pixel(16, 16) & 0xFFFFFF, 0u) << clipped;
        EXPECT_TRUE(t.bucket.GuardsIntact());
    }
}

TEST(ContextModes, IntensityAndSketchDrawThroughTheMaterialsRamps) {
    for (uint32_t mode : {uint32_t(C::kRenderIntensity), uint32_t(C::kRenderSketch)}) {
        Target t(32, 32);
        DrawScreenTriangles(*t.c, {{{0, 0, 0.5f}, {32, 0, 0.5f}, {0, 32, 0.5f}}}, mode);
        EXPECT_GT(Lit(t.bucket), 400) << mode;
    }
}

TEST(ContextModes, EnvironmentModesNeedTheirMap) {
    Target t(32, 32);
    // With its map bound (and normals given) the mode is kept; the spans that read the map come with their own
    // families.
    DrawScreenTriangles(*t.c, {{{0, 0, 0.5f}, {32, 0, 0.5f}, {0, 32, 0.5f}}}, C::kRenderEnvironment);
    t.c->ValidateSettings();
    EXPECT_EQ(t.c->GetRenderMode(), uint32_t(C::kRenderEnvironment));
    EXPECT_TRUE(t.bucket.GuardsIntact());
    // Without a 256 x 256 map it cannot be drawn.
    std::vector<uint32_t> small(128 * 128);
    CPB_PixelBucket map = DescribeTexture(small.data(), 128, 128);
    std::vector<uint32_t> texels(64 * 64);
    CPB_PixelBucket texture = DescribeTexture(texels.data(), 64, 64);
    t.c->SetTexture(&map, 0, 0, C::kChannelEnvironment);
    t.c->SetTexture(&texture, 0, 0, C::kChannelTexture);
    t.c->SetRenderMode(C::kRenderEnvironmentTexture);
    t.c->ValidateSettings();
    EXPECT_EQ(t.c->GetRenderMode(), uint32_t(C::kRenderTexture));
    EXPECT_EQ(t.c->SetTexture(&map, 0, 0, 3), 0);
}

TEST(ContextModes, AGeneratedEnvironmentMapIsBoundUntilFreed) {
    Target t(16, 16);
    EXPECT_EQ(t.c->GetEnvMap(), nullptr);
    ASSERT_EQ(t.c->GenerateEnvMap(), 1);
    ASSERT_NE(t.c->GetEnvMap(), nullptr);
    EXPECT_EQ(t.c->GetEnvMap()->mWidth, 256);
    EXPECT_EQ(t.c->envTexture->mBaseAddr, t.c->GetEnvMap()->mBaseAddr);
    uint32_t centre;
    std::memcpy(&centre, t.c->GetEnvMap()->PixelPtr(128, 128), 4);
    EXPECT_NE(centre & 0xFFFFFF, 0u);  // the lit ball
    t.c->FreeEnvMap();
    EXPECT_EQ(t.c->GetEnvMap(), nullptr);
    EXPECT_EQ(t.c->envTexture, nullptr);
}

TEST(ContextModes, BumpMapsAreEmbossedAndLeaveWithTheirEntry) {
    Target t(16, 16);
    std::vector<uint32_t> flat(8 * 8, 0xFF808080);
    const CPB_PixelBucket picture = DescribeTexture(flat.data(), 8, 8);
    ASSERT_EQ(t.c->SetTexture(&picture, 5, 0, C::kChannelBump), 1);
    ASSERT_TRUE(t.c->bumpBucket.mValid);
    EXPECT_EQ(t.c->bumpBucket.mDepth, 8);
    EXPECT_EQ(*t.c->bumpBucket.PixelPtr(3, 3), 0x77);  // a flat picture has no slope
    EXPECT_EQ(t.c->IsTextureResident(5), 1);
    t.c->DeleteTexture(5);
    EXPECT_FALSE(t.c->bumpBucket.mValid);
    EXPECT_EQ(t.c->SetTexture(nullptr, 0, 0, C::kChannelBump), 1);
}

TEST(ContextModes, PickingRecordsHitsInsteadOfPixels) {
    Target t(32, 32);
    t.c->SetRenderHint(16u, 0u);
    std::vector<CPB_Point3d> v = {{2, 2, 0.5f},  {20, 2, 0.5f},  {2, 20, 0.5f},
                                  {6, 6, 0.25f}, {28, 6, 0.25f}, {6, 28, 0.25f}};
    Points(*t.c, v);
    t.c->SetRenderMode(C::kRenderPick);
    t.c->SetPickID(7);
    const uint32_t first[3] = {0, 1, 2}, second[3] = {3, 4, 5};
    t.c->RenderTriangles(first, 3, nullptr);
    t.c->SetPickID(9);
    t.c->RenderTriangles(second, 3, nullptr);
    EXPECT_EQ(Lit(t.bucket), 0);
    ASSERT_EQ(t.c->GetPickCount(), 2u);
    const auto* hits = static_cast<const CPB_ScannerPick::sZID*>(t.c->GetPickArray(1));
    ASSERT_NE(hits, nullptr);
    EXPECT_EQ(hits[0].id, 7u);  // farther first
    EXPECT_EQ(hits[1].id, 9u);
    t.c->SetRenderHint(1000u, 0u);
    EXPECT_EQ(t.c->GetPickCount(), 3u);
    t.c->ClearPickArray();
    EXPECT_EQ(t.c->GetPickCount(), 0u);
    EXPECT_EQ(t.c->GetPickArray(1), nullptr);
    // By position: a hit for every pixel that is nearer, and the background hint adds nothing.
    t.c->SetRenderHint(16u, 1u);
    t.c->RenderTriangles(second, 3, nullptr);
    EXPECT_GT(t.c->GetPickCount(), 100u);
    const uint32_t count = t.c->GetPickCount();
    t.c->SetRenderHint(1000u, 0u);
    EXPECT_EQ(t.c->GetPickCount(), count);
}

TEST(ContextModes, ModesThatLightDrawUnlitWithoutNormals) {
    for (uint32_t mode : {uint32_t(C::kRenderIntensity), uint32_t(C::kRenderSketch), uint32_t(C::kRenderGouraud),
                          uint32_t(C::kRenderWireframe), uint32_t(C::kRenderPoints)}) {
        Target t(16, 16);
        // Inside by more than a large point's arms.
        std::vector<CPB_Point3d> v = {{4, 4, 0.5f}, {12, 4, 0.5f}, {4, 12, 0.5f}};
        Points(*t.c, v);
        t.c->SetRenderMode(mode);
        t.c->ValidateSettings();
        EXPECT_EQ(t.c->GetRenderMode(), mode);
        const uint32_t tri[3] = {0, 1, 2};
        const CPB_Point3d grey{0.5f, 0.5f, 0.5f};
        t.c->RenderTriangles(tri, 3, &grey);  // no normal array is read
        EXPECT_GT(Lit(t.bucket), 0) << mode;
    }
}

TEST(ContextModes, AClippedLineTakesItsEndsColoursAndStopsAtTheNearPlane) {
    // With normals, and without: then the colours are copied unlit, as for a line wholly in front. With a third
    // normal, the normal slot just past the vertices holds a lit colour that the cut must leave alone.
    for (uint32_t normalCount : {2u, 0u, 3u}) {
        Target t(64, 8);
        // Perspective, with the second end behind the eye: the line is cut where it meets the near plane.
        std::vector<CPB_Point3d> v = {{-8, 0, 1}, {24, 0, -1}};
        std::vector<CPB_Point3d> n = {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}};
        std::vector<CPB_Point3d> colours = {{1, 0, 0}, {1, 0, 0}};
        t.c->SetVerticesArray(v.data(), 3, 2);
        t.c->SetNormalsArray(normalCount ? n.data() : nullptr, 3, normalCount);
        t.c->SetColorsArray(colours.data(), 3, 2);
        t.c->SetLightCache(C::kLightCacheNone);
        t.c->SetVPTranslate({32, 4, 0});
        const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0};
        t.c->TransformVertices(m, {1, 1, 1}, {}, 0);
        ASSERT_EQ(t.c->ZClipped(), 1);
        const CPB_Point3d kept{0.25f, 0.5f, 0.75f};
        t.c->litColors[2] = kept;
        t.c->SetRenderMode(C::kRenderGouraud);
        t.c->SetAntiAlias(0);
        const uint32_t ends[2] = {0, 1};
        t.c->RenderLines(ends, 2, nullptr);
        int red = 0;
        for (int x = 0; x < 64; ++x)
            red += (t.bucket.Pixel(x, 4) & 0xFFFFFF) == 0xFF0000 || (t.bucket.Pixel(x, 4) & 0xFF0000) > 0xF00000;
        EXPECT_GT(red, 4) << normalCount;
        EXPECT_TRUE(t.bucket.GuardsIntact());
        if (normalCount == 3) {
            EXPECT_EQ(t.c->litColors[2].z, kept.z);
        }
    }
}

TEST(ContextModes, ShadowModeWritesOnlyTheShadowBuffer) {
    Target t(16, 16);
    ASSERT_EQ(t.c->ClearShadowBuffer(), 1);
    DrawScreenTriangles(*t.c, {{{0, 0, 0.5f}, {16, 0, 0.5f}, {0, 16, 0.5f}}}, C::kRenderShadow);
    EXPECT_EQ(Lit(t.bucket), 0);
    const CPB_PixelBucket* shadow = t.c->GetShadowBucket();
    ASSERT_NE(shadow, nullptr);
    int32_t nearest[2];
    std::memcpy(nearest, shadow->PixelPtr(2, 2), 8);
    EXPECT_NE(nearest[0], 0);
    t.c->FreeShadowBuffer();
    DrawScreenTriangles(*t.c, {{{0, 0, 0.5f}, {16, 0, 0.5f}, {0, 16, 0.5f}}}, C::kRenderShadow);  // none: nothing
    EXPECT_TRUE(t.bucket.GuardsIntact());
}

}  // namespace
