/*
 * Draws textured polygons, brush strokes, masks and grids with XGraphics and compares the pixels
 * that come out with colours worked out beforehand. A fixture ties one drawing object to a 200 by
 * 100 image; a test sets texture, colour or matrix on it, draws through Fill or Stroke, and reads
 * the image back. Those settings stay in force until the test changes them, so the order of steps
 * within a test matters, while GoogleTest builds a new fixture for each test. Grids are checked by
 * counting the calls that draw their lines and curves.
 */
#include "engine/draw/x_graphics.h"

#include <gtest/gtest.h>

#include "gfx/gl/opengl.h"
#include "gfx/gl/qk_texture_cache.h"
#include "gfx/image/qk_color_ops.h"
#include "gfx/image/qk_image_ops.h"
#include "gfx/image/qk_mip_map.h"
#include "gfx/raster/qk_raster3d.h"
#include "tests/gfx/support/gl_context.h"
#include "tests/gfx/support/test_images.h"

namespace {

constexpr rgb_color kRed = QK_ColorOps::Red;
constexpr rgb_color kBlue = QK_ColorOps::Blue;
constexpr rgb_color kClear = QK_ColorOps::Clear;

// Corners run from left top through right top and right bottom to left bottom, with u and v going
// from 0 to 1, so the whole texture is stretched over the rectangle once.
QK_poly Quad(PolyType type, float left, float top, float right, float bottom) {
    QK_poly poly;
    poly.type = type;
    for (const QK_Vector2 corner : {QK_Vector2(0, 0), QK_Vector2(1, 0), QK_Vector2(1, 1), QK_Vector2(0, 1)}) {
        QK_polyVertex& vertex = poly.vertices[poly.count++];
        vertex.x = corner.x ? right : left;
        vertex.y = corner.y ? bottom : top;
        vertex.u = corner.x;
        vertex.v = corner.y;
    }
    return poly;
}

// Counts the primitives in place of drawing them, so the image it is attached to stays untouched
// by lines and curves.
class LineCounter : public XGraphics {
public:
    void _LineTo(int, int) override { ++fLines; }
    void _DrawBezier(const QK_Vector2*) override { ++fCurves; }

    int fLines = 0;
    int fCurves = 0;
};

class EngineGraphics : public testing::Test {
protected:
    EngineGraphics() {
        g.AttachToImage(fTarget);
        g.BeginDraw();
    }

    // The default rectangle reaches past all four edges of the target, so a fill covers each of
    // its pixels. The flag picks DrawPoly_f over DrawPoly, and the result is that call's own.
    bool Fill(PolyType type, bool exact = false, QK_Rect pixels = {-10, -10, 300, 300}) {
        QK_poly poly = Quad(type, pixels.left, pixels.top, pixels.right, pixels.bottom);
        return exact ? g.DrawPoly_f(&poly, false) : g.DrawPoly(&poly, false);
    }

    /// Clears the target, then strokes from (20, 50) to (180, 50).
    QK_BaseImage Stroke(float width, float jitter, float spacing, bool randomFrames, float tMax = 1) {
        // Control points a third of the length apart make x run evenly with t: x = 20 + 160t, so a
        // tMax of 0.5 ends the stroke at x = 100.
        const QK_Vector2 line[] = {{20, 50}, {73.3f, 50}, {126.7f, 50}, {180, 50}};
        fTarget.Clear(kClear);
        // Seeding anew before each stroke makes jitter and random frames repeat from call to call.
        g.SeedRandomNumber(5);
        g.BrushBezier(line, width, width, true, jitter, spacing, randomFrames, 0, tMax);
        // The next stroke clears the target, so callers that compare two strokes need a copy.
        QK_BaseImage copy;
        copy.CopyFrom(fTarget);
        return copy;
    }

    // Two square frames, one above the other: rows 0 to 15 are red and rows 16 to 31 blue.
    // FillRect counts its right and bottom edges as inside.
    static QK_BaseImage TwoFrameBrush() {
        QK_BaseImage brush = SolidImage(16, 32, kBlue);
        QK_ImageOps::FillRect(brush, {0, 0, 15, 15}, kRed);
        return brush;
    }

    rgb_color At(int x, int y) const { return ColorAt(fTarget, x, y); }

    // Declared before the graphics object that draws into it, so it is destroyed after it.
    QK_BaseImage fTarget{200, 100};
    XGraphics g;
};

TEST_F(EngineGraphics, CombinesTexelsWithTheTarget) {
    constexpr rgb_color kUnder = {100, 100, 100, 100};
    enum Extra { kNone, kTint, kColorBrush };
    // Keyed texels are all or nothing: alpha 127 leaves the target alone, while 128 replaces it,
    // alpha included, even at opacity 9. A colour brush ignores the opacity set with the colour,
    // so it paints fully at 0.
    const struct {
        PolyType type;
        rgb_color texel;
        uint8_t opacity;
        Extra extra;
        // Filtered texels mix by alpha times opacity, but alphas add up: at texel alpha 51, a
        // fifth, red is 200 × 0.2 + 100 × 0.8 = 120 and alpha 51 + 100 = 151. In the tinted case
        // red and green both become 64, and blue gains 255 × 51/255 = 51 to reach 115.
        rgb_color result;
    } cases[] = {
        {kPolyTextureKeyed, {200, 0, 40, 127}, 255, kNone, kUnder},
        {kPolyTextureKeyed, {200, 0, 40, 128}, 9, kNone, {200, 0, 40, 128}},
        {kPolyTextureKeyed, {200, 0, 40, 200}, 255, kTint, {64, 64, 115, 200}},
        {kPolyTextureFiltered, {200, 0, 40, 255}, 255, kNone, {200, 0, 40, 255}},
        {kPolyTextureFiltered, {201, 0, 40, 255}, 128, kNone, {150, 50, 70, 228}},
        {kPolyTextureFiltered, {200, 0, 40, 51}, 255, kNone, {120, 80, 88, 151}},
        {kPolyTextureFiltered, {200, 0, 40, 255}, 0, kColorBrush, {200, 0, 40, 255}},
        {kPolyTexture, {200, 0, 40, 255}, 255, kNone, kUnder},
    };
    for (const auto& test : cases) {
        const QK_BaseImage texture = SolidImage(1, 1, test.texel);
        g.SetTexture(texture);
        g.SetColor(0, 0, 0, test.opacity);
        g.SetColorBrush(test.extra == kColorBrush);
        // Tint outlasts a case, so it is switched off before the cases that do without it.
        g.DisableTextureTint();
        if (test.extra == kTint)
            g.SetTextureTint({0, 0, 255, 51});
        for (const bool exact : {false, true}) {
            fTarget.Clear(kUnder);
            Fill(test.type, exact);
            EXPECT_EQ(MaxDifference(fTarget, SolidImage(200, 100, test.result)), 0) << &test - cases << " " << exact;
        }
    }
}

TEST_F(EngineGraphics, OverlappingSoftStampsOfAColourBrushKeepTheirColour) {
    const QK_BaseImage texture = SolidImage(2, 2, {100, 50, 20, 60});
    g.SetTexture(texture);
    g.SetColorBrush(true);
    for (const bool exact : {false, true}) {
        fTarget.Clear(kClear);
        Fill(kPolyTextureFiltered, exact);
        Fill(kPolyTextureFiltered, exact);
        // The colour must not darken towards the clear background. The two paths differ in alpha:
        // DrawPoly adds 60 + 60 = 120, while DrawPoly_f covers what is left, 60 + 60 × (1 -
        // 60/255) = 106.
        EXPECT_EQ(At(9, 9), (rgb_color{100, 50, 20, uint8_t(exact ? 106 : 120)}));
    }
}

TEST_F(EngineGraphics, RefusesPolygonsThatCannotShow) {
    // No texture has been set yet, so a textured polygon is refused.
    EXPECT_FALSE(Fill(kPolyTextureFiltered));
    const QK_BaseImage shallow(64, 64, 8);
    g.SetTexture(shallow);
    // The result is not checked here; the transparency test at the end shows that nothing was
    // painted.
    Fill(kPolyTextureKeyed);

    const QK_BaseImage texture = SolidImage(4, 4, kRed);
    g.SetTexture(texture);
    for (const QK_Rect outside : {QK_Rect(-30, 0, -1, 50), QK_Rect(201, 0, 300, 50), QK_Rect(0, 101, 50, 150)})
        EXPECT_FALSE(Fill(kPolyTextureFiltered, false, outside));
    QK_poly broken = Quad(kPolyTextureFiltered, 0, 0, NAN, 1);
    EXPECT_FALSE(g.DrawPoly(&broken, true));
    QK_Matrix behind;
    // Gives each point a w of -1, which puts the polygon behind the viewer. It comes last because
    // the matrix stays applied.
    behind.m[3][3] = -1;
    g.ApplyMatrix(behind);
    EXPECT_FALSE(Fill(kPolyTextureFiltered));
    EXPECT_TRUE(QK_ImageOps::IsImageTransparent(fTarget));
}

TEST_F(EngineGraphics, PolygonsWriteAndObeyMasksAndReportWhatTheyTouch) {
    const QK_BaseImage texture = SolidImage(4, 4, kRed);
    g.SetTexture(texture);
    // The mask starts out empty: the square from 10 to 90 is added, then the one from 40 to 60
    // taken out, which leaves a frame. Right and bottom edges lie outside, so x = 90 stays clear.
    // Drawing into the mask paints no colour, as the clear pixel at (50, 50) shows.
    g.PushMask(false);
    g.SetDrawMode(kDrawAddToMask);
    Fill(kPolyTextureFiltered, false, {10, 10, 90, 90});
    g.SetDrawMode(kDrawClearFromMask);
    Fill(kPolyTextureFiltered, false, {40, 40, 60, 60});
    g.SetDrawMode(kDrawMasked);
    Fill(kPolyTextureFiltered);
    EXPECT_EQ(At(10, 10), kRed);
    EXPECT_EQ(At(50, 50), kClear);
    EXPECT_EQ(At(90, 50), kClear);

    g.PopMask();
    g.SetDrawMode(kDrawSelected);
    g.ResetTouchedRect();
    Fill(kPolyTextureFiltered, false, {120, 0, 160, 40});
    EXPECT_EQ(At(120, 0), kRed);
    // Selected drawing leaves gaps in the fill, so a pixel four to the right of a painted one is
    // still clear.
    EXPECT_EQ(At(124, 0), kClear);
    EXPECT_TRUE(g.TouchedRect()->Contains({159, 39}) && !g.TouchedRect()->Contains({100, 20}));
}

TEST_F(EngineGraphics, BrushStepsThroughItsFramesRepeatably) {
    const QK_BaseImage brush = TwoFrameBrush();
    QK_MipMap mipMap;
    mipMap.Initialize(brush);
    g.SetTexture(brush);
    for (const bool quality : {false, true}) {
        g.SetRenderQuality(quality);
        g.SetMipMap(quality ? &mipMap : nullptr);
        // Spacing is in brush widths: 2.5 × 16 = 40 pixels, so stamps fall at x = 20, 60 and 100
        // and take the frames in turn, red, blue, red. Each reaches about 8 pixels from its
        // centre, which leaves x = 40 bare.
        Stroke(16, 0, 2.5f, false);
        EXPECT_EQ(At(20, 50), kRed);
        EXPECT_EQ(At(40, 50), kClear);
        EXPECT_EQ(At(60, 50), kBlue);
        EXPECT_EQ(At(100, 58), kRed);
        EXPECT_EQ(At(100, 61), kClear);
    }
    const QK_BaseImage random = Stroke(16, kTwoPiF, 1, true);
    EXPECT_EQ(MaxDifference(random, Stroke(16, kTwoPiF, 1, true)), 0);
    EXPECT_GT(MaxDifference(random, Stroke(16, kTwoPiF, 1, false)), 0);

    // Half the curve ends at x = 100 and the brush reaches 8 pixels further, so 90 is painted and
    // 115 is not.
    Stroke(16, 0, 0.5f, false, 0.5f);
    EXPECT_NE(At(90, 50), kClear);
    EXPECT_EQ(At(115, 50), kClear);
    // A brush 0.2 pixels wide leaves no mark, while a negative spacing must still end and paint
    // something.
    EXPECT_TRUE(QK_ImageOps::IsImageTransparent(Stroke(0.2f, 0, 1, false)));
    EXPECT_FALSE(QK_ImageOps::IsImageTransparent(Stroke(16, 0, -3, false)));
}

TEST_F(EngineGraphics, BrushLooksTheSameThroughOpenGL) {
    QK_BaseImage brush = SolidImage(32, 32, kBlue);
    QK_ImageOps::FillRect(brush, {0, 0, 31, 15}, kRed);
    g.SetTexture(brush);
    // Stamps lie 2 × 24 = 48 pixels apart, at x = 20, 68, 116 and 164. This copy is taken before
    // the switch to OpenGL, as the reference for the frame read back below.
    const QK_BaseImage software = Stroke(24, 0, 2, false);
    // The top of the picture leads.
    EXPECT_EQ(At(28, 50), kRed);
    EXPECT_EQ(At(12, 50), kBlue);

    const GLContext context(200, 100);
    g.SetOpenGLMode(true);
    g.BeginDraw();
    g.Clear(kClear);
    g.SetColor(QK_ColorOps::White);
    glEnable(GL_TEXTURE_2D);
    QK_TextureCache::Instance()->LoadTexture(brush, false, false);
    // Stroke clears the image and then draws into the OpenGL frame, so the image has to stay
    // empty.
    EXPECT_TRUE(QK_ImageOps::IsImageTransparent(Stroke(24, 0, 2, false)));
    QK_BaseImage frame;
    context.ReadPixels(frame);
    // Both halves of the first two stamps, the gap between them at 44, and a point past the end of
    // the line.
    for (const int x : {12, 28, 44, 60, 76, 190})
        EXPECT_EQ(ColorAt(frame, x, 50), ColorAt(software, x, 50)) << x;
}

TEST_F(EngineGraphics, BrushStampsOnlyWhatLiesBeforeTheViewer) {
    const QK_BaseImage brush = SolidImage(4, 4, kRed);
    g.SetTexture(brush);
    QK_Matrix perspective;
    perspective.m[0][3] = -0.01f;  // The viewer plane is at x = 100.
    g.ApplyMatrix(perspective);
    Stroke(6, 0, 1, false);
    // At the line's start w = 1 - 0.01 × 20 = 0.8, so (20, 50) lands on (25, 62.5). From x = 100
    // on, w is zero or less and there is nothing to stamp.
    EXPECT_EQ(At(25, 62), kRed);
    EXPECT_EQ(At(10, 50), kClear);
}

TEST_F(EngineGraphics, PicksByDepthOncePerDrawing) {
    g.BeginZPicking({100, 50}, 3);
    EXPECT_FALSE(g.PickZ());
    QK_poly elsewhere = Quad(kPolyFlat, -0.9f, 0.9f, -0.5f, 0.5f);
    g.Raster3D()->DrawPoly(&elsewhere);
    EXPECT_FALSE(g.PickZ());
    // Two columns left and two rows down from the picked point is about 2.8 pixels away, within
    // the radius of 3. The first pick reports the new depth; the second finds nothing changed
    // since.
    g.Raster3D()->GetZRow(52)[98] = 1234;
    EXPECT_TRUE(g.PickZ());
    EXPECT_FALSE(g.PickZ());

    const QK_BaseImage smaller(20, 20);
    // The picked point (100, 50) lies outside this 20 by 20 image, so picking must not read its
    // depth there.
    g.AttachToImage(smaller);
    EXPECT_FALSE(g.PickZ());
}

TEST_F(EngineGraphics, TransformFor3DEndsInViewSpace) {
    g.SetViewMode(VIEW_MODE_VECTOR);
    g.SetViewZoom(2);
    g.SetViewOffset(0.25f, 0);
    g.BeginDraw();
    g.Translate(0, 0.5f);
    // The view offset is added before the zoom: (0 + 0.25) × 2 = 0.5 and 0.5 × 2 = 1. With true,
    // the view is left out and the translation alone remains.
    EXPECT_LT((g.Current3DTransform(false).Transformed(QK_Vector2()) - QK_Vector2(0.5f, 1)).Mag(), 1e-5);
    EXPECT_LT((g.Current3DTransform(true).Transformed(QK_Vector2()) - QK_Vector2(0, 0.5f)).Mag(), 1e-5);
}

TEST_F(EngineGraphics, GridsHaveTheirLines) {
    const struct {
        float spacing;
        QK_gridStyle style;
        int lines;
        // A spacing of zero, below zero, not a number or vanishingly small must give no lines at
        // all rather than a loop without end.
        int circles;
    } cases[] = {{1, kGridSquare, 102, 0},   {1, kGridPolar, 24, 25}, {10, kGridIsometric, 18, 0},
                 {0, kGridSquare, 0, 0},     {-1, kGridPolar, 0, 0},  {NAN, kGridSquare, 0, 0},
                 {1e-20f, kGridSquare, 0, 0}};
    for (const auto& test : cases) {
        LineCounter counter;
        counter.AttachToImage(fTarget);
        counter.Translate(100, 50);
        counter.DrawGrid(test.spacing, test.style);
        EXPECT_EQ(counter.fLines, test.lines) << test.spacing;
        // A circle is drawn as four Bézier curves.
        EXPECT_EQ(counter.fCurves, 4 * test.circles);
    }
}

}  // namespace
