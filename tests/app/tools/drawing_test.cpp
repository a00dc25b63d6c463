// What the drawing tools leave, measured against what the mouse drew: strokes, ellipses, closed curves made into
// shapes, and text that fits its panel.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

#include "base/util/scope_guard.h"
#include "engine/layer/group/group_layer.h"
#include "engine/mesh/m_mesh.h"
#include "engine/render/render_to_image.h"
#include "engine/story/plix_utils.h"
#include "engine/vexo_globals.h"
#include "gfx/image/qk_color_ops.h"
#include "gui/widgets/qk_button.h"
#include "gui/widgets/qk_check_box.h"
#include "gui/widgets/qk_color_swatch.h"
#include "gui/widgets/qk_dialog.h"
#include "gui/widgets/qk_static_text.h"
#include "gui/widgets/qk_text_control.h"
#include "platform/clipboard.h"
#include "tests/app/support/tool_test.h"
#include "tests/gui/support/real_input.h"
#include "tests/gui/support/screenshot.h"
#include "tests/script/support/lua_fixture.h"
#include "tests/support/found.h"

namespace {

/// How far Freehand's curve may stray from the mouse's path, in view pixels, as the tool promises, with half a pixel
/// for the rounding of the pixels the path went through.
constexpr float kStrokeTolerance = 1.5f + 0.5f;
constexpr rgb_color kRed = {220, 30, 30, 255};

class Drawing : public ToolTest {
protected:
    static VexoLayer* Panel() { return PlixUtils::GetPanel(PlixUtils::CurrentPage(Doc()), 0); }
    static GroupLayer& PanelGroup() { return *static_cast<GroupLayer*>(Panel()); }

    /// The art that the tool made last, in front of the panel's others.
    static M_Mesh& Art() {
        GroupLayer& panel = PanelGroup();
        return *panel.Layer(panel.CountLayers() - 1)->VectorMesh();
    }
    static VexoLayer& ArtLayer() { return *PanelGroup().Layer(PanelGroup().CountLayers() - 1); }

    QK_Point InPanel(float x, float y) const { return Seen(*Panel(), {x, y}); }

    /// Points along every segment of the curve, in view pixels.
    std::vector<QK_Vector2> Samples(const M_Curve& curve, int steps = 40) const {
        std::vector<QK_Vector2> seen;
        QK_Matrix transform;
        ArtLayer().GetFullTransform(Doc()->CurFrame(), &transform, Doc());
        for (int segment = 0; segment < curve.GetNumSegments(); ++segment) {
            for (int step = 0; step <= steps; ++step) {
                QK_Point pixel;
                fView->Graphics()->WorldToScreen(
                    transform.Transformed(curve.PointOnSegment(segment, float(step) / float(steps), true)), pixel);
                seen.emplace_back(float(pixel.x), float(pixel.y));
            }
        }
        return seen;
    }

    /// How far the pixel lies from the polyline through the samples.
    static float Nearest(const std::vector<QK_Vector2>& samples, QK_Point pixel) {
        const QK_Vector2 p(float(pixel.x), float(pixel.y));
        float nearest = (samples.front() - p).Mag();
        for (size_t i = 1; i < samples.size(); ++i) {
            const QK_Vector2 a = samples[i - 1];
            const QK_Vector2 along = samples[i] - a;
            const float length = along.Dot(along);
            const float t = length > 0 ? std::clamp((p - a).Dot(along) / length, 0.0f, 1.0f) : 0;
            nearest = std::min(nearest, (a + along * t - p).Mag());
        }
        return nearest;
    }

    void SetUp() override {
        ToolTest::SetUp();
        Doc()->SetSelLayer(Panel());
    }
};

TEST_F(Drawing, TheOptionsRowNamesTheToolThatIsCurrentAtStartUp) {
    const ToolScript* tool = Window().GetMainLayer()->CurTool();
    ASSERT_NE(tool, nullptr);
    const std::vector<QK_StaticText*> labels = Options<QK_StaticText>();
    ASSERT_FALSE(labels.empty());
    EXPECT_EQ(std::string(labels[0]->Value()), std::string(tool->fLabel.Buffer()) + ":");
}

TEST_F(Drawing, TheOptionsRowShowsTheNewToolsWidgetsWhereTheyLie) {
    ClickToolButton("QK_Move");
    ClickToolButton("QK_CreateShape");
    const std::vector<QK_ColorSwatch*> swatches = Options<QK_ColorSwatch>();
    ASSERT_EQ(swatches.size(), 2u);
    for (const QK_ColorSwatch* swatch : swatches) {
        const rgb_color shown = ColorOnScreen({swatch, {swatch->Width() / 2, swatch->Height() / 2}});
        EXPECT_EQ(shown, swatch->Value()) << "at " << swatch->Frame().left;
    }
    // A tool with no options of its own leaves nothing of the last tool's row behind.
    const Spot fill(swatches[0], {swatches[0]->Width() / 2, swatches[0]->Height() / 2});
    ClickToolButton("QK_SelectBone");
    EXPECT_EQ(ColorOnScreen(fill), QK_ColorOps::WindowBackground);
}

TEST_F(Drawing, FreehandKeepsAStraightRunAndTheCurveAfterIt) {
    Pick("QK_Freehand");
    std::vector<QK_Point> path;
    for (int i = 0; i <= 12; ++i)
        path.push_back(InPanel(-0.8f + 0.05f * float(i), 0));
    for (int i = 1; i <= 20; ++i) {
        const float angle = -std::numbers::pi_v<float> / 2 + std::numbers::pi_v<float> * float(i) / 20;
        path.push_back(InPanel(-0.2f + 0.25f * std::cos(angle), 0.25f + 0.25f * std::sin(angle)));
    }
    DragThrough(path);
    SaveScreenshot(&Window(), "drawing_freehand_straight_then_curved");

    M_Mesh& art = Art();
    ASSERT_EQ(art.GetNumCurves(), 1);
    const std::vector<QK_Vector2> drawn = Samples(*art.GetCurve(0));
    EXPECT_LE(Nearest({drawn.front()}, path.front()), 1.0f) << "the stroke starts where the press was";
    EXPECT_LE(Nearest({drawn.back()}, path.back()), 1.0f) << "and ends at the release";
    for (const QK_Point& pixel : path)
        EXPECT_LE(Nearest(drawn, pixel), kStrokeTolerance) << pixel.x << ", " << pixel.y;
    // The straight run stays straight: no sample of the curve over it strays from its line.
    const float runY = float(path.front().y);
    for (const QK_Vector2& sample : drawn) {
        if (sample.x > float(path[1].x) && sample.x < float(path[11].x) && std::abs(sample.y - runY) < 20) {
            EXPECT_NEAR(sample.y, runY, kStrokeTolerance);
        }
    }
    // The outline runs along the whole stroke.
    ASSERT_EQ(art.GetNumShapes(), 1);
    EXPECT_EQ(art.GetShape(0)->GetNumEdges(), art.GetCurve(0)->GetNumSegments());
    // And it was simplified: far fewer points than the mouse gave.
    EXPECT_LT(art.GetNumPoints(), int(path.size()) / 2);
}

TEST_F(Drawing, FreehandTurnsAtEveryCornerOfAZigzagDrawnWhileTheProgramIsBusy) {
    AwaitWindow(&Window());
    Pick("QK_Freehand");
    const int layersBefore = PanelGroup().CountLayers();
    std::vector<QK_Point> corners;
    for (int i = 0; i <= 8; ++i)
        corners.push_back(InPanel(-0.6f + 0.15f * float(i), i % 2 == 0 ? 0.3f : -0.1f));
    std::vector<Spot> spots;
    for (const QK_Point& corner : corners)
        spots.push_back({fView, corner});
    RealDragWhileBusy(spots);
    ASSERT_TRUE(WaitFor([&] { return PanelGroup().CountLayers() > layersBefore; })) << "the stroke was not drawn";
    Settle();

    const std::vector<QK_Vector2> drawn = Samples(*Art().GetCurve(0));
    for (const QK_Point& corner : corners)
        EXPECT_LE(Nearest(drawn, corner), kStrokeTolerance)
            << "the stroke cut the corner at " << corner.x << ", " << corner.y;
}

TEST_F(Drawing, InSoftwareTheMovesOfADragThatCameTogetherAreDrawnOnce) {
    AwaitWindow(&Window());
    const ScopedValue software(VexoGlobals::OpenGLEnabled, false);
    fView->DrawMe();
    ASSERT_TRUE(WaitFor([&] { return !fView->IsGLViewValid(); }));
    Pick("QK_Freehand");
    ASSERT_EQ(RunLua(*AppHost::Current().Scripts(), R"(
        local draw = QK_Freehand.DrawMe
        strokePictures = 0
        function QK_Freehand:DrawMe(context, view)
            if self.stroke ~= nil and #self.stroke > 1 then strokePictures = strokePictures + 1 end
            draw(self, context, view)
        end)"),
              "");
    const int layersBefore = PanelGroup().CountLayers();
    std::vector<Spot> spots;
    for (int i = 0; i <= 8; ++i)
        spots.push_back({fView, InPanel(-0.6f + 0.15f * float(i), i % 2 == 0 ? 0.3f : -0.1f)});
    RealDragWhileBusy(spots);
    ASSERT_TRUE(WaitFor([&] { return PanelGroup().CountLayers() > layersBefore; }));
    Settle();

    EXPECT_EQ(Art().GetNumCurves(), 1);
    EXPECT_EQ(
        RunLua(*AppHost::Current().Scripts(), "assert(strokePictures >= 1 and strokePictures <= 2, strokePictures)"),
        "")
        << "each of the eight moves drew a picture of its own";
}

TEST_F(Drawing, TheViewHoldsStillWhileAStrokeIsDrawn) {
    Pick("QK_Freehand");
    // Scrolled away from where a reset puts it.
    TurnWheel({fView, InPanel(0, 0)}, 3);
    Settle();
    const QK_Point scrolled = InPanel(0, 0);
    const QK_Point corner = InPanel(0.5f, 0.5f);
    // Escape, the wheel, Zoom In, Zoom Out and Rotate View Left.
    const std::function<void()> interruptions[] = {
        [] { PressKey(&Window(), KEY_ESCAPE); },
        [this] {
            TurnWheel({fView, InPanel(0, 0)}, -2);
        },
        [] { PressKey(&Window(), '=', MODIFIER_COMMAND); },
        [] { PressKey(&Window(), '-', MODIFIER_COMMAND); },
        [] { PressKey(&Window(), '[', MODIFIER_OPTION); },
    };
    float row = -0.5f;
    for (const std::function<void()>& interrupt : interruptions) {
        SCOPED_TRACE(row);
        std::vector<QK_Point> path;
        for (int i = 0; i <= 8; ++i)
            path.push_back(InPanel(-0.6f + 0.12f * float(i), row + (i % 2 == 0 ? 0 : 0.1f)));
        row += 0.22f;
        MoveMouse({fView, path.front()});
        PressMouse({fView, path.front()}, BUTTON_LEFT);
        for (size_t i = 0; i < path.size(); ++i) {
            MoveMouse({fView, path[i]});
            if (i == path.size() / 2) {
                interrupt();
                Settle();
            }
        }
        ReleaseMouse({fView, path.back()}, BUTTON_LEFT);
        Settle();

        EXPECT_EQ(InPanel(0, 0), scrolled) << "the view moved under the stroke";
        EXPECT_EQ(InPanel(0.5f, 0.5f), corner) << "the view zoomed or turned under the stroke";
        const std::vector<QK_Vector2> drawn = Samples(*Art().GetCurve(Art().GetNumCurves() - 1));
        for (const QK_Point& pixel : path)
            EXPECT_LE(Nearest(drawn, pixel), kStrokeTolerance) << pixel.x << ", " << pixel.y;
    }
    // Let go, the key puts the view back.
    PressKey(&Window(), KEY_ESCAPE);
    Settle();
    EXPECT_NE(InPanel(0, 0), scrolled);
}

TEST_F(Drawing, AClickOfTheOtherButtonInTheMiddleOfAStrokeLeavesItGoing) {
    Pick("QK_Freehand");
    std::vector<QK_Point> path;
    for (int i = 0; i <= 8; ++i)
        path.push_back(InPanel(-0.6f + 0.12f * float(i), i % 2 == 0 ? 0 : 0.15f));
    MoveMouse({fView, path.front()});
    PressMouse({fView, path.front()}, BUTTON_LEFT);
    for (size_t i = 0; i < path.size(); ++i) {
        MoveMouse({fView, path[i]});
        if (i == path.size() / 2) {
            PressMouse({fView, path[i]}, BUTTON_RIGHT);
            ReleaseMouse({fView, path[i]}, BUTTON_RIGHT);
        }
    }
    ReleaseMouse({fView, path.back()}, BUTTON_LEFT);
    Settle();

    ASSERT_EQ(Art().GetNumCurves(), 1);
    const std::vector<QK_Vector2> drawn = Samples(*Art().GetCurve(0));
    for (const QK_Point& pixel : path)
        EXPECT_LE(Nearest(drawn, pixel), kStrokeTolerance)
            << "the stroke stopped short of " << pixel.x << ", " << pixel.y;
}

TEST_F(Drawing, FreehandKeepsTheStrokeWhenAToolKeyIsPressedInTheDrag) {
    Pick("QK_Freehand");
    const int layersBefore = PanelGroup().CountLayers();
    std::vector<QK_Point> path;
    for (int i = 0; i <= 10; ++i)
        path.push_back(InPanel(-0.6f + 0.1f * float(i), 0.2f * std::sin(float(i))));
    MoveMouse({fView, path.front()});
    PressMouse({fView, path.front()}, BUTTON_LEFT);
    for (const QK_Point& point : path)
        MoveMouse({fView, point});
    PressKey(&Window(), 'p');
    ASSERT_EQ(Window().GetMainLayer()->CurTool()->fTableName, "QK_AddPanel");
    ReleaseMouse({fView, path.back()}, BUTTON_LEFT);
    Settle();

    ASSERT_EQ(PanelGroup().CountLayers(), layersBefore + 1) << "the stroke drawn so far is kept";
    M_Mesh& art = Art();
    ASSERT_EQ(art.GetNumCurves(), 1);
    const std::vector<QK_Vector2> drawn = Samples(*art.GetCurve(0));
    EXPECT_LE(Nearest({drawn.front()}, path.front()), 1.0f);
    EXPECT_LE(Nearest({drawn.back()}, path.back()), 1.0f);
    for (const QK_Point& pixel : path)
        EXPECT_LE(Nearest(drawn, pixel), kStrokeTolerance) << pixel.x << ", " << pixel.y;
    EXPECT_EQ(art.GetNumShapes(), 1);
}

// A decimal comma was dropped from a typed width, and ended a pasted one: 12,5 drew 125 pixels wide, and 12. And the
// width took a minus sign: -5 stayed in the field while strokes were drawn 0 wide, so they could not be seen.
TEST_F(Drawing, AWidthTypedOrPastedDrawsTheStrokeAsWideAsTheFieldShows) {
    const ScopedValue toolWidth(VexoGlobals::ToolLineWidth);
    Pick("QK_Freehand");
    const std::vector<QK_TextControl*> fields = Options<QK_TextControl>();
    ASSERT_EQ(fields.size(), 1u);
    QK_TextControl* width = fields[0];
    struct Case {
        const char* entered;
        bool pasted;
        const char* shown;
        float pixels;
    };
    // As a user whose numbers have a decimal comma types them, with the keyboard, or pastes them. The minus is refused
    // as it is typed; a pasted negative width is taken as none.
    const Case cases[] = {
        {"12,5", false, "12.5", 12.5f}, {"7,5", true, "7.5", 7.5f}, {"-5", false, "5", 5}, {"-5", true, "0", 0}};
    for (int drawn = 0; const Case& entry : cases) {
        SCOPED_TRACE(testing::Message() << entry.entered << (entry.pasted ? " pasted" : " typed"));
        RealClick({width, {width->Width() / 2, width->Height() / 2}});
        ASSERT_TRUE(WaitFor([&] { return gFocusedTextControl == width; }));
        RealKey("ctrl+a");
        if (entry.pasted) {
            Clipboard::SetText(entry.entered);
            RealKey("ctrl+v");
        } else {
            RealType(entry.entered);
        }
        RealKey("Return");
        ASSERT_TRUE(WaitFor([&] { return std::string(width->Value()) == entry.shown; })) << width->Value();

        const float y = -0.3f + 0.2f * float(drawn++);
        DragThrough({InPanel(-0.5f, y), InPanel(0, y + 0.1f), InPanel(0.5f, y)});
        M_Mesh& art = Art();
        ASSERT_EQ(art.GetNumShapes(), drawn);
        EXPECT_NEAR(art.GetShape(drawn - 1)->fMyStyle.fLineWidth * float(Doc()->Height()), entry.pixels, 0.01f);
        EXPECT_NEAR(width->FloatValue(), entry.pixels, 0.01f) << "after drawing, the field shows " << width->Value();
    }
}

// A whole-number field cannot hold 1,5: it is refused, as any text that is no number is, rather than taken as 15.
// A negative width that a story's shape or the settings held showed in the field as it was, where no line is drawn.
// The field shows 0 now, for a drawing tool and for a shape selected, and what was stored stays until it is changed.
TEST_F(Drawing, ANegativeWidthStoredShowsAsTheNoneThatIsDrawnAndIsKept) {
    const ScopedValue toolWidth(VexoGlobals::ToolLineWidth, 5.0f / float(Doc()->Height()));
    Pick("QK_CreateShape");
    DragThrough({InPanel(-0.3f, -0.2f), InPanel(0.3f, -0.2f), InPanel(0, 0.3f)});
    ASSERT_EQ(Art().GetNumShapes(), 1);
    M_Style& stored = Art().GetShape(0)->fMyStyle;
    const float negative = -3.0f / float(Doc()->Height());
    stored.fLineWidth = negative;
    VexoGlobals::ToolLineWidth = negative;

    Pick("QK_Freehand");
    QK_TextControl* width = Options<QK_TextControl>().at(0);
    EXPECT_STREQ(width->Value(), "0") << "the drawing tools' own width";
    Pick("QK_SelectShape");
    Click({fView, InPanel(0, 0)});
    Settle();
    width = Options<QK_TextControl>().at(0);
    EXPECT_STREQ(width->Value(), "0") << "the shape's";
    EXPECT_EQ(stored.fLineWidth, negative);
    EXPECT_EQ(VexoGlobals::ToolLineWidth, negative);
}

TEST_F(Drawing, AWholeNumberFieldRefusesADecimalNumberTypedOrPasted) {
    const ScopedValue splitWidth(VexoGlobals::PlixSplitWidth, 32.0f);
    QK_TextControl* field = Window().GetMainLayer()->ToolView()->fSplitWidthField;
    field->SetValue(32);
    for (const char* number : {"1,5", "1.5"}) {
        for (const bool pasted : {false, true}) {
            SCOPED_TRACE(std::string(number) + (pasted ? " pasted" : " typed"));
            RealClick({field, {field->Width() / 2, field->Height() / 2}});
            ASSERT_TRUE(WaitFor([&] { return gFocusedTextControl == field; }));
            RealKey("ctrl+a");
            if (pasted) {
                Clipboard::SetText(number);
                RealKey("ctrl+v");
            } else {
                RealType(number);
            }
            ASSERT_TRUE(WaitFor([&] { return std::string(field->Value()).size() == 3; })) << field->Value();
            RealKey("Return");
            ASSERT_TRUE(WaitFor([&] { return std::string(field->Value()) == "32"; })) << field->Value();
            EXPECT_EQ(VexoGlobals::PlixSplitWidth, 32.0f);
        }
    }
    // What is whole is taken, typed or pasted.
    Clipboard::SetText("48");
    RealClick({field, {field->Width() / 2, field->Height() / 2}});
    ASSERT_TRUE(WaitFor([&] { return gFocusedTextControl == field; }));
    RealKey("ctrl+a");
    RealKey("ctrl+v");
    RealKey("Return");
    ASSERT_TRUE(WaitFor([&] { return VexoGlobals::PlixSplitWidth == 48.0f; })) << field->Value();
}

TEST_F(Drawing, WithThePageSelectedTheShapeGoesIntoThePanelUnderThePress) {
    for (const char* tool : {"QK_Freehand", "QK_CreateShape", "QK_AddPoint"}) {
        SCOPED_TRACE(tool);
        Pick(tool);
        Doc()->SetSelLayer(PlixUtils::CurrentPage(Doc()));  // as a click beside the panels leaves it
        const int layers = PanelGroup().CountLayers();
        DragThrough({InPanel(-0.3f, 0.2f), InPanel(0, 0), InPanel(0.3f, -0.2f)});
        ASSERT_EQ(PanelGroup().CountLayers(), layers + 1);
        EXPECT_GE(Art().GetNumPoints(), 2);
        Doc()->Undo();
        EXPECT_EQ(PanelGroup().CountLayers(), layers);
    }
}

struct OvalCase {
    const char* fName;
    bool fWithOption;  ///< The Oval option in place of Alt.
    unsigned fModifiers;
    float fHalfWidth, fHalfHeight;
    float fPanelTurn = 0;  ///< Radians that the panel is turned by, so that its art lies turned under the view.
};

class Ovals : public Drawing, public testing::WithParamInterface<OvalCase> {};

TEST_P(Ovals, AreEllipsesWithinOnePercent) {
    const OvalCase& oval = GetParam();
    Pick("QK_CreateShape");
    if (oval.fWithOption) {
        std::vector<QK_CheckBox*> boxes = Options<QK_CheckBox>();
        ASSERT_EQ(boxes.size(), 1u);
        Click(boxes[0]);
        Settle();
    }
    Panel()->fRotationZ.SetValue(0, oval.fPanelTurn);
    Settle();
    // The drag runs straight across the view, whichever way the panel is turned.
    const QK_Point centrePixel = InPanel(-0.2f, 0.1f);
    const QK_Point corner = InPanel(-0.2f + oval.fHalfWidth, 0.1f) - centrePixel;
    const int halfWidth = int(std::hypot(float(corner.x), float(corner.y)));
    const int halfHeight = int(float(halfWidth) * oval.fHalfHeight / oval.fHalfWidth);
    DragThrough(
        {centrePixel + QK_Point(-halfWidth, -halfHeight), centrePixel, centrePixel + QK_Point(halfWidth, halfHeight)},
        oval.fModifiers);
    SaveScreenshot(&Window(), std::string("drawing_oval_") + oval.fName);

    M_Mesh& art = Art();
    ASSERT_EQ(art.GetNumPoints(), 4);
    ASSERT_EQ(art.GetNumShapes(), 1);
    const M_Curve& curve = *art.GetCurve(0);
    EXPECT_TRUE(curve.fClosed);
    // Measured where the view shows the art: the drawn box, from the points at the middles of its sides.
    QK_Matrix toWorld;
    ArtLayer().GetFullTransform(Doc()->CurFrame(), &toWorld, Doc());
    QK_BBox box;
    for (int i = 0; i < 4; ++i)
        box.AccumulatePoint(toWorld.Transformed(art.GetPoint(i)->fPos));
    const QK_Vector2 centre(box.Center().x, box.Center().y);
    const QK_Vector2 half(box.Extent().x / 2, box.Extent().y / 2);
    float worst = 0;
    for (int segment = 0; segment < 4; ++segment) {
        for (int step = 0; step <= 50; ++step) {
            const QK_Vector2 p = toWorld.Transformed(curve.PointOnSegment(segment, float(step) / 50, true));
            const float dx = (p.x - centre.x) / half.x;
            const float dy = (p.y - centre.y) / half.y;
            worst = std::max(worst, std::abs(std::sqrt(dx * dx + dy * dy) - 1));
        }
    }
    EXPECT_LT(worst, 0.01f);
    if (oval.fHalfWidth == oval.fHalfHeight || (oval.fModifiers & MODIFIER_SHIFT)) {
        for (int i = 0; i < 4; ++i)
            // Within what the rounding of the box to pixels allows.
            EXPECT_NEAR(curve.GetCurvature(i, 0), 0.391379f, 0.005f) << "a circle has the curvature of one";
    }
}

INSTANTIATE_TEST_SUITE_P(CreateShape, Ovals,
                         testing::Values(OvalCase{"wide_with_alt", false, MODIFIER_OPTION, 0.4f, 0.2f},
                                         OvalCase{"tall_with_the_option", true, 0, 0.15f, 0.35f},
                                         OvalCase{"circle_with_shift", true, MODIFIER_SHIFT, 0.3f, 0.2f},
                                         OvalCase{"circle_in_a_turned_panel", true, MODIFIER_SHIFT, 0.3f, 0.3f, 0.6f},
                                         OvalCase{"wide_in_a_turned_panel", false, MODIFIER_OPTION, 0.4f, 0.2f, -0.5f}),
                         [](const testing::TestParamInfo<OvalCase>& info) { return std::string(info.param.fName); });

TEST_F(Drawing, AddPointShowsTheCurveClosesItAndFillsIt) {
    Pick("QK_AddPoint");
    SetSwatch(0, kRed);
    const QK_Point corners[] = {InPanel(-0.6f, 0.3f), InPanel(0, 0.4f), InPanel(0.1f, -0.3f), InPanel(-0.5f, -0.2f)};
    for (const QK_Point& corner : corners) {
        Click({fView, corner});
        Settle();
    }
    // Each point joins the last one.
    M_Mesh& art = Art();
    ASSERT_EQ(art.GetNumPoints(), 4);
    ASSERT_EQ(art.GetNumCurves(), 1);
    EXPECT_FALSE(art.GetCurve(0)->fClosed);
    SaveScreenshot(&Window(), "drawing_add_point_open");

    // A click on the first point closes the curve, without a fifth point.
    Click({fView, corners[0]});
    Settle();
    ASSERT_EQ(Art().GetNumPoints(), 4);
    EXPECT_TRUE(Art().GetCurve(0)->fClosed);
    // The curve has one line, along all of it.
    ASSERT_EQ(Art().GetNumShapes(), 1);
    EXPECT_FALSE(Art().GetShape(0)->fHasFill);
    EXPECT_EQ(Art().GetShape(0)->GetNumEdges(), 4);

    // Fill Closed Curve makes a shape of it in the options' fill, as one more step.
    const std::vector<QK_Button*> buttons = Options<QK_Button>();
    ASSERT_EQ(buttons.size(), 2u);
    Click(buttons[1]);
    Settle();
    SaveScreenshot(&Window(), "drawing_add_point_filled");
    // The fill goes behind the curve's line.
    ASSERT_EQ(Art().GetNumShapes(), 2);
    EXPECT_TRUE(Art().GetShape(0)->fHasFill);
    EXPECT_EQ(Art().GetShape(0)->fMyStyle.fFillCol.GetValue(0).AsColorStruct(), kRed);
    EXPECT_FALSE(Art().GetShape(1)->fHasFill);
    Doc()->Undo();
    EXPECT_EQ(Art().GetNumShapes(), 1);
    EXPECT_TRUE(Art().GetCurve(0)->fClosed);

    // New Curve starts another curve instead of joining the last point: its first click marks where it starts.
    Click(First(Options<QK_Button>()));
    Click({fView, InPanel(0.5f, 0.5f)});
    Settle();
    EXPECT_EQ(Art().GetNumCurves(), 1);
    Click({fView, InPanel(0.6f, 0.2f)});
    Settle();
    ASSERT_EQ(Art().GetNumCurves(), 2);
    EXPECT_EQ(Art().GetNumPoints(), 6);
}

// A curve dropped on a point in the middle of another one joins it there and gets the line of the options; the other
// curve keeps its own line.
TEST_F(Drawing, AddPointPutsNoPointOnTopOfTheOneItGrowsFrom) {
    Pick("QK_AddPoint");
    const int layers = PanelGroup().CountLayers();
    const QK_Point start = InPanel(-0.5f, 0.2f);
    const QK_Point next = InPanel(0, 0.3f);
    // A double click where a curve starts only marks the start, as a click does.
    DoubleClick({fView, start});
    Settle();
    EXPECT_EQ(PanelGroup().CountLayers(), layers);
    EXPECT_FALSE(Doc()->IsUndoable());
    Click({fView, next});
    Settle();
    M_Mesh& art = Art();
    ASSERT_EQ(art.GetNumPoints(), 2);
    EXPECT_GT((art.GetPoint(1)->fPos - art.GetPoint(0)->fPos).Mag(), 0.1f);

    // Clicks and a double click on the curve's last point, or, after New Curve, on its other end, add nothing...
    Click({fView, next});
    Settle();
    DoubleClick({fView, next + QK_Point(1, 1)});
    Settle();
    Click(First(Options<QK_Button>()));
    DoubleClick({fView, start});
    Settle();
    EXPECT_EQ(Art().GetNumPoints(), 2);
    // The next click goes on from the end clicked last.
    Click({fView, InPanel(-0.5f, -0.3f)});
    Settle();
    ASSERT_EQ(Art().GetNumPoints(), 3);
    ASSERT_EQ(Art().GetNumCurves(), 1);
    EXPECT_TRUE(Art().ArePointsAdjacent(0, 2)) << "the new point joins the start";
    // A drag from the last point still pulls a new one out of it.
    DragThrough({InPanel(-0.5f, -0.3f), InPanel(-0.4f, -0.35f), InPanel(-0.2f, -0.4f)});
    EXPECT_EQ(Art().GetNumPoints(), 4);
    EXPECT_EQ(Art().GetNumCurves(), 1);
    // Three points added, three steps: the clicks that added none left none.
    for (const int points : {3, 2}) {
        Doc()->Undo();
        EXPECT_EQ(Art().GetNumPoints(), points);
    }
    Doc()->Undo();
    EXPECT_EQ(PanelGroup().CountLayers(), layers);
}

TEST_F(Drawing, AddPointDroppedOnTheMiddleOfACurveGivesTheNewCurveTheLine) {
    Pick("QK_AddPoint");
    const QK_Point middle = InPanel(0, 0.2f);
    for (const QK_Point& point : {InPanel(-0.4f, 0.2f), middle, InPanel(0.4f, 0.2f)})
        Click({fView, point});
    const rgb_color first = Art().GetShape(0)->fMyStyle.fLineCol.GetValue(0).AsColorStruct();
    ASSERT_NE(first, kRed);
    SetSwatch(1, kRed);
    Click(First(Options<QK_Button>()));
    Click({fView, InPanel(-0.2f, -0.3f)});
    Click({fView, middle});
    Settle();

    M_Mesh& art = Art();
    ASSERT_EQ(art.GetNumCurves(), 2);
    ASSERT_EQ(art.GetNumPoints(), 4);
    ASSERT_EQ(art.GetNumShapes(), 2);
    for (int curve = 0; curve < 2; ++curve) {
        const auto along = std::ranges::find_if(art.Shapes(), [&](const auto& shape) {
            return shape->GetNumEdges() == art.GetCurve(curve)->GetNumSegments() &&
                   std::ranges::all_of(shape->Edges(), [&](const ShapeEdge& edge) { return edge.curveID == curve; });
        });
        ASSERT_NE(along, art.Shapes().end()) << "curve " << curve << " has no line";
        EXPECT_EQ((*along)->fMyStyle.fLineCol.GetValue(0).AsColorStruct(), curve == 0 ? first : kRed) << curve;
    }
}

// Undo and Delete wait for the end of a drag: the tool holds the points it moves, which they would replace or take
// away under it.
TEST_F(Drawing, UndoAndDeleteInTheMiddleOfADragWaitForTheRelease) {
    Pick("QK_AddPoint");
    for (const QK_Point& point : {InPanel(-0.4f, 0.2f), InPanel(0, 0.2f)})
        Click({fView, point});
    const std::vector<QK_Vector2> before = {Art().GetPoint(0)->fPos, Art().GetPoint(1)->fPos};
    const QK_Point press = InPanel(0.3f, -0.2f);
    MoveMouse({fView, press});
    PressMouse({fView, press}, BUTTON_LEFT);
    MoveMouse({fView, press + QK_Point(10, 10)});
    PressKey(&Window(), 'z', MODIFIER_COMMAND);
    PressKey(&Window(), KEY_DELETE);
    Settle();
    MoveMouse({fView, press + QK_Point(30, 20)});
    ReleaseMouse({fView, press + QK_Point(30, 20)}, BUTTON_LEFT);
    Settle();

    ASSERT_EQ(Art().GetNumPoints(), 3);
    EXPECT_EQ(Art().GetPoint(0)->fPos, before[0]);
    EXPECT_EQ(Art().GetPoint(1)->fPos, before[1]);
    // After the release the step is there to undo, and takes the new point away.
    PressKey(&Window(), 'z', MODIFIER_COMMAND);
    Settle();
    ASSERT_EQ(Art().GetNumPoints(), 2);
    EXPECT_LT((Art().GetPoint(1)->fPos - before[1]).Mag(), 1e-5f) << "as the undo step's text holds it";
}

QK_Dialog& DialogOf(QK_Wnd& window) {
    return dynamic_cast<QK_Dialog&>(*window.Layer(window.CountLayers() - 1));
}

TEST_F(Drawing, NewTextFitsInsideItsPanelAndAClickOnItEditsIt) {
    Pick("QK_Text");
    // Long text, clicked near the panel's edge; then the same in a balloon.
    VexoGlobals::InsertText.fText = "A long line of words, longer than the panel is wide, that would not fit it at all";
    const QK_BBox inside = PlixUtils::PanelBoundsWithTransform(Panel(), 0);
    QK_BBox box;
    const int usualSize = VexoGlobals::InsertText.fTextSize;
    for (const int size : {usualSize * 4, usualSize}) {
        for (const char* balloon : {"", "caption", "shout", "thought", "speech"}) {
            SCOPED_TRACE(std::string(balloon) + " at " + std::to_string(size));
            VexoGlobals::InsertText.fTextSize = size;
            VexoGlobals::InsertText.fBalloonStyle = balloon;
            WhenModal([&](QK_Wnd& dialog) { Click(DialogOf(dialog).DefaultButton()); });
            Click({fView, Seen(*PlixUtils::CurrentPage(Doc()), {inside.fMax.x - 0.05f, inside.fMin.y + 0.05f})});
            Settle();
            SaveScreenshot(&Window(), "drawing_text_fits_panel_" + std::string(*balloon ? balloon : "alone") + "_" +
                                          std::to_string(size));
            VexoLayer* text = Doc()->SelLayer();
            ASSERT_NE(text, nullptr);
            ASSERT_EQ(text->LayerType(), LT_TEXT);
            EXPECT_LT(text->fScale.GetValue(0).x, 1) << "it was made smaller";
            box = PlixUtils::LayerBoundsWithTransform(text, 0);
            EXPECT_GE(box.fMin.x, inside.fMin.x - 0.001f);
            EXPECT_LE(box.fMax.x, inside.fMax.x + 0.001f);
            EXPECT_GE(box.fMin.y, inside.fMin.y - 0.001f);
            EXPECT_LE(box.fMax.y, inside.fMax.y + 0.001f);
            if (size != usualSize || std::string_view(balloon) != "speech")
                Doc()->Undo();
        }
    }
    VexoGlobals::InsertText.fTextSize = usualSize;

    // A click on the text opens its settings, and adds no text.
    const int layers = PanelGroup().CountLayers();
    bool edited = false;
    WhenModal([&](QK_Wnd& dialog) {
        edited = true;
        Click(DialogOf(dialog).CancelButton());
    });
    Click(
        {fView, Seen(*PlixUtils::CurrentPage(Doc()), {(box.fMin.x + box.fMax.x) / 2, (box.fMin.y + box.fMax.y) / 2})});
    Settle();
    EXPECT_EQ(PanelGroup().CountLayers(), layers);
    EXPECT_EQ(Doc()->SelLayer()->LayerType(), LT_TEXT);
    EXPECT_TRUE(edited || Window().GetMainLayer()->LayerSettingsDialog()) << "the text's settings opened";
}

/// Red pixels in the picture: the strokes of the test, which nothing else in a new story is drawn in.
int RedPixels(const QK_BaseImage& picture) {
    int count = 0;
    for (int y = 0; y < picture.Height(); ++y) {
        for (int x = 0; x < picture.Width(); ++x) {
            const rgb_color pixel = picture.Row32(y)[x].Color();
            count += pixel.r > 150 && pixel.g < 90 && pixel.b < 90;
        }
    }
    return count;
}

TEST_F(Drawing, AProfileGivenWithTheToolIsDrawnInTheViewAsWideAsInTheExport) {
    Pick("QK_Freehand");
    SetSwatch(1, kRed);
    // A long stroke, and a short one that gives it a straight profile, so the first keeps its course.
    std::vector<QK_Point> along;
    for (int i = 0; i <= 10; ++i)
        along.push_back(InPanel(-0.6f + 0.1f * float(i), -0.2f));
    DragThrough(along);
    Doc()->SetSelLayer(&ArtLayer());
    const QK_Point profileFrom = InPanel(-0.3f, 0.3f), profileTo = InPanel(-0.1f, 0.3f);
    DragThrough({profileFrom, QK_Point((profileFrom.x + profileTo.x) / 2, profileFrom.y), profileTo});
    ASSERT_EQ(Art().GetNumCurves(), 2);

    const auto seenAndExported = [this] {
        QK_BaseImage seen;
        fView->CapturePixels(seen, false);
        QK_BaseImage exported;
        EXPECT_EQ(RenderSingleFrameToImage(Doc(), 0, &exported, 1280, false), 0);
        return std::pair(RedPixels(seen), RedPixels(exported));
    };
    const auto [seenBefore, exportedBefore] = seenAndExported();
    ASSERT_GT(seenBefore, 500);
    ASSERT_GT(exportedBefore, 500);

    Pick("QK_CurveProfile");
    Click({fView, along[5]});
    Settle();
    Click({fView, QK_Point((profileFrom.x + profileTo.x) / 2, profileFrom.y)});
    Settle();
    ASSERT_EQ(Art().GetCurve(0)->fProfileCurveID, 1) << "the tool gave no profile";
    Pick("QK_Freehand");
    SaveScreenshot(&Window(), "drawing_profile_as_wide_as_the_export");
    const auto [seenAfter, exportedAfter] = seenAndExported();
    const float seenGrowth = float(seenAfter) / float(seenBefore);
    const float exportedGrowth = float(exportedAfter) / float(exportedBefore);
    // The profile changes the width alike in both, as the plain stroke is seen as wide as it is exported.
    EXPECT_NEAR(seenGrowth, exportedGrowth, 0.1f)
        << seenBefore << " red pixels in the view before, " << seenAfter << " after; " << exportedBefore
        << " in the export, " << exportedAfter;
    EXPECT_GT(seenAfter, seenBefore / 2) << "the profiled line is not seen";
}

}  // namespace
