/*
 * Draws squares and lines through the 3D raster into a 100 by 100 canvas and checks pixels, depth
 * rows and return values. SquarePoly supplies the shape, Draw sets a red tone and passes on its
 * own copy, and the canvas shows what survived depth, facing, clipping and alpha tests. Depth
 * outlasts a call, so a second face at the same z leaves no ink until the depth is cleared.
 */
#include <gtest/gtest.h>

#include "gfx/raster/qk_raster3d.h"
#include "tests/gfx/support/canvas.h"
#include "tests/gfx/support/polygons.h"
#include "tests/gfx/support/test_images.h"

namespace {

class Raster3D : public testing::Test {
protected:
    Raster3D() { fRaster.SetDest(fCanvas); }

    bool Draw(QK_poly poly, uint8_t red = 255) {
        fRaster.SetColor(red, 0, 0);
        return fRaster.DrawPoly(&poly);
    }
    int RedAtCenter() const { return fCanvas.PixelColor(50, 50).r; }

    Canvas fCanvas{100, 100};
    QK_Raster3D fRaster;
};

// With a count of 2 just corners 0 and 1 remain, both on the left, so corner 1 is moved to the
// right and both get y 0. The line then crosses the centre.
QK_poly LevelLine(float z) {
    QK_poly line = SquarePoly(kPolyFlat, 0.9f, z);
    line.count = 2;
    line.vertices[1].x = 0.9f;
    line.vertices[0].y = line.vertices[1].y = 0;
    return line;
}

}  // namespace

TEST_F(Raster3D, OnlyWhatIsNearerIsDrawnAndLinesWinOnTheirSurface) {
    EXPECT_EQ(fRaster.GetZRow(0)[0], static_cast<int32_t>(0x80080000));
    for (const bool integerDepth : {true, false}) {
        fRaster.SetDestFixed(fCanvas, nullptr, integerDepth);
        EXPECT_EQ(fRaster.GetZRow_f(0) == nullptr, integerDepth);
        // Greater z is nearer: 2 covers 1, 3 loses at equal depth and 4 lies behind. The second
        // pass expects 2 again where the first left 6, so SetDestFixed has to start with fresh
        // depth.
        Draw(SquarePoly(kPolyFlat, 0.5f, -0.5f), 1);
        Draw(SquarePoly(kPolyFlat, 0.5f, 0.5f), 2);
        Draw(SquarePoly(kPolyFlat, 0.5f, 0.5f), 3);
        Draw(SquarePoly(kPolyFlat, 0.5f, 0.0f), 4);
        // Lines are favoured by about 20 depth steps. At 21 steps behind, the line shows at x 10,
        // beside the square, but not at the centre; at 19 it wins there too.
        Draw(LevelLine(0.5f - 21 / kPolyDepthRange), 5);
        EXPECT_EQ(RedAtCenter(), 2);
        EXPECT_EQ(fCanvas.PixelColor(10, 50).r, 5);
        Draw(LevelLine(0.5f - 19 / kPolyDepthRange), 6);
        EXPECT_EQ(RedAtCenter(), 6);
    }
}

TEST_F(Raster3D, FacesAreClippedAtTheNearPlane) {
    // True means the face was accepted, not that it left ink.
    EXPECT_TRUE(Draw(SquarePoly(kPolyFlat, 0.5f, 1.5f)));
    EXPECT_EQ(fCanvas.CountInked(), 0);
    QK_poly slope = SquarePoly(kPolyFlat, 0.5f);
    // The right side rises to z 2 while the left stays at 0, so z reaches the near plane at 1
    // halfway across, and ink ends at column 49.
    slope.vertices[2].z = slope.vertices[3].z = 2;
    Draw(slope);
    EXPECT_EQ(fCanvas.InkedRect(), QK_Rect(25, 25, 49, 74));
}

TEST_F(Raster3D, BackFacesAreRemovedOrDrawnAsOutline) {
    const QK_poly front = SquarePoly(kPolyFlat, 0.5f);
    QK_poly back = front;
    // Swapping opposite corners reverses the winding and keeps the shape.
    std::swap(back.vertices[1], back.vertices[3]);
    for (const bool reversed : {false, true}) {
        fRaster.EnableBackfaceRemoval(reversed);
        EXPECT_EQ(Draw(front), !reversed);
        EXPECT_EQ(Draw(back), reversed);
    }

    fRaster.DisableBackfaceRemoval();
    fRaster.ClearZ();
    fRaster.SetToonModeOn(false, QK_Matrix(), {77, 0, 0, 255}, 0.25f);
    Draw(back);
    EXPECT_EQ(RedAtCenter(), 77);
    // The square lies at z 0, yet 8192 is stored, the depth that z 0.25 has in the plain raster's
    // box test.
    EXPECT_EQ(fRaster.GetZRow(50)[50], 8192 * kFixedOne);
}

TEST_F(Raster3D, ShadingTonesAndAlphaTests) {
    // An empty expected colour means the pixel is dropped, and then its depth must stay cleared
    // too. Map red 127 drops a textured pixel and 128 keeps it; alpha 128 fails the alpha test and
    // 129 passes. Three-tone shading works in steps: 0.4 halves 200 to 100, where smooth shading
    // would give 80.
    const struct {
        uint8_t type;
        float intensity;
        uint8_t texelAlpha;
        uint8_t mapRed;
        rgb_color expected;
    } cases[] = {
        {kPolyFlatShaded, 0.5f, 255, 0, {127, 0, 0, 255}},
        {kPolyFlatThreeTone, 0.6f, 255, 0, {190, 0, 0, 255}},
        {kPolyTextureShaded, 0.5f, 9, 128, {100, 50, 0, 9}},
        {kPolyTextureThreeTone, 0.4f, 9, 128, {100, 50, 0, 9}},
        {kPolyTexture, 0, 255, 127, {}},
        {kPolyTextureAlphaTest, 0, 128, 255, {}},
        {kPolyTextureAlphaTest, 0, 129, 255, {200, 100, 0, 255}},
        {kPolyTextureKeyed, 0, 255, 255, {}},
    };
    for (const auto& [type, intensity, texelAlpha, mapRed, expected] : cases) {
        const QK_BaseImage texture = SolidImage(4, 4, {200, 100, 0, texelAlpha});
        const QK_BaseImage map = SolidImage(3, 7, {mapRed, 0, 0, 0});
        fRaster.SetTexture(texture);
        fRaster.SetOpacityMap(map);
        // The squares share one z, and equal depth is rejected, so without this the later cases
        // would draw nothing.
        fRaster.ClearZ();
        fCanvas.Clear(0, 0, 0, 0);
        QK_poly poly = SquarePoly(type, 0.1f);
        for (QK_polyVertex& vertex : poly)
            vertex.intensity = intensity;
        Draw(poly);
        EXPECT_EQ(fCanvas.PixelColor(50, 50), expected) << int{type};
        EXPECT_EQ(fRaster.GetZRow(50)[50] == QK_Raster3D::kClearedDepth, expected == rgb_color{}) << int{type};
    }
}

TEST_F(Raster3D, PerspectiveTexturesCrowdTowardTheFarSide) {
    Canvas halves(100, 1);
    halves.FillRect({50, 0, 99, 0});
    fRaster.SetTexture(halves);
    QK_poly wall = SquarePoly(kPolyPerspectiveTexture, 1);
    for (const int far : {2, 3}) {
        // With x and w both 3 the far side still projects to the right edge. The texture's middle
        // falls where (t/3) / (1 - 2t/3) is 0.5, at t = 0.75 or column 75; plain linear mapping
        // would put it at 50.
        wall.vertices[far].w = 3;
        wall.vertices[far].x = 3;
    }
    Draw(wall);
    EXPECT_NEAR(fCanvas.InkedRect().value().left, 75, 1);
}
