/*
 * Draws the same scenes through the software renderer and through OpenGL and compares the pixels.
 * A scene is a function that draws on a frame already cleared to paper, with ink as its first
 * colour. The software result lands in the image itself, the OpenGL one is read back from a
 * context, and both are made opaque before they are compared. As the two may place edges
 * differently, the comparison over all scenes forgives a colour found close by, while the mask
 * tests ask for exact colours at chosen pixels. The other tests pin down text, stippling, wide
 * lines and thin curves.
 */
#include <gtest/gtest.h>

#include <functional>

#include "gfx/font/qk_font.h"
#include "gfx/gl/opengl.h"
#include "gfx/gl/qk_graphics_opengl.h"
#include "gfx/image/qk_color_ops.h"
#include "gfx/image/qk_image_ops.h"
#include "tests/gfx/support/gl_context.h"
#include "tests/gfx/support/test_images.h"

namespace {

using Scene = std::function<void(QK_Graphics&)>;

constexpr int kSide = 160;
constexpr rgb_color kPaper = {250, 240, 220, 255};
constexpr rgb_color kInk = {20, 60, 160, 255};

void Play(QK_Graphics& g, const Scene& scene, int scale) {
    g.SetViewPixelScaling(scale);
    g.BeginDraw();
    g.Clear(kPaper);
    g.SetColor(kInk);
    scene(g);
    g.EndDraw();
}

// Graphics may also be the OpenGL class: nothing here switches its OpenGL mode on, so it has to
// draw into the image just as the base class does.
template <class Graphics = QK_Graphics>
QK_BaseImage InSoftware(const Scene& scene, int scale = 1) {
    QK_BaseImage image(kSide * scale, kSide * scale);
    Graphics g(image);
    Play(g, scene, scale);
    QK_ImageOps::SetAlpha(image, 255);
    return image;
}

QK_BaseImage InOpenGL(const Scene& scene, int scale = 1, bool tessellate = true) {
    // Declared first, so that the context exists before the graphics object and outlives it.
    const GLContext context(kSide, kSide, scale);
    EXPECT_TRUE(context.IsValid());
    QK_BaseImage image(kSide * scale, kSide * scale);
    QK_Graphics_OpenGL_Fixed g(image);
    g.SetOpenGLMode(true);
    // Has to follow SetOpenGLMode: tessellation enabled before the mode is switched on does not
    // last.
    g.EnableOpenGLTesselation(tessellate);
    Play(g, scene, scale);
    EXPECT_EQ(glGetError(), GL_NO_ERROR);
    // Has to come before ReadPixels fills the image: still transparent, it shows that the drawing
    // went to the context and not into these pixels.
    EXPECT_TRUE(QK_ImageOps::IsImageTransparent(image));
    context.ReadPixels(image);
    QK_ImageOps::SetAlpha(image, 255);
    return image;
}

/// Counts the pixels of `a` whose colour `b` has nowhere within `reach` pixels: the differences away from edges.
int Strays(const QK_BaseImage& a, const QK_BaseImage& b, int reach) {
    const auto hasColorNear = [&](int x, int y, Pixel32 color) {
        const QK_image near = b.View({x - reach, y - reach, x + reach, y + reach});
        for (int i = 0; i < near.width * near.height; ++i) {
            // The index runs row by row over the view's own width: in a view 5 wide, 7 is row 1,
            // column 2.
            const Pixel32 other = near.Row32(i / near.width)[i % near.width];
            // The three differences are summed: 2 + 2 + 2 still counts as the same colour, 3 + 2 +
            // 2 does not.
            if (std::abs(other.r - color.r) + std::abs(other.g - color.g) + std::abs(other.b - color.b) <= 6)
                return true;
        }
        return false;
    };
    int strays = 0;
    for (int y = 0; y < a.Height(); ++y) {
        // Equal pixels skip the search. It looks one way only, so a colour that just `b` has goes
        // unseen unless the caller also swaps the images.
        for (int x = 0; x < a.Width(); ++x)
            strays += a.Row32(y)[x] != b.Row32(y)[x] && !hasColorNear(x, y, a.Row32(y)[x]);
    }
    return strays;
}

void FillPolygon(QK_Graphics& g, int corners, int stride) {
    const auto corner = [=](int i) {
        QK_Vector2 point(0, -70);
        // The remainder is taken before the division, so the last corner gets the very angle of
        // the first and the outline closes exactly.
        point.Rotate(kTwoPiF * static_cast<float>(i * stride % corners) / static_cast<float>(corners));
        return point + QK_Vector2(80, 80);
    };
    g.BeginShape();
    for (int i = 0; i < corners; ++i)
        g.AddLine(corner(i), corner(i + 1));
    g.EndShape();
}

void Holes(QK_Graphics& g) {
    g.BeginShape();
    g.AddCircle({80, 80}, 95);
    g.AddCircle({50, 70}, 22);
    g.AddCircle({110, 100}, 25);
    g.EndShape();
}

// The colour and the rotation change after the first shape, so one opaque upright figure is
// followed by two tilted ones that blend with what lies under them.
void Figures(QK_Graphics& g) {
    g.FillRoundedRect({10, 10, 100, 70}, 18);
    g.SetColor(200, 30, 30, 128);
    g.Rotate(0.2f);
    g.FillRect({70, 20, 150, 110});
    g.FillOval({30, 85, 90, 130});
}

// The argument of PushMask is the state a level starts in: closed for false, open for true. The
// first level here becomes a ring, the larger circle less the smaller one, of which the fill shows
// the part down to row 90.
void Masks(QK_Graphics& g) {
    g.PushMask(false);
    g.SetDrawMode(kDrawAddToMask);
    g.FillCircle({80, 80}, 60);
    g.SetDrawMode(kDrawClearFromMask);
    g.FillCircle({80, 80}, 25);
    g.SetDrawMode(kDrawMasked);
    g.FillRect({0, 0, 159, 90});
    g.PopMask();
    g.PushMask(true);
    g.SetDrawMode(kDrawMasked);
    g.FillRect({10, 130, 60, 150});
    // The mode stays masked, so the next fill shows what clearing leaves of a level that began
    // open.
    g.ClearMask();
    g.FillRect({100, 130, 150, 150});
    g.PopMask();
}

/// A level inside another: what it shows keeps to the outer one, unless it is detached from it.
void NestedMasks(QK_Graphics& g) {
    g.PushMask(false);
    g.SetDrawMode(kDrawAddToMask);
    g.FillRect({0, 0, 79, 159});
    g.PushMask(false);
    g.SetColor(30, 160, 30, 255);
    // Both flags at once: the fill shows and opens the inner level in one go, yet shows only up to
    // column 79, where the outer level ends.
    g.SetDrawMode(kDrawAddToMask | kDrawMasked);
    g.FillRect({20, 20, 140, 60});
    g.SetColor(30, 30, 200, 255);
    g.SetDrawMode(kDrawMasked);
    g.FillRect({40, 0, 120, 159});
    // This circle lies below everything opened in the inner level and straddles the outer one's
    // border, so only the outer level can decide what shows.
    g.SetDrawMode(kDrawOuterMasked);
    g.FillCircle({80, 130}, 25);
    g.PopMask();
    g.PushMask(true);
    g.DetachMask();
    g.SetColor(200, 30, 30, 255);
    g.SetDrawMode(kDrawMasked);
    g.FillRect({60, 80, 150, 90});
    g.PopMask();
    g.PopMask();
}

constexpr rgb_color kGreen = {30, 160, 30, 255};
constexpr rgb_color kBlue = {30, 30, 200, 255};
constexpr rgb_color kRed = {200, 30, 30, 255};

/// A level refused beyond the deepest one writes nothing into that one, not even by clearing, and its pop closes only
/// itself: the last level given opens the left half alone, before and after it. A refused level freed from it is not
/// kept to it.
void TooDeepMasks(QK_Graphics& g) {
    const auto fill = [&g](unsigned mode, QK_Rect rect) {
        g.SetDrawMode(mode);
        g.FillRect(rect);
    };
    // Starts at 1 to leave room for one more level: the next push is the deepest allowed, and each
    // push on top of it is refused.
    for (int level = 1; level < MaskStack::kMaxDepth; ++level)
        g.PushMask(true);
    g.PushMask(false);
    fill(kDrawAddToMask, {0, 0, 79, 159});
    g.PushMask(false);
    fill(kDrawAddToMask, {80, 0, 159, 79});
    g.ClearMask();
    g.SetColor(kGreen);
    fill(kDrawMasked, {0, 0, 159, 40});
    fill(kDrawAddToMask, {0, 100, 159, 159});
    g.PopMask();
    g.PushMask(false);
    g.DetachMask();
    g.SetColor(kRed);
    fill(kDrawMasked, {10, 60, 150, 70});
    g.PopMask();
    g.SetColor(kBlue);
    fill(kDrawMasked, {0, 120, 159, 159});
    // Closes the accepted levels only, as the two refused ones already had their own pops.
    for (int level = 0; level < MaskStack::kMaxDepth; ++level)
        g.PopMask();
}

/// Two levels inside the first, each freed from it, whose shown pixels write it: the first sets it where its masked
/// fill and its unmasked one show, the second shows nothing and clears it. The first level opens the left half. All
/// keeps off the frame's right edge, which the comparison of the two renderers cannot look past.
void MasksWrittenThrough(QK_Graphics& g) {
    const auto fill = [&g](unsigned mode, QK_Rect rect) {
        g.SetDrawMode(mode);
        g.FillRect(rect);
    };
    g.PushMask(false);
    fill(kDrawAddToMask, {0, 0, 79, 159});
    g.PushMask(false);
    g.DetachMask();
    g.PassMaskThrough(false, false);
    fill(kDrawAddToMask, {80, 0, 149, 39});
    g.SetColor(kGreen);
    fill(kDrawMasked, {0, 0, 159, 159});
    fill(kDrawOuterMasked, {80, 40, 149, 59});
    g.PopMask();
    g.PushMask(true);
    g.DetachMask();
    g.PassMaskThrough(true, true);
    g.SetColor(kRed);
    // Hidden by its level, this fill leaves no red but closes rows 60 to 79 of the first level, in
    // the left half as well.
    fill(kDrawMasked, {0, 60, 159, 79});
    g.PopMask();
    g.SetColor(kBlue);
    fill(kDrawMasked, {0, 30, 159, 159});
    g.PopMask();
}

void Strokes(QK_Graphics& g) {
    const QK_Vector2 thin[] = {{10, 150}, {60, 90}, {100, 190}, {150, 120}};
    const QK_Vector2 thick[] = {{25, 40}, {60, -10}, {90, 120}, {135, 40}};
    g.DrawBezier(thin);
    g.DrawLine(10, 90, 150, 110);
    g.FrameRect({4, 4, 155, 155});
    g.SetSpecialBezierOptions({false, false, true, true});
    // The qualified name calls the base class's version even on an OpenGL object, passing over any
    // override.
    g.QK_Graphics::DrawBezierThick(thick, 24, 8);
    g.DrawFatMarker(30, 110, 6);
}

void Images(QK_Graphics& g) {
    const QK_BaseImage image = SolidImage(50, 40, {200, 30, 30, 128});
    // The block in one corner makes the image lopsided, so that a flipped or shifted copy shows.
    QK_ImageOps::FillRect(image, {0, 0, 19, 9}, QK_ColorOps::Green);
    const QK_image window = image.View({10, 0, 39, 29});
    g.Translate(10, 10);
    // With the translation by 10, the image starts at (-10, -5) and is cut at the left and top
    // edges.
    g.BlitAlpha(image, -20, -15, false);
    g.Blit(&window, 80, 0);
    g.StretchBlit(image, 0, 60, 100, 80, false);
}

const std::pair<const char*, Scene> kScenes[] = {
    {"star", [](QK_Graphics& g) { FillPolygon(g, 5, 2); }},
    {"many_edges", [](QK_Graphics& g) { FillPolygon(g, 17000, 1); }},
    {"holes", Holes},
    {"figures", Figures},
    {"masks", Masks},
    {"nested_masks", NestedMasks},
    {"too_deep_masks", TooDeepMasks},
    {"masks_written_through", MasksWrittenThrough},
    {"strokes", Strokes},
    {"images", Images},
};

TEST(OpenGLRenderer, MatchesTheSoftwareRendererAwayFromEdges) {
    for (const auto& [name, scene] : kScenes) {
        const QK_BaseImage expected = InSoftware(scene);
        const QK_BaseImage actual = InOpenGL(scene);
        DumpImage(expected, std::string("software_") + name);
        DumpImage(actual, std::string("opengl_") + name);
        // Both directions are needed: a line one pixel wide that only one renderer draws has paper
        // close by, so the search from the other image finds nothing amiss.
        EXPECT_EQ(Strays(expected, actual, 2) + Strays(actual, expected, 2), 0) << name;
        EXPECT_EQ(MaxDifference(InSoftware<QK_Graphics_OpenGL_Fixed>(scene), expected), 0) << name;
    }
}

struct ColorSeen {
    int x, y;
    rgb_color color;
};

/// The colours that both renderers draw at some pixels of a scene.
void ExpectColorsInBoth(void (*scene)(QK_Graphics&), std::initializer_list<ColorSeen> seen) {
    for (const bool openGL : {false, true}) {
        const QK_BaseImage image = openGL ? InOpenGL(scene) : InSoftware(scene);
        for (const ColorSeen& pixel : seen)
            EXPECT_EQ(ColorAt(image, pixel.x, pixel.y), pixel.color) << openGL << " at " << pixel.x << ", " << pixel.y;
    }
}

TEST(OpenGLRenderer, LevelsRefusedBeyondTheDeepestLeaveItAsItWas) {
    ExpectColorsInBoth(TooDeepMasks, {{40, 20, kGreen},
                                      {120, 20, kPaper},
                                      {40, 140, kBlue},
                                      {120, 140, kPaper},
                                      {120, 110, kPaper},
                                      {40, 65, kRed},
                                      {120, 65, kRed}});
}

// Blue comes last and shows where the first level is open by then. At (120, 35) and (120, 50) the
// green fills opened it, at (40, 70) the hidden red one closed it, and (120, 100) was never
// opened.
TEST(OpenGLRenderer, WhatALevelShowsWritesTheLevelUnderIt) {
    ExpectColorsInBoth(MasksWrittenThrough, {{120, 10, kGreen},
                                             {120, 35, kBlue},
                                             {120, 50, kBlue},
                                             {40, 70, kPaper},
                                             {120, 70, kPaper},
                                             {120, 100, kPaper},
                                             {40, 120, kBlue}});
}

TEST(OpenGLRenderer, FillsAConvexShapeFromJumbledEdgesWithoutTheTessellator) {
    const Scene scene = [](QK_Graphics& g) { g.FillRoundedRect({10, 10, 140, 120}, 30); };
    EXPECT_EQ(Strays(InSoftware(scene), InOpenGL(scene, 1, false), 2), 0);

    QK_Graphics_OpenGL_Fixed g;
    g.EnableOpenGLTesselation(true);
    g.SetOpenGLMode(true);
    EXPECT_FALSE(g.OpenGLTesselation());
}

TEST(OpenGLRenderer, DrawsTextAndImagesSharplyAtEitherDeviceScale) {
    const auto font = QK_Font::GetNativeFont("DejaVu Sans", 13, QK_Font::kPlain, true);
    const Scene scene = [&](QK_Graphics& g) {
        g.SetFont(font.get());
        g.MoveTo(-5, 30);
        g.DrawString("Größe jumpy Ωж, off the edge", kTextRight, kTextTop);
        g.MoveTo(20, 60);
        g.DrawString("Short", kTextRight, kTextTop);
        g.Blit(SolidImage(30, 20, kInk), 100, 100);
    };
    for (const int scale : {1, 2}) {
        const QK_BaseImage actual = InOpenGL(scene, scale);
        DumpImage(actual, "opengl_text_" + std::to_string(scale));
        // No neighbours are searched here, so a glyph shifted by a single pixel fails.
        EXPECT_LE(MaxDifference(actual, InSoftware(scene, scale)), 3) << scale;
    }
}

TEST(OpenGLRenderer, StipplesTheSelectionLookOnly) {
    const QK_BaseImage image = InOpenGL([](QK_Graphics& g) {
        g.SetDrawMode(kDrawSelected);
        g.FillRect({0, 0, 79, 159});
        g.DarkenRect({80, 0, 159, 159});
    });
    // Four pixels across the pattern changes, four across and four down it is back: a
    // checkerboard. The darkened half stays plain ink at the same spacing.
    EXPECT_NE(ColorAt(image, 8, 8), ColorAt(image, 12, 8));
    EXPECT_EQ(ColorAt(image, 8, 8), ColorAt(image, 12, 12));
    EXPECT_EQ(ColorAt(image, 88, 8), kInk);
    EXPECT_EQ(ColorAt(image, 92, 8), kInk);
}

TEST(OpenGLRenderer, DrawsThickCurvesAsWideLinesAndSelectionsTranslucent) {
    const QK_BaseImage image = InOpenGL([](QK_Graphics& g) {
        g.DrawFatLine2(14, 6, 10, 20, 150, 20);
        g.SelectionRect({20, 60, 100, 120}, false);
        g.DrawLine(10, 140, 150, 140);
    });
    // One width along the whole line fits both pixels: 10, the mean of 14 and 6, reaches 5 to
    // either side of row 20, which inks row 24 and leaves row 26 bare.
    EXPECT_EQ(ColorAt(image, 140, 24), kInk);
    EXPECT_EQ(ColorAt(image, 20, 26), kPaper);
    // Three quarters of the paper's red: 250 * 3 / 4 gives 187.
    EXPECT_NEAR(ColorAt(image, 60, 90).r, kPaper.r * 3 / 4, 2);
    // The line may fall on either row but must ink exactly one of them.
    EXPECT_TRUE((ColorAt(image, 80, 139) == kInk) != (ColorAt(image, 80, 140) == kInk));
}

/// How many pixels of ink a column crosses, from the darkness of each pixel over the paper.
float InkDownColumn(const QK_BaseImage& image, int x) {
    float ink = 0;
    for (int y = 0; y < image.Height(); ++y)
        ink += float(kPaper.r - ColorAt(image, x, y).r) / float(kPaper.r - kInk.r);
    return ink;
}

/// A thick curve thinner than a pixel lays down its share of a pixel of ink, smoothed or not, as the export draws it;
/// one of a pixel or more keeps its width: OpenGL drew every thinner one a pixel wide in full colour.
TEST(OpenGLRenderer, DrawsACurveThinnerThanAPixelFadedByItsShare) {
    struct Case {
        float width, ink;
    };
    constexpr Case kCases[] = {{0.1f, 0.1f}, {0.4f, 0.4f}, {0.7f, 0.7f}, {1, 1}, {2, 2}, {3, 3}};
    for (const bool smooth : {false, true}) {
        for (const auto& [width, ink] : kCases) {
            const QK_BaseImage image = InOpenGL([&](QK_Graphics& g) {
                g.SetSmoothing(smooth);
                // A level line between pixel rows, measured at column 77, far from both ends.
                const QK_Vector2 points[4] = {{10, 80.3f}, {60, 80.3f}, {100, 80.3f}, {150, 80.3f}};
                g.DrawBezierThick(points, width, width);
            });
            EXPECT_NEAR(InkDownColumn(image, 77), ink, 0.02f) << width << ", " << smooth;
        }
    }
}

}  // namespace
