// The program's own tools, driven by mouse events in the edit view of the main window.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <utility>

#include "app/tools/script_manager.h"
#include "app/tools/tool_script.h"
#include "app/view/main_layer.h"
#include "app/view/plix_view.h"
#include "engine/document/vexo_doc.h"
#include "engine/draw/x_graphics.h"
#include "engine/layer/base/camera_transform.h"
#include "engine/layer/group/group_layer.h"
#include "engine/layer/image/image_layer.h"
#include "engine/layer/image/tracking_point.h"
#include "engine/layer/vector/mesh_layer.h"
#include "engine/mesh/m_mesh.h"
#include "engine/story/plix_utils.h"
#include "engine/vexo_globals.h"
#include "gui/widgets/qk_button.h"
#include "gui/widgets/qk_check_box.h"
#include "gui/widgets/qk_dialog.h"
#include "media/audio/qk_audio_extractor.h"
#include "media/image/qk_image_io.h"
#include "script/gui/qk_lua_console.h"
#include "script/gui/qki_console_view.h"
#include "tests/app/support/tool_test.h"
#include "tests/engine/support/documents.h"
#include "tests/gui/support/fake_clock.h"
#include "tests/gui/support/screenshot.h"
#include "tests/gui/support/synthetic_input.h"

namespace {

class CanvasTools : public ToolTest {
protected:
    /// One undo brings the document back, and there is nothing more to undo.
    void ExpectOneUndoStep() {
        ASSERT_TRUE(Doc()->IsUndoable());
        Doc()->Undo();
        EXPECT_FALSE(Doc()->IsUndoable());
    }

    static VexoLayer* Page() { return PlixUtils::CurrentPage(Doc()); }
    static VexoLayer* Panel(int index) { return PlixUtils::GetPanel(Page(), index); }

    /// A large box and a small one away from it in the first panel, the small one selected, with Follow Curve picked
    /// to put it on the large one's outline.
    std::pair<VexoLayer*, VexoLayer*> TrackAndRider() {
        VexoLayer* track = NewBoxLayer(*Doc(), "Track", 0.6f, 0.6f, Panel(0));
        VexoLayer* rider = NewBoxLayer(*Doc(), "Rider", 0.1f, 0.1f, Panel(0));
        rider->fTranslation.SetValue(0, {-0.6f, -0.4f, 0});
        Doc()->SetSelLayer(rider);
        Doc()->Refresh();
        Pick("QK_FollowCurve");
        return {track, rider};
    }
};

TEST_F(CanvasTools, EveryToolHasItsButtonImagesTextsAndKey) {
    ScriptManager& scripts = *AppHost::Current().Scripts();
    int tools = 0;
    for (int i = 0; i < scripts.CountTools(); ++i) {
        const ToolScript* tool = scripts.Tool(i);
        if (!tool || tool->fIsSpacer)
            continue;
        ++tools;
        SCOPED_TRACE(tool->fTableName.Buffer());
        EXPECT_THAT(std::string(tool->fGroupLabel.Buffer()),
                    testing::AnyOf("Move", "Create", "Draw", "Style", "Bone", "Other"));
        EXPECT_FALSE(tool->fIsOneClick);
        EXPECT_NE(tool->fLabel, "<No Label>");
        EXPECT_NE(tool->fDescription, "???");
        EXPECT_EQ(tool->fIcon.Width(), 26);
        EXPECT_EQ(tool->fLargeIcon.Width(), 52);
        EXPECT_NE(tool->fCursor, nullptr);
        EXPECT_NE(tool->fKeyCode, 0);
    }
    EXPECT_EQ(tools, 20);
    EXPECT_EQ(scripts.Tool(0)->fTableName, "QK_Move");

    // The click that the tools play ships with them.
    const QK_AudioExtractor click(QK_App::ResourceDir().Child("click.wav"), false);
    ASSERT_TRUE(click.IsValid());
    EXPECT_GT(click.Duration(), 0.01f);
    EXPECT_LT(click.Duration(), 0.1f);

    // A tool's key picks it.
    PressKey(&Window(), 'p');
    ASSERT_NE(Window().GetMainLayer()->CurTool(), nullptr);
    EXPECT_EQ(Window().GetMainLayer()->CurTool()->fTableName, "QK_AddPanel");
}

TEST_F(CanvasTools, AddPanelFillsTheDraggedBox) {
    Pick("QK_AddPanel");
    const int before = PlixUtils::CountPanels(Page());
    VexoLayer& page = *Page();
    const QK_Point from = Seen(page, {-0.5f, 0.5f});
    const QK_Point to = Seen(page, {0.3f, -0.1f});
    DragThrough({from, QK_Point((from.x + to.x) / 2, from.y), to});
    SaveScreenshot(&Window(), "tool_add_panel");

    ASSERT_EQ(PlixUtils::CountPanels(Page()), before + 1);
    VexoLayer* panel = Doc()->SelLayer();
    ASSERT_TRUE(PlixUtils::IsPanel(panel));
    const QK_BBox box = PlixUtils::PanelBoundsWithTransform(panel, 0);
    EXPECT_NEAR(box.fMin.x, -0.5f, 0.02f);
    EXPECT_NEAR(box.fMax.x, 0.3f, 0.02f);
    EXPECT_NEAR(box.fMin.y, -0.1f, 0.02f);
    EXPECT_NEAR(box.fMax.y, 0.5f, 0.02f);
    ExpectOneUndoStep();
    EXPECT_EQ(PlixUtils::CountPanels(Page()), before);
}

TEST_F(CanvasTools, MoveDragsTheClickedPanelAndItsCornerScalesIt) {
    Pick("QK_Move");
    VexoLayer* panel = Panel(0);
    ASSERT_NE(panel, nullptr);
    const QK_Vector3 start = panel->fTranslation.GetValue(0);
    DragThrough({Seen(*panel, {0.1f, 0.1f}), Seen(*panel, {0.3f, 0.1f}), Seen(*panel, {0.5f, 0.2f})});
    SaveScreenshot(&Window(), "tool_move");
    EXPECT_EQ(Doc()->SelLayer(), panel);
    const QK_Vector3 moved = panel->fTranslation.GetValue(0);
    EXPECT_NEAR(moved.x - start.x, 0.4f, 0.02f);
    EXPECT_NEAR(moved.y - start.y, 0.1f, 0.02f);
    ExpectOneUndoStep();
    panel = Panel(0);
    EXPECT_NEAR(panel->fTranslation.GetValue(0).x, start.x, 0.001f);

    // The corner handle of the selected panel doubles its size.
    Doc()->SetSelLayer(panel);
    const QK_BBox box = PlixUtils::PanelBounds(panel);
    const QK_Vector2 corner(box.fMax.x, box.fMax.y);
    DragThrough({Seen(*panel, corner), Seen(*panel, corner * 2.0f)});
    EXPECT_NEAR(panel->fScale.GetValue(0).x, 2.0f, 0.05f);
    EXPECT_NEAR(panel->fScale.GetValue(0).y, 2.0f, 0.05f);
}

// A panel that may not be animated keeps its place, size and angle at frame 0 for all its frames: moved, scaled or
// turned at a later frame it changes at every frame, and keeps its length; keys after frame 0 that a story holds from
// before give way. A panel that may be animated is keyed at the current frame.
TEST_F(CanvasTools, MoveChangesAPanelThatMayNotBeAnimatedAtEveryFrame) {
    Pick("QK_Move");
    VexoLayer* panel = Panel(0);
    ASSERT_FALSE(PlixUtils::IsAnimatable(panel));
    const int length = PlixUtils::PanelDuration(panel, false);
    const QK_Vector3 start = panel->fTranslation.GetValue(0);
    // An older story's key at frame 10, which the view shows from there on.
    panel->fTranslation.SetValue(10, start + QK_Vector3(0, 0.1f, 0));
    Doc()->SetCurFrame(20);
    Doc()->Refresh();
    Settle();
    DragThrough({Seen(*panel, {0.1f, 0.1f}), Seen(*panel, {0.3f, 0.1f}), Seen(*panel, {0.5f, 0.2f})});
    for (const int frame : {0, 20}) {
        const QK_Vector3 moved = panel->fTranslation.GetValue(frame);
        EXPECT_NEAR(moved.x - start.x, 0.4f, 0.02f) << "at frame " << frame;
        EXPECT_NEAR(moved.y - start.y, 0.2f, 0.02f) << "at frame " << frame;
    }
    EXPECT_EQ(panel->fTranslation.CountKeys(), 1);

    // The rotation handle stands above the middle of the top edge.
    const QK_BBox box = PlixUtils::PanelBounds(panel);
    const QK_Point left = Seen(*panel, {box.fMin.x, box.fMax.y});
    const QK_Point right = Seen(*panel, {box.fMax.x, box.fMax.y});
    const QK_Point handle((left.x + right.x) / 2, std::min(left.y, right.y) - 24);
    // A turn of half a radian about the origin, about which the panel turns.
    const QK_Point origin = Seen(*panel, panel->Origin());
    const float x = float(handle.x - origin.x), y = float(handle.y - origin.y);
    std::vector<QK_Point> path;
    for (int step = 0; step <= 10; ++step) {
        const float angle = 0.05f * float(step);
        path.emplace_back(origin.x + int(std::lround(x * std::cos(angle) - y * std::sin(angle))),
                          origin.y + int(std::lround(x * std::sin(angle) + y * std::cos(angle))));
    }
    DragThrough(path);
    EXPECT_NEAR(std::abs(panel->fRotationZ.GetValue(20)), 0.5f, 0.05f);
    EXPECT_EQ(panel->fRotationZ.GetValue(0), panel->fRotationZ.GetValue(20));
    EXPECT_EQ(panel->fRotationZ.CountKeys(), 1);
    EXPECT_EQ(PlixUtils::PanelDuration(panel, false), length);

    // Undo takes both drags back, the older key with them.
    Doc()->Undo();
    Doc()->Undo();
    panel = Panel(0);
    EXPECT_EQ(panel->fTranslation.CountKeys(), 2);
    EXPECT_EQ(panel->fRotationZ.GetValue(20), 0.0f);

    PlixUtils::SetAnimatable(panel, true);
    Doc()->SetSelLayer(panel);
    Doc()->Refresh();
    Settle();
    const QK_Vector3 before = panel->fTranslation.GetValue(0);
    DragThrough({Seen(*panel, {0.1f, 0.1f}), Seen(*panel, {0.3f, 0.1f})});
    EXPECT_EQ(panel->fTranslation.GetValue(0), before);
    EXPECT_NEAR(panel->fTranslation.GetValue(20).x - panel->fTranslation.GetValue(10).x, 0.2f, 0.02f);
}

// A drag ends where the mouse is let go, also when the release comes with no move to its point before it, as a pen
// lifted off the tablet may: Move leaves the panel there, and Follow Curve keys the rider's place on the curve there,
// as a last move to that point leaves them.
TEST_F(CanvasTools, MoveAndFollowCurveEndWhereTheMouseIsLetGo) {
    const auto letGoAt = [this](QK_Point press, QK_Point moved, QK_Point release, bool moveThere) {
        MoveMouse({fView, press});
        PressMouse({fView, press}, BUTTON_LEFT);
        MoveMouse({fView, moved});
        if (moveThere)
            MoveMouse({fView, release});
        ReleaseMouse({fView, release}, BUTTON_LEFT);
        Settle();
    };
    Pick("QK_Move");
    VexoLayer* panel = Panel(0);
    const QK_Vector3 start = panel->fTranslation.GetValue(0);
    letGoAt(Seen(*panel, {0.1f, 0.1f}), Seen(*panel, {0.3f, 0.1f}), Seen(*panel, {0.5f, 0.2f}), false);
    const QK_Vector3 moved = Panel(0)->fTranslation.GetValue(0);
    EXPECT_NEAR(moved.x - start.x, 0.4f, 0.02f);
    EXPECT_NEAR(moved.y - start.y, 0.1f, 0.02f);
    ExpectOneUndoStep();

    auto [track, rider] = TrackAndRider();
    // Along the box's lower edge, from its left to its right.
    const QK_Point press = Seen(*track, {-0.2f, -0.3f});
    const QK_Point along = Seen(*track, {0, -0.3f});
    const QK_Point release = Seen(*track, {0.2f, -0.3f});
    letGoAt(press, along, release, true);
    ASSERT_EQ(rider->GetFollowingLayer(), track);
    const float reached = rider->fFollowing.GetValue(0);
    Doc()->Undo();
    rider = LayerNamed(*Doc(), "Rider");
    ASSERT_EQ(rider->GetFollowingLayer(), nullptr);
    Doc()->SetSelLayer(rider);
    letGoAt(press, along, release, false);
    ASSERT_EQ(rider->GetFollowingLayer(), LayerNamed(*Doc(), "Track"));
    EXPECT_NEAR(rider->fFollowing.GetValue(0), reached, 1e-4f);
}

// The press puts the rider on the curve, and the view shows it there at once, before any move: as the release
// leaves it, and away from where it stood.
TEST_F(CanvasTools, FollowCurveShowsTheRiderOnTheCurveFromThePress) {
    // The edit view's pixels on the screen, once they have stopped changing.
    const auto viewShot = [this] {
        Settle();
        return Screenshot(&Window());
    };
    const auto differing = [this](const QK_BaseImage& a, const QK_BaseImage& b) {
        QK_Rect view = fView->Bounds();
        fView->ViewToLayer(view);
        int count = 0;
        for (int y = std::max(view.top, 0); y <= std::min(view.bottom, a.Height() - 1); ++y) {
            for (int x = std::max(view.left, 0); x <= std::min(view.right, a.Width() - 1); ++x)
                count += a.Row32(y)[x].Color() != b.Row32(y)[x].Color();
        }
        return count;
    };
    const auto [track, rider] = TrackAndRider();
    const QK_Point press = Seen(*track, {0, -0.3f});
    MoveMouse({fView, press});
    const QK_BaseImage before = viewShot();
    PressMouse({fView, press}, BUTTON_LEFT);
    ASSERT_EQ(rider->GetFollowingLayer(), track);
    const QK_BaseImage pressed = viewShot();
    SaveScreenshot(&Window(), "tool_follow_curve_pressed");
    ReleaseMouse({fView, press}, BUTTON_LEFT);
    const QK_BaseImage released = viewShot();
    ASSERT_EQ(before.Width(), released.Width());
    EXPECT_GT(differing(before, released), 100) << "the rider moved onto the curve";
    EXPECT_EQ(differing(pressed, released), 0);
}

// A panel may not follow a curve inside itself, which it would carry along. With the panel selected, a click and a
// drag on such a curve change nothing, the panel's origin neither, and leave no undo step.
TEST_F(CanvasTools, FollowCurveLeavesASelectedPanelAsItWasOnACurveInsideIt) {
    VexoLayer* panel = Panel(0);
    VexoLayer* track = NewBoxLayer(*Doc(), "Track", 0.6f, 0.6f, panel);
    // Away from the middle, where an origin that the tool moved to the middle of the art would show.
    panel->fTranslation.SetValue(0, {0.2f, 0.1f, 0});
    Pick("QK_Move");
    Click({fView, Seen(*panel, {-0.5f, 0.5f})});
    Settle();
    ASSERT_EQ(Doc()->SelLayer(), panel);
    Doc()->SetClean();
    const QK_Vector2 origin = panel->Origin();
    Pick("QK_FollowCurve");
    const QK_Point press = Seen(*track, {-0.2f, -0.3f});
    DragThrough({press});
    DragThrough({press, Seen(*track, {0, -0.3f}), Seen(*track, {0.2f, -0.3f})});
    EXPECT_EQ(panel->GetFollowingLayer(), nullptr);
    EXPECT_EQ(panel->Origin().x, origin.x);
    EXPECT_EQ(panel->Origin().y, origin.y);
    EXPECT_FALSE(Doc()->IsUndoable());
    EXPECT_FALSE(Doc()->IsDirty());
}

TEST_F(CanvasTools, AToolKeyInTheMiddleOfADragEndsItForTheToolThatHadThePress) {
    const auto current = [] { return std::string(Window().GetMainLayer()->CurTool()->fTableName.Buffer()); };
    const auto artCount = [] { return static_cast<GroupLayer*>(Panel(0))->CountLayers(); };
    Pick("QK_Move");
    const QK_Vector3 start = Panel(0)->fTranslation.GetValue(0);
    const QK_Point press = Seen(*Panel(0), {0.1f, 0.1f});
    const QK_Point reached = Seen(*Panel(0), {0.3f, 0.1f});
    MoveMouse({fView, press});
    PressMouse({fView, press}, BUTTON_LEFT);
    MoveMouse({fView, reached});
    PressKey(&Window(), 'f');
    ASSERT_EQ(current(), "QK_Freehand");
    // The rest of the drag is no tool's: Freehand, which never had the press, draws nothing of it.
    MoveMouse({fView, reached + QK_Point(40, 30)});
    ReleaseMouse({fView, reached + QK_Point(40, 30)}, BUTTON_LEFT);
    Settle();
    const QK_Vector3 moved = Panel(0)->fTranslation.GetValue(0);
    EXPECT_NEAR(moved.x - start.x, 0.2f, 0.02f) << "the panel stays where the key found it";
    EXPECT_NEAR(moved.y - start.y, 0, 0.02f);
    EXPECT_EQ(artCount(), 1);

    // Move, picked again in the middle of a stroke, has no drag of its own to go on with.
    const QK_Point stroke = Seen(*Panel(0), {-0.4f, -0.3f});
    MoveMouse({fView, stroke});
    PressMouse({fView, stroke}, BUTTON_LEFT);
    MoveMouse({fView, stroke + QK_Point(30, 0)});
    MoveMouse({fView, stroke + QK_Point(60, 10)});
    PressKey(&Window(), 'm');
    ASSERT_EQ(current(), "QK_Move");
    MoveMouse({fView, stroke + QK_Point(90, 60)});
    ReleaseMouse({fView, stroke + QK_Point(90, 60)}, BUTTON_LEFT);
    Settle();
    EXPECT_EQ(Panel(0)->fTranslation.GetValue(0), moved) << "the panel moved with another tool's drag";
    EXPECT_EQ(artCount(), 2) << "the stroke is kept as far as it was drawn";
}

TEST_F(CanvasTools, InTheDirectorViewMoveDragsTheSelectedObjectFromInsideItsBox) {
    VexoLayer* panel = Panel(0);
    VexoLayer* box = NewBoxLayer(*Doc(), "Box", 0.4f, 0.4f, panel);
    box->fTranslation.SetValue(0, {-0.3f, 0, 0});
    Doc()->SetSelLayer(box);
    Doc()->Refresh();
    Pick("QK_Move");
    const QK_Vector3 panelAt = panel->fTranslation.GetValue(0);
    DragThrough({Seen(*box, {0.1f, 0.1f}), Seen(*box, {0.2f, 0.1f}), Seen(*box, {0.3f, 0.1f})});
    EXPECT_EQ(Doc()->SelLayer(), box);
    EXPECT_NEAR(box->fTranslation.GetValue(0).x, -0.1f, 0.02f);
    EXPECT_EQ(panel->fTranslation.GetValue(0), panelAt);

    // Outside the object's box a press takes the panel, as it does with nothing selected.
    DragThrough({Seen(*panel, {0.4f, -0.4f}), Seen(*panel, {0.5f, -0.4f})});
    EXPECT_EQ(Doc()->SelLayer(), panel);
    EXPECT_NEAR(panel->fTranslation.GetValue(0).x - panelAt.x, 0.1f, 0.02f);
}

TEST_F(CanvasTools, CutPanelsCutsThePanelsThatTheLineCrosses) {
    Pick("QK_CutPanels");
    VexoLayer* panel = Panel(0);
    const QK_BBox box = PlixUtils::PanelBounds(panel);
    const float middle = (box.fMin.x + box.fMax.x) / 2;
    const float width = box.fMax.x - box.fMin.x;
    VexoGlobals::PlixSplitWidth = 40;
    const float gap = 40.0f / float(Doc()->Height()) / panel->fScale.GetValue(0).x;
    Doc()->SetSelLayer(nullptr);
    Doc()->ClearSecondarySelection();
    DragThrough({Seen(*panel, {middle, box.fMax.y + 0.2f}), Seen(*panel, {middle, box.fMin.y - 0.2f})});
    SaveScreenshot(&Window(), "tool_cut_panels");

    ASSERT_EQ(PlixUtils::CountPanels(Page()), 2);
    for (int i = 0; i < 2; ++i) {
        const QK_BBox half = PlixUtils::PanelBounds(Panel(i));
        EXPECT_NEAR(half.fMax.x - half.fMin.x, (width - gap) / 2, 0.005f) << i;
        EXPECT_NEAR(half.fMax.y - half.fMin.y, box.fMax.y - box.fMin.y, 0.005f) << i;
    }
    // A line that misses every panel is no undo step: Undo still takes back the cut.
    const QK_Point beside = Seen(*Panel(0), {box.fMax.x + 0.5f, 0});
    DragThrough({beside - QK_Point(0, 100), beside + QK_Point(0, 100)});
    ASSERT_EQ(PlixUtils::CountPanels(Page()), 2);
    ExpectOneUndoStep();
    EXPECT_EQ(PlixUtils::CountPanels(Page()), 1);

    // Nor does it select the panels that it marked for the cut.
    Doc()->ClearSecondarySelection();
    DragThrough({Seen(*Panel(0), {box.fMax.x + 0.5f, 1}), Seen(*Panel(0), {box.fMax.x + 0.5f, -1})});
    EXPECT_EQ(PlixUtils::CountPanels(Page()), 1);
    EXPECT_FALSE(Panel(0)->SecondarySelection());
    EXPECT_FALSE(Doc()->IsUndoable());
}

TEST_F(CanvasTools, CutPanelsLeavesAGridInReadingOrderForTheAutomaticCamera) {
    const QK_Vector2 middle = PlixUtils::PanelBounds(Panel(0)).Center2D();
    CutIntoAGrid();
    SaveScreenshot(&Window(), "tool_cut_panels_grid");
    ASSERT_EQ(PlixUtils::CountPanels(Page()), 4);

    // Left to right, top to bottom, each with a name of its own.
    const std::vector<std::pair<float, float>> corners = {{-1, 1}, {1, 1}, {-1, -1}, {1, -1}};
    for (int i = 0; i < 4; ++i) {
        const QK_Vector2 at = PlixUtils::PanelBoundsWithTransform(Panel(i), 0).Center2D() - middle;
        EXPECT_EQ(at.x > 0 ? 1.0f : -1.0f, corners[i].first) << i;
        EXPECT_EQ(at.y > 0 ? 1.0f : -1.0f, corners[i].second) << i;
        EXPECT_EQ(std::string(Panel(i)->Name()), "Panel " + std::to_string(i + 1));
    }

    // Arrange > Auto Camera All visits them in that order.
    Doc()->SetSelLayer(Panel(0));
    Send(Msg::AutoCameraAll);
    std::vector<int> starts;
    for (int i = 0; i < 4; ++i)
        starts.push_back(-Panel(i)->TimingOffset());
    EXPECT_TRUE(std::ranges::is_sorted(starts)) << testing::PrintToString(starts);
    EXPECT_LT(starts.front(), starts.back());
}

TEST_F(CanvasTools, OnlyAChangeToTheStoryMarksItChanged) {
    ASSERT_EQ(Window().Title(), "Untitled.plix - Panelvia");
    Pick("QK_Move");
    VexoLayer* panel = Panel(0);
    Doc()->SetSelLayer(nullptr);
    // A click selects the panel; the frame, the zoom and the view change; none of it is an edit.
    DragThrough({Seen(*panel, {0.1f, 0.1f})});
    EXPECT_EQ(Doc()->SelLayer(), panel);
    for (const int code : {int(Msg::NextFrame), int(Msg::LastFrame), int(Msg::FirstFrame), int(Msg::ZoomIn),
                           int(Msg::CameraView), int(Msg::PanelView), int(Msg::DirectorView)}) {
        Send(code);
        Settle();
        EXPECT_FALSE(Doc()->IsDirty()) << code;
    }
    DragThrough({Seen(*Panel(0), {0.2f, -0.1f})});
    EXPECT_EQ(Window().Title(), "Untitled.plix - Panelvia");
    EXPECT_FALSE(Doc()->IsDirty());

    // A drag that moves the panel is one.
    DragThrough({Seen(*Panel(0), {0.1f, 0.1f}), Seen(*Panel(0), {0.3f, 0.1f})});
    EXPECT_TRUE(Doc()->IsDirty());
    EXPECT_EQ(Window().Title(), "*Untitled.plix - Panelvia");
}

TEST_F(CanvasTools, PlaybackShowsTheStoryWithoutTheSelection) {
    // The pixels of the view in the colour in which the tools mark the selection.
    const auto marked = [this](const char* name) {
        Settle();
        SaveScreenshot(&Window(), name);
        const QK_BaseImage shot = Screenshot(&Window());
        QK_Rect view = fView->Bounds();
        fView->ViewToLayer(view);
        int count = 0;
        for (int y = std::max(view.top, 0); y <= std::min(view.bottom, shot.Height() - 1); ++y) {
            for (int x = std::max(view.left, 0); x <= std::min(view.right, shot.Width() - 1); ++x)
                count += shot.Row32(y)[x].Color() == VexoGlobals::SelCol;
        }
        return count;
    };
    Pick("QK_Move");
    Click({fView, Seen(*Panel(0), {0.1f, 0.1f})});
    ASSERT_EQ(Doc()->SelLayer(), Panel(0));
    EXPECT_GT(marked("tool_selected"), 0);
    FakeClock clock;
    Send(Msg::TogglePlayback);
    clock.Advance(5.0 / Doc()->Fps());
    EXPECT_EQ(marked("tool_playing"), 0);
    Send(Msg::TogglePlayback);
}

/// The vector layer that a drawing tool made in the panel, above its outline.
MeshLayer* NewArt(VexoLayer* panel) {
    auto* group = static_cast<GroupLayer*>(panel);
    EXPECT_EQ(group->CountLayers(), 2);
    VexoLayer* art = group->CountLayers() == 2 ? group->Layer(1) : nullptr;
    EXPECT_TRUE(art && art->LayerType() == LT_VECTOR && art == AppHost::Current().Doc()->SelLayer());
    return art && art->LayerType() == LT_VECTOR ? static_cast<MeshLayer*>(art) : nullptr;
}

TEST_F(CanvasTools, DrawingToolsMakeAVectorLayerInThePanelWhenNoneIsSelected) {
    VexoLayer* panel = Panel(0);
    Doc()->SetSelLayer(panel);
    Pick("QK_Freehand");
    DragThrough({Seen(*panel, {-0.6f, 0}), Seen(*panel, {-0.4f, 0.2f}), Seen(*panel, {-0.2f, 0.3f}),
                 Seen(*panel, {0, 0.2f}), Seen(*panel, {0.2f, 0})});
    MeshLayer* art = NewArt(panel);
    ASSERT_NE(art, nullptr);
    M_Mesh& mesh = *art->Mesh();
    EXPECT_EQ(mesh.GetNumCurves(), 1);
    EXPECT_GE(mesh.GetNumPoints(), 3);
    ASSERT_EQ(mesh.GetNumShapes(), 1);
    EXPECT_FALSE(mesh.GetShape(0)->fHasFill);
    EXPECT_NEAR(mesh.GetPoint(0)->fPos.x, -0.6f, 0.02f);
    ExpectOneUndoStep();
    EXPECT_EQ(static_cast<GroupLayer*>(Panel(0))->CountLayers(), 1);
}

TEST_F(CanvasTools, NewArtGoesInFrontOfWhatThePanelHolds) {
    auto* panel = static_cast<GroupLayer*>(Panel(0));
    Pick("QK_Freehand");
    std::vector<VexoLayer*> made;
    for (float y : {0.0f, 0.3f}) {
        Doc()->SetSelLayer(panel);
        DragThrough({Seen(*panel, {-0.5f, y}), Seen(*panel, {0, y + 0.1f}), Seen(*panel, {0.4f, y})});
        made.push_back(Doc()->SelLayer());
    }
    ASSERT_EQ(panel->CountLayers(), 3);
    EXPECT_EQ(panel->Layer(1), made[0]);
    EXPECT_EQ(panel->Layer(2), made[1]);
}

TEST_F(CanvasTools, MovesHandlesFollowTheMouseOnArtAwayFromItsOrigin) {
    // A box drawn in a corner of the panel, far from the origin of its layer, about which the layer scales and turns.
    VexoLayer* panel = Panel(0);
    Doc()->SetSelLayer(panel);
    Pick("QK_CreateShape");
    DragThrough({Seen(*panel, {-0.8f, 0.4f}), Seen(*panel, {-0.6f, 0.3f}), Seen(*panel, {-0.5f, 0.2f})});
    VexoLayer* art = Doc()->SelLayer();
    ASSERT_NE(art, nullptr);
    ASSERT_NE(art, panel);
    Pick("QK_Move");
    const auto box = [&] { return PlixUtils::LayerBounds(art); };
    ASSERT_GT((box().Center2D() - art->Origin()).Mag(), 0.3f);

    // The upper left corner, the one away from the origin, dragged out: the box grows, and the corner lands under
    // the mouse.
    const auto corner = [&] { return Seen(*art, {box().fMin.x, box().fMax.y}); };
    const QK_Point release = corner() - QK_Point(40, 25);
    DragThrough({corner(), corner() - QK_Point(20, 10), release});
    EXPECT_LE(std::abs(corner().x - release.x), 1) << "the corner is at " << corner().x << ", " << corner().y;
    EXPECT_LE(std::abs(corner().y - release.y), 1) << "the corner is at " << corner().x << ", " << corner().y;
    EXPECT_GT(art->fScale.GetValue(0).x, 1);
    EXPECT_GT(art->fScale.GetValue(0).y, 1);
}

TEST_F(CanvasTools, NoToolChangesALockedPanel) {
    VexoLayer* panel = Panel(0);
    panel->SetLocked(true);
    const QK_Vector3 start = panel->fTranslation.GetValue(0);
    const int layers = static_cast<GroupLayer*>(panel)->CountLayers();
    const int outlinePoints = PlixUtils::PanelMesh(panel)->GetNumPoints();
    const QK_BBox box = PlixUtils::PanelBounds(panel);
    const QK_Vector2 corner(box.fMax.x, box.fMax.y);
    for (const char* tool : {"QK_Move", "QK_TranslatePoints", "QK_Freehand", "QK_AddPoint", "QK_CreateShape"}) {
        SCOPED_TRACE(tool);
        Doc()->SetSelLayer(panel);
        Pick(tool);
        DragThrough({Seen(*panel, corner), Seen(*panel, {0, 0}), Seen(*panel, {-0.2f, -0.2f})});
        EXPECT_FALSE(Doc()->IsUndoable());
    }
    // The user is told why; the same lock again only beeps.
    EXPECT_THAT(fAlerts->Take(),
                testing::AllOf(testing::Not(testing::IsEmpty()), testing::Each(testing::HasSubstr("locked"))));
    EXPECT_EQ(panel->fTranslation.GetValue(0), start);
    EXPECT_EQ(static_cast<GroupLayer*>(panel)->CountLayers(), layers);
    EXPECT_EQ(PlixUtils::PanelMesh(panel)->GetNumPoints(), outlinePoints);
    const QK_BBox after = PlixUtils::PanelBounds(panel);
    EXPECT_EQ(after.fMax.x, box.fMax.x);
    EXPECT_EQ(after.fMax.y, box.fMax.y);
}

TEST_F(CanvasTools, CreateShapeDrawsAFilledBoxAndAddsToTheSelectedLayer) {
    VexoLayer* panel = Panel(0);
    Doc()->SetSelLayer(panel);
    Pick("QK_CreateShape");
    DragThrough({Seen(*panel, {-0.5f, 0.4f}), Seen(*panel, {0, 0}), Seen(*panel, {0.1f, -0.2f})});
    SaveScreenshot(&Window(), "tool_create_shape");
    MeshLayer* art = NewArt(panel);
    ASSERT_NE(art, nullptr);
    M_Mesh& mesh = *art->Mesh();
    ASSERT_EQ(mesh.GetNumShapes(), 1);
    EXPECT_TRUE(mesh.GetShape(0)->fHasFill);
    EXPECT_EQ(mesh.GetNumPoints(), 4);
    EXPECT_TRUE(mesh.GetCurve(0)->fClosed);
    QK_Vector2 min, max;
    mesh.SelectAll();
    mesh.SelectedBounds(&min, &max);
    EXPECT_NEAR(min.x, -0.5f, 0.02f);
    EXPECT_NEAR(max.y, 0.4f, 0.02f);
    EXPECT_NEAR(max.x, 0.1f, 0.02f);

    // An oval in the same layer, as one more undo step.
    DragThrough({Seen(*art, {0.2f, 0.2f}), Seen(*art, {0.5f, -0.2f})}, MODIFIER_OPTION);
    EXPECT_EQ(mesh.GetNumShapes(), 2);
    EXPECT_EQ(mesh.GetNumPoints(), 8);
    Doc()->Undo();
    art = static_cast<MeshLayer*>(static_cast<GroupLayer*>(Panel(0))->Layer(1));
    EXPECT_EQ(art->Mesh()->GetNumShapes(), 1);
}

TEST_F(CanvasTools, AddPointPullsACurveOutOfItsEnd) {
    VexoLayer* panel = Panel(0);
    Doc()->SetSelLayer(panel);
    Pick("QK_AddPoint");
    DragThrough({Seen(*panel, {-0.4f, 0}), Seen(*panel, {-0.2f, 0.1f}), Seen(*panel, {0, 0.2f})});
    MeshLayer* art = NewArt(panel);
    ASSERT_NE(art, nullptr);
    M_Mesh& mesh = *art->Mesh();
    ASSERT_EQ(mesh.GetNumPoints(), 2);
    EXPECT_NEAR(mesh.GetPoint(1)->fPos.x, 0, 0.02f);
    EXPECT_NEAR(mesh.GetPoint(1)->fPos.y, 0.2f, 0.02f);

    // From the end, a third point; dropped on the first, it closes the curve.
    DragThrough({Seen(*art, {0, 0.2f}), Seen(*art, {0.3f, -0.2f})});
    EXPECT_EQ(mesh.GetNumPoints(), 3);
    EXPECT_EQ(mesh.GetNumCurves(), 1);
    DragThrough({Seen(*art, {0.3f, -0.2f}), Seen(*art, {-0.4f, 0})});
    EXPECT_EQ(mesh.GetNumPoints(), 3);
    EXPECT_TRUE(mesh.GetCurve(0)->fClosed);
}

TEST_F(CanvasTools, TranslatePointsChangesTheStoryOnlyWhenAPointMoves) {
    VexoLayer* panel = Panel(0);
    MeshLayer* art = static_cast<MeshLayer*>(NewBoxLayer(*Doc(), "Box", 0.4f, 0.4f, panel));
    Doc()->SetSelLayer(art);
    Doc()->Refresh();
    Pick("QK_TranslatePoints");
    M_Mesh& mesh = *art->Mesh();
    const QK_Vector2 corner = mesh.GetPoint(0)->fPos;
    mesh.SelectNone();
    // A click on a point, and a Shift-click on another, only select them.
    DragThrough({Seen(*art, corner)});
    DragThrough({Seen(*art, mesh.GetPoint(1)->fPos)}, MODIFIER_SHIFT);
    EXPECT_TRUE(mesh.GetPoint(0)->fSelected);
    EXPECT_TRUE(mesh.GetPoint(1)->fSelected);
    EXPECT_FALSE(Doc()->IsDirty());
    EXPECT_FALSE(Doc()->IsUndoable());
    EXPECT_EQ(Window().Title(), "Untitled.plix - Panelvia");

    // A drag moves both, as one step.
    DragThrough(
        {Seen(*art, corner), Seen(*art, corner + QK_Vector2(0.1f, 0)), Seen(*art, corner + QK_Vector2(0.2f, 0))});
    EXPECT_NEAR(mesh.GetPoint(0)->fPos.x, corner.x + 0.2f, 0.02f);
    EXPECT_TRUE(Doc()->IsDirty());
    ExpectOneUndoStep();
    art = static_cast<MeshLayer*>(LayerNamed(*Doc(), "Box"));
    EXPECT_NEAR(art->Mesh()->GetPoint(0)->fPos.x, corner.x, 1e-6f);
}

TEST_F(CanvasTools, CameraTracksZoomsAndRollsAtTheCurrentFrame) {
    Pick("QK_Camera");
    Doc()->SetCurFrame(12);
    const QK_Vector3 track = Doc()->fCameraTrack.GetValue(12);
    const float zoom = Doc()->fCameraZoom.GetValue(12);
    const QK_Point middle(fView->Width() / 2, fView->Height() / 2);
    DragThrough({middle, middle + QK_Point(50, 0), middle + QK_Point(100, 0)});
    EXPECT_GT(Doc()->fCameraTrack.GetValue(12).x, track.x + 0.05f);
    EXPECT_NEAR(Doc()->fCameraTrack.GetValue(12).y, track.y, 0.001f);
    EXPECT_TRUE(Doc()->fCameraTrack.HasKey(12));
    EXPECT_NEAR(Doc()->fCameraTrack.GetValue(0).x, track.x, 0.001f) << "the first frame keeps its place";
    ExpectOneUndoStep();
    EXPECT_NEAR(Doc()->fCameraTrack.GetValue(12).x, track.x, 0.001f);

    DragThrough({middle, middle - QK_Point(0, 200)}, MODIFIER_SHIFT);
    EXPECT_NEAR(Doc()->fCameraZoom.GetValue(12), zoom * 2, 0.01f);
    DragThrough({middle, middle + QK_Point(100, 0)}, MODIFIER_OPTION);
    EXPECT_NEAR(Doc()->fCameraRoll.GetValue(12), 1.0f, 0.01f);
    // Where the desktop takes Alt-drags, the Roll option does the same.
    Click(Options<QK_CheckBox>().at(0));
    Settle();
    DragThrough({middle, middle + QK_Point(100, 0)});
    EXPECT_NEAR(Doc()->fCameraRoll.GetValue(12), 2.0f, 0.01f);
}

TEST_F(CanvasTools, CameraZoomsFromWhatItShowsAtTheEndsOfItsRange) {
    // The stop point panel takes a zoom of 0 and a file may hold one below 0. In 3D no field of view is narrower or
    // wider than the camera shows, and one below 0 shows the narrowest; a flat camera turns the picture over there.
    Pick("QK_Camera");
    Doc()->SetCurFrame(12);
    ASSERT_TRUE(Doc()->Allow3D());
    const QK_Point middle(fView->Width() / 2, fView->Height() / 2);
    const struct {
        bool f3D;
        float fZoom;
        int fDown;     ///< View pixels, 200 for a halving.
        float fShown;  ///< The field of view in 3D, the zoom when flat.
    } cases[] = {{true, 0, -200, kWidestFieldOfView / 2},
                 {true, 1e-6f, -200, kWidestFieldOfView / 2},
                 {true, 1e6f, 200, kNarrowestFieldOfView * 2},
                 {true, -1, 200, kNarrowestFieldOfView * 2},
                 {false, 0, -200, 0.02f},
                 {false, -1, -200, -2}};
    for (const auto& each : cases) {
        SCOPED_TRACE(testing::Message() << (each.f3D ? "3D " : "flat ") << each.fZoom);
        Doc()->SetAllow3D(each.f3D);
        Doc()->fCameraZoom.SetValue(12, each.fZoom);
        DragThrough({middle, middle + QK_Point(0, each.fDown / 2), middle + QK_Point(0, each.fDown)}, MODIFIER_SHIFT);
        const float zoom = Doc()->fCameraZoom.GetValue(12);
        const float shown = each.f3D ? FieldOfViewForZoom(zoom) : zoom;
        EXPECT_NEAR(shown, each.fShown, std::abs(each.fShown) / 100);
    }
}

TEST_F(CanvasTools, TranslatePointsReshapesAPanelAndSnapsItToTheGrid) {
    Pick("QK_TranslatePoints");
    VexoLayer* panel = Panel(0);
    Doc()->SetSelLayer(panel);
    auto* shape = static_cast<MeshLayer*>(PlixUtils::PanelMaskLayer(panel));
    M_Mesh& mesh = *shape->Mesh();
    // The corner at the top right.
    int corner = 0;
    for (int i = 0; i < mesh.GetNumPoints(); ++i) {
        if (mesh.GetPoint(i)->fPos.x > 0 && mesh.GetPoint(i)->fPos.y > 0)
            corner = i;
    }
    const QK_Vector2 start = mesh.GetPoint(corner)->fPos;
    const QK_Vector2 left = mesh.GetPoint((corner + 3) % 4)->fPos;
    DragThrough({Seen(*shape, start), Seen(*shape, start + QK_Vector2(0.2f, 0.1f)),
                 Seen(*shape, start + QK_Vector2(0.3f, 0.2f))});
    SaveScreenshot(&Window(), "tool_translate_points");
    EXPECT_NEAR(mesh.GetPoint(corner)->fPos.x, start.x + 0.3f, 0.02f);
    EXPECT_NEAR(mesh.GetPoint(corner)->fPos.y, start.y + 0.2f, 0.02f);
    EXPECT_EQ(mesh.GetPoint((corner + 3) % 4)->fPos, left) << "only the dragged corner moves";
    EXPECT_EQ(Doc()->SelLayer(), panel);
    // A click that hits no point is no undo step: Undo still takes back the drag.
    Click({fView, Seen(*shape, (start + left) / 2 - QK_Vector2(0, 0.2f))});
    Settle();
    ExpectOneUndoStep();
    shape = static_cast<MeshLayer*>(PlixUtils::PanelMaskLayer(Panel(0)));
    EXPECT_EQ(shape->Mesh()->GetPoint(corner)->fPos, start);

    // With the grid on, the corner lands on a grid point.
    VexoGlobals::GridOn = true;
    VexoGlobals::GridSize = 54;
    Doc()->SetSelLayer(Panel(0));
    M_Mesh& again = *shape->Mesh();
    DragThrough({Seen(*shape, start), Seen(*shape, start + QK_Vector2(0.13f, 0.07f))});
    const float spacing = 2.0f * 54 / float(Doc()->Height());
    const QK_Vector2 snapped = again.GetPoint(corner)->fPos;
    EXPECT_NEAR(std::remainder(snapped.x, spacing), 0, 0.001f);
    EXPECT_NEAR(std::remainder(snapped.y, spacing), 0, 0.001f);
    VexoGlobals::GridOn = false;
}

QK_Dialog& DialogOf(QK_Wnd& window) {
    return dynamic_cast<QK_Dialog&>(*window.Layer(window.CountLayers() - 1));
}

TEST_F(CanvasTools, TextGoesWhereThePanelWasClicked) {
    Pick("QK_Text");
    VexoLayer* panel = Panel(0);
    VexoGlobals::InsertText.fText = "Hello there";
    WhenModal([&](QK_Wnd& dialog) { Click(DialogOf(dialog).DefaultButton()); });
    Click({fView, Seen(*panel, {0.4f, 0.3f})});
    Settle();
    SaveScreenshot(&Window(), "tool_text");
    VexoLayer* text = Doc()->SelLayer();
    ASSERT_NE(text, nullptr);
    ASSERT_EQ(text->LayerType(), LT_TEXT);
    // The dialog's preview goes through an undo step, which may rebuild the panel: look it up again.
    EXPECT_EQ(text->Parent(), Panel(0));
    EXPECT_STREQ(text->Name(), "Hello there");
    // As near the click as it fits inside the panel: this text is too long to stand right of it.
    EXPECT_LT(text->fTranslation.GetValue(0).x, 0.4f);
    EXPECT_NEAR(text->fTranslation.GetValue(0).y, 0.3f, 0.02f);
    EXPECT_LE(PlixUtils::LayerBoundsWithTransform(text, 0).fMax.x,
              PlixUtils::PanelBoundsWithTransform(Panel(0), 0).fMax.x + 0.001f);
    // One undo takes the text away. (The Insert Text command itself leaves one more step before it.)
    Doc()->Undo();
    EXPECT_EQ(static_cast<GroupLayer*>(Panel(0))->CountLayers(), 1);

    // Cancelled, it adds nothing.
    WhenModal([&](QK_Wnd& dialog) { Click(DialogOf(dialog).CancelButton()); });
    Click({fView, Seen(*Panel(0), {0.4f, 0.3f})});
    Settle();
    EXPECT_EQ(static_cast<GroupLayer*>(Panel(0))->CountLayers(), 1);
}

TEST_F(CanvasTools, VideoTrackingPlacesAndMovesTrackingPoints) {
    QK_BaseImage picture(64, 48);
    picture.Clear({40, 80, 160, 255});
    const std::string path = fHome.Path("picture.png");
    ASSERT_EQ(QK_ImageIo::SaveImage(path.c_str(), &picture, QK_ImageIo::Format_PNG, 100), 0);
    Doc()->SetSelLayer(Panel(0));
    VexoLayer* layer = PlixUtils::AddMedia(Doc(), path.c_str(), false, nullptr);
    ASSERT_NE(layer, nullptr);
    ASSERT_EQ(layer->LayerType(), LT_IMAGE);
    auto* image = static_cast<ImageLayer*>(layer);
    Doc()->SetSelLayer(image);
    Doc()->Refresh();
    Settle();
    Pick("QK_VideoTracking");

    QK_Vector2 where;
    image->ImageToLayer(QK_Vector2(16, 12), where);
    Click({fView, Seen(*image, where)});
    ASSERT_EQ(image->CountTrackingPoints(), 1);
    const QK_Vector2 placed = image->GetTrackingPoint(0)->fAnimPos.GetValue(0);
    EXPECT_NEAR(placed.x, 16, 1.5f);
    EXPECT_NEAR(placed.y, 12, 1.5f);

    QK_Vector2 later;
    image->ImageToLayer(QK_Vector2(40, 30), later);
    DragThrough({Seen(*image, where), Seen(*image, later)});
    SaveScreenshot(&Window(), "tool_video_tracking");
    ASSERT_EQ(image->CountTrackingPoints(), 1);
    EXPECT_NEAR(image->GetTrackingPoint(0)->fAnimPos.GetValue(0).x, 40, 1.5f);
    EXPECT_TRUE(image->GetTrackingPoint(0)->fSelected);
    Click({fView, Seen(*image, later)}, BUTTON_LEFT, MODIFIER_OPTION);
    EXPECT_EQ(image->CountTrackingPoints(), 0);

    // Remove Point in the options takes the selected point away, without Alt.
    Click({fView, Seen(*image, where)});
    Settle();
    ASSERT_EQ(image->CountTrackingPoints(), 1);
    Click(Options<QK_Button>().at(0));
    Settle();
    EXPECT_EQ(image->CountTrackingPoints(), 0);
}

}  // namespace
