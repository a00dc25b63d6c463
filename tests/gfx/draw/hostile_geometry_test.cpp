/*
 * Feeds pseudo-random shapes, with infinities, huge values and NaN among their coordinates, to the
 * 2D drawing calls and the polygon rasters. The target is a view into the middle of a larger
 * canvas, so a write that misses it lands in the margin, where it can be counted. Numbers supplies
 * every choice from one fixed seed, so a failing round comes back when the same build runs again.
 * Adding or removing a draw of a number changes all the rounds after it.
 */
#include <gtest/gtest.h>

#include <limits>
#include <random>

#include "gfx/raster/qk_raster3d.h"
#include "tests/gfx/support/canvas.h"
#include "tests/gfx/support/polygons.h"
#include "tests/gfx/support/test_images.h"

namespace {

// 32 by 32 pixels, with a margin of 8 on each side of the 48 by 48 surround.
constexpr QK_Rect kTarget(8, 8, 39, 39);

/// Mostly coordinates near the target, and among them every kind of number that breaks a conversion.
class Numbers {
public:
    // From 0 to limit - 1; limit must be above zero.
    int Below(int limit) { return static_cast<int>(fEngine() % limit); }

    float operator()() {
        constexpr float kInfinity = std::numeric_limits<float>::infinity();
        constexpr float kWild[] = {
            std::numeric_limits<float>::quiet_NaN(), kInfinity, 3e38f, 1e20f, 3e9f, 7e4f, 1e-30f, 0};
        if (Below(8) == 0)
            return kWild[Below(std::size(kWild))] * (Below(2) ? 1.0f : -1.0f);
        // From -9 to 40.99, so shapes cross each edge of the 32 pixel target.
        return static_cast<float>(Below(5000)) / 100 - 9;
    }
    QK_Vector2 Point() { return {(*this)(), (*this)()}; }
    int Int() { return TruncateToInt((*this)()); }
    // The sides are drawn independently, so left may exceed right and top may exceed bottom.
    QK_Rect Rect() { return {Int(), Int(), Int(), Int()}; }

    QK_poly Poly() {
        QK_poly poly = SquarePoly(Below(kPolyPerspectiveFiltered + 1), 0.7f);
        // May be 0, 1 or 2, too few for an area.
        poly.count = Below(QK_poly::kMaxVertices + 1);
        for (int i = Below(6); i > 0; --i)
            poly.vertices[Below(4)][Below(kPolyValueCount)] = (*this)() / 20;
        return poly;
    }

private:
    std::mt19937 fEngine{7};
};

// Starts from a reset, because the same graphics object serves all rounds. The mask is popped in
// half of them, so that the mask modes also run without one.
void ChooseState(QK_Graphics& g, Numbers& n) {
    g.ResetState();
    g.BeginDraw();
    g.SetColor(200, 30, 30, n.Below(2) ? 255 : 150);
    g.SetSmoothing(n.Below(2));
    g.EnableExternalRaster(n.Below(2));
    g.SetPenWidth(n.Below(4));
    g.SetBezierMaxSubdivision(16);
    g.SetSpecialBezierOptions({.startCap = n.Below(2) == 0, .endCap = n.Below(2) == 0});
    g.PushMask(true);
    g.SetDrawMode(n.Below(2) ? kDrawNormal : n.Below(32));
    if (n.Below(2))
        g.PopMask();
    if (n.Below(4) == 0)
        g.SetClipRect(n.Rect());
    if (n.Below(6) == 0)
        g.EnableBezierNoise(n(), 16, 1);
    if (n.Below(4) == 0) {
        QK_Matrix matrix;
        // One entry of the matrix is replaced. On the diagonal's last place this can make w zero,
        // negative or NaN.
        matrix.m[n.Below(4)][n.Below(4)] = n() / 50;
        g.ApplyMatrix(matrix);
    }
}

void DrawSomething(QK_Graphics& g, Numbers& n, const QK_image* picture) {
    const QK_Vector2 curve[] = {n.Point(), n.Point(), n.Point(), n.Point()};
    QK_poly poly = n.Poly();
    // 13 goes to the default, so a new case needs a higher limit here to be reached.
    switch (n.Below(14)) {
        case 0: return g.DrawLine(n(), n(), n(), n());
        case 1: return g.DrawBezier(curve);
        case 2: return g.DrawBezierThick(curve, n(), n(), n() / 40, n() / 10);
        case 3: return g.FillRoundedRect(n.Rect(), n.Int());
        case 4: return g.FillCircle(n.Point(), n());
        case 5: return g.FillRect(n.Rect());
        case 6: return g.FrameOval(n.Rect());
        case 7: return g.DrawFatMarker(n(), n(), n());
        case 8: return g.FrameFatMarker(n(), n(), n());
        case 9: return g.StretchBlit(picture, n(), n(), n(), n(), true);
        case 10: return g.BlitAlpha(picture, n(), n(), true);
        case 11: return g.SelectionRect(n.Rect(), true);
        case 12: return g.RoundedGradientFill(n.Rect(), n.Below(5), true, {1, 1, 1, 255}, {9, 9, 9, 255});
        default: g.DrawPoly(&poly, true);
    }
}

}  // namespace

TEST(HostileGeometry, EveryWriteLiesInTheTouchedRectangleInsideTheTarget) {
    const QK_BaseImage picture = RandomImage(5, 3);
    Numbers numbers;
    for (const int bits : {32, 16}) {
        Canvas surround(48, 48, bits);
        const QK_image target = surround.Image()->View(kTarget);
        QK_Graphics graphics(&target);
        graphics.SetTexture(picture);
        int drawn = 0;
        for (int round = 0; round < 1500; ++round) {
            ChooseState(graphics, numbers);
            DrawSomething(graphics, numbers, picture);
            drawn += graphics.TouchedRect().has_value();
            // Wipes just the rectangle reported as touched. Ink that remains anywhere in the
            // surround was written outside that rectangle or outside the target.
            graphics.ClearTouchedRect({});
            ASSERT_EQ(surround.CountInked(), 0) << "round " << round;
        }
        // Guards against passing because nearly every shape was rejected.
        EXPECT_GT(drawn, 500);
    }
}

TEST(HostileGeometry, PolygonsStayInsideTheDestination) {
    const QK_BaseImage picture = RandomImage(5, 3);
    Canvas surround(48, 48);
    const QK_image target = surround.Image()->View(kTarget);
    QK_Raster flat;
    QK_Raster3D deep;
    flat.SetDest(&target);
    Numbers numbers;
    for (int round = 0; round < 4000; ++round) {
        deep.SetDestFixed(&target, nullptr, round % 8 != 0);
        // Binds to one of the two rasters without copying, so settings made below stay with that
        // raster.
        QK_Raster& raster = numbers.Below(2) ? flat : deep;
        raster.SetTexture(numbers.Below(8) ? picture.Image() : nullptr);
        raster.SetOpacityMap(numbers.Below(2) ? picture.Image() : nullptr);
        raster.AllowRepeatingTextures(numbers.Below(2));
        QK_poly poly = numbers.Poly();
        numbers.Below(2) ? raster.DrawPoly(&poly) : raster.DrawPoly_f(&poly);
    }
    // Nothing is wiped between rounds, so one look at the end covers them all. Equality asks for
    // two things: no ink in the margin, and polygons that reached all four sides of the target.
    EXPECT_EQ(surround.InkedRect(), kTarget);
}
