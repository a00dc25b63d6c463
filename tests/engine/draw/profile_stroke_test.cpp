/*
 * Draws a straight path shaped by a repeated profile curve and samples single pixels to see where
 * ink fell. One test sends it through three kinds of stroke; the other makes it an edge of a
 * filled shape in three renderers. The samples are read from the fixture's image, so what OpenGL
 * draws is first copied back into it.
 */
#include <gtest/gtest.h>

#include "engine/draw/x_graphics.h"
#include "engine/mesh/m_curve.h"
#include "engine/mesh/m_mesh.h"
#include "gfx/image/qk_color_ops.h"
#include "gfx/image/qk_image_ops.h"
#include "tests/gfx/support/gl_context.h"
#include "tests/gfx/support/test_images.h"

namespace {

/// A level path from (20, 50) to (180, 50). Repeated four times, the profile gives it teeth that reach y = 70.
class ProfileStroke : public testing::Test {
protected:
    ProfileStroke() {
        g.AttachToImage(fTarget);
        g.BeginDraw();
        g.SetColor(QK_ColorOps::Red);
    }

    M_Curve* AddCurve(std::initializer_list<QK_Vector2> points) {
        // Needs at least one point: the first starts a new curve and the others extend it, which
        // makes that curve the last in the mesh.
        fMesh.AddLonePoint(*points.begin(), 0);
        for (const QK_Vector2* point = points.begin() + 1; point != points.end(); ++point)
            fMesh.AppendPoint(*point, 0);
        M_Curve* curve = fMesh.GetCurve(fMesh.GetNumCurves() - 1);
        for (int i = 0; i < curve->GetNumPoints(); ++i)
            curve->SetCurvature(i, PEAKED, 0);
        return curve;
    }

    bool Inked(int x, int y) const { return ColorAt(fTarget, x, y).r > 128; }

    /// The toothed edge below, and a plain one above that runs the same way.
    void FillToothedShape() {
        const QK_Vector2 arch[] = {{20, 50}, {20, 0}, {180, 0}, {180, 50}};
        g.BeginShape();
        g.AddBezier(arch);
        g.AddBezierWithProfile(fPath, fTooth, 4, 0, 0.5f);
        g.AddBezierWithProfile(fPath, fTooth, 4, 0.5f, 1);
        EXPECT_TRUE(g.EndShape());
    }

    QK_BaseImage fTarget{200, 100};
    XGraphics g;
    // Must be declared above fPath and fTooth, whose initializers call AddCurve and so add to this
    // mesh.
    M_Mesh fMesh;
    M_Curve* fPath = AddCurve({{20, 50}, {180, 50}});
    M_Curve* fTooth = AddCurve({{0, 0}, {1, 1}, {2, 0}});
};

TEST_F(ProfileStroke, EveryKindOfStrokeFollowsTheTeeth) {
    const QK_BaseImage brush = SolidImage(4, 4, QK_ColorOps::Red);
    g.SetTexture(brush);
    g.SetPenWidth(5);
    const std::function<void(M_Curve*, int, float)> strokes[] = {
        [&](M_Curve* profile, int count, float end) { g.DrawBezierWithProfile(fPath, profile, count, 0, end); },
        [&](M_Curve* profile, int count, float end) {
            g.DrawBezierThickWithProfile(fPath, profile, count, 0, 1, 6, 6, -1, end);
        },
        [&](M_Curve* profile, int count, float end) {
            g.BrushBezierWithProfile(fPath, profile, count, 0, end, 6, 6, true, 0, 0.5f, false, 0, 1);
        },
    };
    M_Curve* upright = AddCurve({{0, 0}, {0, 1}});
    for (const auto& stroke : strokes) {
        SCOPED_TRACE(&stroke - strokes);
        fTarget.Clear({});
        stroke(fTooth, 4, 0);
        EXPECT_TRUE(QK_ImageOps::IsImageTransparent(fTarget));
        stroke(fTooth, 4, 0.75f);
        DumpImage(fTarget, "profile_" + std::to_string(&stroke - strokes));
        // The path is 160 long, so a tooth is 40 wide and the profile, 2 wide and 1 high, is
        // scaled by 20. The first tooth runs from (20, 50) over (40, 70) to (60, 50), passing (30,
        // 60). An end of 0.75 stops at x = 140, before the fourth tooth.
        EXPECT_TRUE(Inked(30, 60) && Inked(90, 60) && Inked(110, 60));
        EXPECT_FALSE(Inked(40, 50) || Inked(150, 60));

        // Neither of these has a scale, so the path is drawn plain, to its very end.
        for (const auto& [profile, count] : {std::pair(fTooth, 0), std::pair(upright, 4)}) {
            fTarget.Clear({});
            stroke(profile, count, 1);
            EXPECT_TRUE(Inked(40, 50) && Inked(178, 48) && Inked(178, 52) && !Inked(30, 60));
        }
    }
}

TEST_F(ProfileStroke, EdgesCloseAShapeInEveryRenderer) {
    const GLContext context(200, 100);
    for (const std::string_view renderer : {"rows", "coverage", "opengl"}) {
        // Both modes are set on each pass, so no renderer inherits the one before; "rows" is what
        // remains with both off.
        g.EnableExternalRaster(renderer == "coverage");
        g.SetOpenGLMode(renderer == "opengl");
        g.EnableOpenGLTesselation(true);
        g.BeginDraw();
        g.Clear(QK_ColorOps::Clear);
        g.SetColor(QK_ColorOps::Red);
        FillToothedShape();
        if (g.OpenGLMode())
            context.ReadPixels(fTarget);
        DumpImage(fTarget, "profile_" + std::string(renderer));
        EXPECT_TRUE(Inked(100, 30) && Inked(40, 62) && Inked(160, 62)) << renderer;
        // The points at y = 56 lie in notches between teeth, where the edge returns to y = 50. The
        // last is outside the arch, which spans about x = 50 to 150 at that height.
        EXPECT_FALSE(Inked(60, 56) || Inked(100, 56) || Inked(22, 20)) << renderer;
    }
}

}  // namespace
