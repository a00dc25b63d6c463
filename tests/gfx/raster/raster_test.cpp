/*
 * Checks the plain raster, which keeps no depth between faces here, through its two paths:
 * DrawPoly and DrawPoly_f. The fixture draws a copy of a polygon into a 100 by 100 canvas, and the
 * tests compare coverage, the reported box, the mix of source and pixel, and texture sampling. The
 * two paths differ in which pixels they cover and in which polygon kinds they draw, so
 * expectations are given for each path.
 */
#include <gtest/gtest.h>

#include "gfx/raster/poly_scan.h"
#include "gfx/raster/qk_raster.h"
#include "tests/gfx/support/canvas.h"
#include "tests/gfx/support/polygons.h"
#include "tests/gfx/support/test_images.h"

namespace {

class Raster : public testing::Test {
protected:
    Raster() { fRaster.SetDest(fCanvas); }

    bool Draw(QK_poly poly, bool floatEdges = false) {
        return floatEdges ? fRaster.DrawPoly_f(&poly) : fRaster.DrawPoly(&poly);
    }

    Canvas fCanvas{100, 100};
    QK_Raster fRaster;
};

}  // namespace

TEST_F(Raster, CoverageFollowsPixelCentresOrIndices) {
    // Edges at 25 and 75 cover the pixels whose centres lie between them, 25 to 74. The float path
    // goes by the index itself and takes 26 to 75.
    EXPECT_TRUE(Draw(SquarePoly(kPolyFlat, 0.5f)));
    EXPECT_EQ(fCanvas.InkedRect(), QK_Rect(25, 25, 74, 74));
    fCanvas.Clear(0, 0, 0, 0);
    fRaster.SetScanDoubling(true);
    // This kind is used because the float path leaves the pixel alone for kPolyFlat. With scan
    // doubling it fills every second row, 26 to 74, which makes 25 rows of 50 pixels.
    EXPECT_TRUE(Draw(SquarePoly(kPolyGouraudAlpha, 0.5f), true));
    EXPECT_EQ(fCanvas.InkedRect(), QK_Rect(26, 26, 75, 74));
    EXPECT_EQ(fCanvas.CountInked(), 50 * 25);
}

TEST_F(Raster, NeighboursShareNoPixelAndLeaveNoGap) {
    const QK_poly square = SquarePoly(kPolyFlat, 0.5f);
    int total = 0;
    // The halves meet on the diagonal from corner 0 to corner 2. They are counted on separate
    // clears, so a pixel drawn by both would push the total above 2500 and a gap would pull it
    // below. Corner 3 also gives the opposite winding, which must be drawn as well.
    for (const int corner : {1, 3}) {
        QK_poly half = square;
        half.count = 3;
        half.vertices[1] = square.vertices[corner];
        fCanvas.Clear(0, 0, 0, 0);
        Draw(half);
        total += fCanvas.CountInked();
    }
    EXPECT_EQ(total, 50 * 50);
}

TEST_F(Raster, TheBoxHoldsWhatWasFilledWithinTheDestination) {
    const auto shifted = [](float dx) {
        QK_poly poly = SquarePoly(kPolyFlat, 0.5f, 0.25f);
        for (QK_polyVertex& vertex : poly)
            vertex.x += dx;
        return poly;
    };
    PolyBounds box{};
    // Shifted by -2 the square ends at x -1.5, wholly outside, so neither the draw nor the box
    // succeeds.
    EXPECT_FALSE(Draw(shifted(-2)));
    EXPECT_FALSE(fRaster.GetBBox(&box.minX, &box.minY, &box.maxX, &box.maxY));
    EXPECT_TRUE(Draw(shifted(-1)));
    EXPECT_TRUE(fRaster.GetBBox(&box.minX, &box.minY, &box.maxX, &box.maxY));
    EXPECT_EQ(box.minX, 0);
    // Shifted by -1 its right edge is at -0.5, or 25 in pixels. The box holds that edge, one past
    // the last filled column, while the left side is cut to 0.
    EXPECT_EQ(box.maxX, 25);
    EXPECT_TRUE(fRaster.GetZRange(&box.minZ, &box.maxZ));
    EXPECT_EQ(box.maxZ, 8192);
}

TEST_F(Raster, EachKindCombinesItsSourceWithThePixel) {
    const rgb_color under = {100, 100, 100, 100};
    const rgb_color texel = {200, 50, 0, 127};
    // Texel alpha 127 is about half, so 200 over 100 gives 150, 50 gives 75 and 0 gives 50. The
    // alphas are added: 100 + 127 = 227.
    const rgb_color composited = {150, 75, 50, 227};
    // The fixed column is for DrawPoly and the exact column for DrawPoly_f; `under` means that the
    // path leaves the pixel as it was. Averaging gives (127 + 100) / 2 = 113 for alpha, and the
    // difference kind sets alpha to 255.
    const struct {
        uint8_t type;
        rgb_color fixed;
        rgb_color exact;
    } cases[] = {
        {kPolyFlat, {255, 0, 0, 255}, under},
        {kPolyFlatShaded, {253, 0, 0, 255}, under},
        {kPolyGouraud, {255, 255, 255, 255}, under},
        {kPolyGouraudAlpha, {255, 255, 255, 127}, {255, 255, 255, 127}},
        {kPolyCallback, under, texel},
        {kPolyCallbackComposited, under, composited},
        {kPolyTextureShaded, under, under},
        {kPolyTexture, texel, under},
        {kPolyTextureAverage, {150, 75, 50, 113}, under},
        {kPolyTextureDifference, {100, 50, 100, 255}, under},
        {kPolyTextureKeyed, texel, under},
        {kPolyTextureComposited, composited, composited},
        {kPolyTextureFiltered, composited, composited},
    };
    const QK_BaseImage texture = SolidImage(4, 4, texel);
    fRaster.SetTexture(texture);
    // The callback ignores the coordinates and returns the colour behind its data pointer, so that
    // colour must outlive the drawing. It is just read, which makes the const_cast harmless.
    fRaster.SetTextureCallback([](float, float, void* data) { return *static_cast<rgb_color*>(data); },
                               const_cast<rgb_color*>(&texel));
    fRaster.SetColor(255, 0, 0);
    for (const auto& [type, fixed, exact] : cases) {
        for (const bool floatEdges : {false, true}) {
            QK_poly poly = SquarePoly(type, 0.1f);
            for (QK_polyVertex& vertex : poly)
                vertex.intensity = vertex.a = 0.5f;
            fCanvas.Clear(under);
            Draw(poly, floatEdges);
            EXPECT_EQ(fCanvas.PixelColor(50, 50), floatEdges ? exact : fixed) << int{type} << ", " << floatEdges;
        }
    }
}

TEST_F(Raster, ATextureOfTheDestinationsSizeIsCopiedColumnForColumn) {
    const QK_BaseImage texture = RandomImage(100, 1);
    fRaster.SetTexture(texture);
    Draw(SquarePoly(kPolyTexture, 1));
    // The texture is one row high, so row 40 stands for any other. Rectangles include their last
    // pixel, hence 99 for a width of 100.
    const QK_image row = fCanvas.Image()->View({0, 40, 99, 40});
    EXPECT_EQ(MaxDifference(&row, texture), 0);
}

TEST_F(Raster, FilteringBesideATransparentTexelDoesNotDarken) {
    Canvas texture(2, 2);
    texture.SetColor(255, 0, 0);
    texture.FillRect({0, 0, 0, 0});
    fRaster.SetTexture(texture);
    rgb_color sample;
    // Halfway between the red texel and an empty one, alpha halves to 128 but red stays 255,
    // because colours are weighted by alpha. A plain average would darken red to 128.
    fRaster.SampleTexture(kFixedOne / 2, 0, &sample);
    EXPECT_EQ(sample, (rgb_color{255, 0, 0, 128}));
    // Both positions lie outside the texel centres, so the red texel is reached by wrapping and
    // has a quarter of the weight: 255 / 4 rounds to 64.
    fRaster.SampleTexture(-kFixedOne / 2, 3 * kFixedOne / 2, &sample);
    EXPECT_EQ(sample, (rgb_color{255, 0, 0, 64})) << "wraps on both axes";
}
