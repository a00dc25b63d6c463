// What an illustrator who knows vector editors meets in the program's own window: the drawing tools' colours are
// theirs and leave the panels alone, Delete takes what a tool has picked, Add Point's curves have lines, art drawn
// away from frame 0 or outside the panel is said to be hidden, and the tool bar agrees with the tool. The first test
// draws a stick figure from start to finish. Screenshots land in build/screenshots/illustrator_*.png.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <vector>

#include "app/dialogs/layer/text_tab.h"
#include "app/dialogs/layer_dlog.h"
#include "app/dialogs/text_options_view.h"
#include "app/shell/status_bar.h"
#include "engine/layer/group/group_layer.h"
#include "engine/layer/text/text_layer.h"
#include "engine/mesh/m_mesh.h"
#include "engine/story/plix_utils.h"
#include "engine/vexo_globals.h"
#include "gui/widgets/qk_button.h"
#include "gui/widgets/qk_check_box.h"
#include "gui/widgets/qk_dialog.h"
#include "gui/widgets/qk_menu.h"
#include "gui/widgets/qk_popup_menu.h"
#include "gui/widgets/qk_slider.h"
#include "gui/widgets/qk_text_control.h"
#include "tests/app/support/panel_art_test.h"
#include "tests/gui/support/screenshot.h"
#include "tests/support/project_paths.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr rgb_color kPanelGrey = {192, 192, 192, 255};
constexpr rgb_color kSkin = {240, 200, 160, 255};
constexpr rgb_color kShirt = {40, 90, 200, 255};
constexpr rgb_color kShoe = {90, 50, 20, 255};
constexpr rgb_color kRed = {200, 40, 40, 255};
constexpr rgb_color kGreen = {40, 160, 60, 255};
constexpr rgb_color kHandColour = {200, 90, 60, 255};
/// The message of the Insert Text dialog's first balloon style.
constexpr int kFirstBalloonMessage = 20301;

/// The layer of that name in the group or below it, or null.
VexoLayer* FindNamed(VexoLayer& group, const char* name) {
    if (std::string(group.Name()) == name)
        return &group;
    for (const auto& child : group.Children()) {
        if (VexoLayer* found = FindNamed(*child, name))
            return found;
    }
    return nullptr;
}

/// The pop-up menu below the view that has an item with the message.
QK_PopupMenu* MenuWith(const QK_View& view, int message) {
    for (int i = 0; i < view.CountChildren(); ++i) {
        QK_View* child = view.GetChild(i);
        if (auto* popup = dynamic_cast<QK_PopupMenu*>(child)) {
            for (int item = 0; item < popup->Menu()->CountItems(); ++item) {
                if (popup->Menu()->ItemMessage(item) == message)
                    return popup;
            }
        }
        if (QK_PopupMenu* found = MenuWith(*child, message))
            return found;
    }
    return nullptr;
}

class Illustrator : public PanelArtTest {
protected:
    void Shot(const char* step) {
        Settle();
        SaveScreenshot(&Window(), std::string("illustrator_") + step);
    }

    /// The fill that the panel's outline shape shows.
    static rgb_color PanelFill(VexoLayer* panel) {
        const M_Mesh* mesh = panel ? PlixUtils::PanelMaskLayer(panel)->VectorMesh() : nullptr;
        if (!mesh || mesh->GetNumShapes() == 0)
            return {};
        return mesh->GetShape(0)->fMyStyle.fFillCol.GetValue(0).AsColorStruct();
    }

    static int CountOutlines(const M_Mesh& mesh) {
        int outlines = 0;
        for (int i = 0; i < mesh.GetNumShapes(); ++i)
            outlines += !mesh.GetShape(i)->fHasFill && mesh.GetShape(i)->fHasOutline;
        return outlines;
    }

    static std::string StatusText() { return Window().GetMainLayer()->GetStatusBar()->TextLeft(); }
    static std::string ToolDescription() { return Window().GetMainLayer()->CurTool()->fDescription.Std(); }

    /// Closes the story and opens it from its file again, in a new edit view.
    void Reopen(const std::string& path) {
        Send(Msg::Close);
        Send(Msg::Open, path);
        fView = Window().GetMainLayer()->CurEditView();
    }

    /// Two clicks, then Return: a straight line from Add Point.
    void ClickLine(QK_Point from, QK_Point to) {
        for (const QK_Point point : {from, to}) {
            Click({fView, point});
            Settle();
        }
        PressKey(&Window(), KEY_RETURN);
        Settle();
    }

    /// A new panel from the Panel menu, and it.
    static VexoLayer* NewPanel() {
        const int before = PlixUtils::CountPanels(PlixUtils::CurrentPage(Doc()));
        Send(Msg::NewPanel);
        const int after = PlixUtils::CountPanels(PlixUtils::CurrentPage(Doc()));
        return after > before ? Panel(after - 1) : nullptr;
    }

    TempDir fFolder;
};

TEST_F(Illustrator, DrawsAStickFigureAnimatesItAndKeepsThePanelGrey) {
    ASSERT_EQ(PanelFill(Panel()), kPanelGrey);
    Doc()->SetSelLayer(Panel());

    // The head, an oval; the body, a box.
    ClickToolButton("QK_CreateShape");
    SetSwatch(0, kSkin);
    Click(Options<QK_CheckBox>().at(0));
    Settle();
    DragThrough({At(-0.12f, 0.6f), At(0, 0.48f), At(0.12f, 0.36f)});
    Click(Options<QK_CheckBox>().at(0));
    SetSwatch(0, kShirt);
    DragThrough({At(-0.12f, 0.34f), At(0, 0.1f), At(0.12f, -0.15f)});
    Shot("1_head_and_body");
    EXPECT_EQ(FillOf(ShapeAround({0, 0.48f})), kSkin);
    EXPECT_EQ(FillOf(ShapeAround({0, 0.1f})), kShirt);

    // Freehand arms.
    ClickToolButton("QK_Freehand");
    const QK_Point hand = At(-0.42f, -0.05f);
    DragThrough({At(-0.12f, 0.25f), At(-0.25f, 0.15f), At(-0.35f, 0.05f), hand});
    DragThrough({At(0.12f, 0.25f), At(0.25f, 0.15f), At(0.35f, 0.05f), At(0.42f, -0.05f)});
    Shot("2_arms");

    // Legs from Add Point, two clicks each: each is a visible line.
    ClickToolButton("QK_AddPoint");
    const int outlinesBefore = CountOutlines(Art());
    ClickLine(At(-0.06f, -0.15f), At(-0.15f, -0.55f));
    ClickLine(At(0.06f, -0.15f), At(0.15f, -0.55f));
    Shot("3_legs");
    EXPECT_EQ(CountOutlines(Art()), outlinesBefore + 2) << "each leg has its line";

    // Shoes: filled boxes at the feet.
    ClickToolButton("QK_CreateShape");
    SetSwatch(0, kShoe);
    DragThrough({At(-0.25f, -0.53f), At(-0.15f, -0.58f), At(-0.1f, -0.63f)});
    DragThrough({At(0.1f, -0.53f), At(0.15f, -0.58f), At(0.25f, -0.63f)});
    Shot("4_shoes");
    ASSERT_EQ(FillOf(ShapeAround({-0.17f, -0.58f})), kShoe);
    ASSERT_EQ(FillOf(ShapeAround({0.17f, -0.58f})), kShoe);
    EXPECT_EQ(PanelFill(Panel()), kPanelGrey);

    // One shoe recoloured with Select Shape.
    ClickToolButton("QK_SelectShape");
    Click({fView, At(-0.17f, -0.58f)});
    Settle();
    SetSwatch(0, kRed);
    Shot("5_recoloured");
    EXPECT_EQ(FillOf(ShapeAround({-0.17f, -0.58f})), kRed);

    // The other shoe deleted alone with the Delete key, and brought back by Undo.
    const int shapes = Art().GetNumShapes();
    const int layers = PanelGroup().CountLayers();
    Click({fView, At(0.17f, -0.58f)});
    Settle();
    PressKey(&Window(), KEY_DELETE);
    Settle();
    Shot("6_shoe_deleted");
    ASSERT_EQ(PanelGroup().CountLayers(), layers) << "the layer stays";
    EXPECT_EQ(Art().GetNumShapes(), shapes - 1);
    EXPECT_EQ(ShapeAround({0.17f, -0.58f}), nullptr);
    EXPECT_EQ(FillOf(ShapeAround({-0.17f, -0.58f})), kRed);
    Send(Msg::Undo);
    Shot("7_undone");
    EXPECT_EQ(Art().GetNumShapes(), shapes);
    EXPECT_EQ(FillOf(ShapeAround({0.17f, -0.58f})), kShoe);

    // The arm raised at frame 20 with Translate Points; frame 0 keeps it down.
    Doc()->SetCurFrame(20);
    Send(Msg::FrameChanged);
    ClickToolButton("QK_TranslatePoints");
    Doc()->SetSelLayer(&ArtLayer());
    Settle();
    DragThrough({hand, hand + QK_Point(0, -30), hand + QK_Point(0, -60)});
    Shot("8_arm_at_frame_20");
    const M_Mesh& mesh = Art();
    int raised = -1;
    for (int i = 0; i < mesh.GetNumPoints(); ++i) {
        const M_Point& point = *mesh.GetPoint(i);
        if (point.fAnimPos.GetValue(20).y > point.fAnimPos.GetValue(0).y + 0.02f)
            raised = i;
    }
    ASSERT_GE(raised, 0) << "a point of the arm is higher at frame 20";
    const float raisedAt20 = mesh.GetPoint(raised)->fAnimPos.GetValue(20).y;

    // Saved, opened again: the drawing and its animation come back, and so does the grey panel.
    const std::string story = fFolder.Path("stick figure.plix");
    Send(Msg::SaveAs, story);
    Reopen(story);
    Doc()->SetCurFrame(20);
    Shot("9_reopened");
    ASSERT_EQ(Art().GetNumShapes(), shapes);
    EXPECT_NEAR(Art().GetPoint(raised)->fAnimPos.GetValue(20).y, raisedAt20, 1e-4f);
    EXPECT_EQ(PanelFill(Panel()), kPanelGrey);
    EXPECT_EQ(VexoGlobals::FillCol, kPanelGrey);

    // After a restart a new story's panel is grey as well, and the tools still hold the shoe's colour.
    Relaunch();
    Start();
    EXPECT_EQ(PanelFill(Panel()), kPanelGrey);
    EXPECT_EQ(VexoGlobals::ToolFillCol, kShoe);
    Shot("10_restarted");
}

TEST_F(Illustrator, TheToolsColoursAreTheirOwnAndNewPanelsKeepThePreferences) {
    Doc()->SetSelLayer(Panel());
    ClickToolButton("QK_CreateShape");
    // The first fill is not the panel's grey, so a first shape shows on a new panel.
    const rgb_color firstFill = Options<QK_ColorSwatch>().at(0)->Value();
    EXPECT_NE(firstFill, kPanelGrey);
    DragThrough({At(-0.5f, 0.3f), At(-0.4f, 0.2f), At(-0.3f, 0.1f)});
    EXPECT_EQ(FillOf(ShapeAround({-0.4f, 0.2f})), firstFill);

    SetSwatch(0, kGreen);
    SetSwatch(1, kRed);
    DragThrough({At(0.1f, 0.3f), At(0.2f, 0.2f), At(0.3f, 0.1f)});
    EXPECT_EQ(FillOf(ShapeAround({0.2f, 0.2f})), kGreen);
    EXPECT_EQ(VexoGlobals::FillCol, kPanelGrey);
    EXPECT_EQ(VexoGlobals::LineCol, (rgb_color{0, 0, 0, 255}));

    VexoLayer* panel = NewPanel();
    ASSERT_NE(panel, nullptr);
    Shot("new_panel_after_green");
    EXPECT_EQ(PanelFill(panel), kPanelGrey);

    // What the tools hold is remembered, apart from the panels' colours.
    Relaunch();
    EXPECT_EQ(fApp->Prefs()->GetOr<rgb_color>("VexoColFill", {}), kPanelGrey);
    EXPECT_EQ(fApp->Prefs()->GetOr<rgb_color>("ToolColFill", {}), kGreen);
    Start();
    EXPECT_EQ(PanelFill(Panel()), kPanelGrey);
    ClickToolButton("QK_Freehand");
    EXPECT_EQ(Options<QK_ColorSwatch>().at(0)->Value(), kGreen);
    EXPECT_EQ(Options<QK_ColorSwatch>().at(1)->Value(), kRed);
}

// A crash gives the program no moment to save its settings at the end: an option of a drawing tool is in the settings
// file as soon as it is changed, as the next start reads it.
TEST_F(Illustrator, AToolOptionChangedIsInTheSettingsFileAtOnce) {
    ClickToolButton("QK_Freehand");
    SetSwatch(0, kGreen);
    Options<QK_TextControl>().at(0)->SetValue(20);
    Send(Msg::FirstToolOption + 2);
    Settle();

    const QK_String file = fApp->Prefs()->GetOr<QK_String>("prefs_path", "");
    QK_Message onDisk;
    ASSERT_EQ(onDisk.Load(file.Buffer()), QK_Message::FileLoad::kRead) << file.Buffer();
    EXPECT_EQ(onDisk.GetOr<rgb_color>("ToolColFill", {}), kGreen);
    EXPECT_NEAR(onDisk.GetOr<float>("ToolLineWidth", 0) * float(Doc()->Height()), 20.0f, 0.01f);
}

// A settings file from before the tools had colours of their own holds what they left in the panels' keys.
TEST_F(Illustrator, ASettingsFileThatHoldsALeakedFillGivesGreyPanelsAgain) {
    VexoGlobals::SaveGlobals(fApp->Prefs());
    ASSERT_TRUE(fApp->SavePrefs());
    const std::string file = fApp->Prefs()->GetOr<QK_String>("prefs_path", "").Std();
    std::stringstream text;
    text << std::ifstream(file).rdbuf();
    std::string old = std::regex_replace(text.str(), std::regex(R"re(.*"Tool(ColFill|ColLine|LineWidth)".*\n)re"), "");
    old = std::regex_replace(old, std::regex(R"re(("VexoColFill"\s+)"[^"]*")re"), R"re($1"200 90 60 255")re");
    ASSERT_NE(old, text.str());
    std::ofstream(file) << old;

    fApp->LoadPrefs();
    ASSERT_EQ(fApp->Prefs()->GetOr<rgb_color>("VexoColFill", {}), kHandColour) << old;
    VexoGlobals::LoadGlobals(fApp->Prefs());
    EXPECT_EQ(VexoGlobals::FillCol, kPanelGrey);
    EXPECT_EQ(VexoGlobals::ToolFillCol, kHandColour) << "the tools keep what they had";
    VexoLayer* panel = NewPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(PanelFill(panel), kPanelGrey);

    Relaunch();
    EXPECT_EQ(fApp->Prefs()->GetOr<rgb_color>("VexoColFill", {}), kPanelGrey);
    Start();
    EXPECT_EQ(PanelFill(Panel()), kPanelGrey);
}

TEST_F(Illustrator, TheRiggedStoryScriptLeavesTheFillsAsItFoundThem) {
    const rgb_color toolFill = VexoGlobals::ToolFillCol;
    // Opened as the file it is, as its comment tells a developer to.
    Send(Msg::Open, SourcePath("tools/rigged_story.lua"));
    const bool built = WaitFor([] { return PanelGroup().CountLayers() > 1; });
    Shot("rigged_story");
    ASSERT_TRUE(built) << "the script built its rig " << testing::PrintToString(fAlerts->Take());
    EXPECT_EQ(VexoGlobals::ToolFillCol, toolFill);
    EXPECT_EQ(VexoGlobals::FillCol, kPanelGrey);
    VexoLayer* panel = NewPanel();
    ASSERT_NE(panel, nullptr);
    Shot("rigged_story_new_panel");
    EXPECT_EQ(PanelFill(panel), kPanelGrey);
    Relaunch();
    EXPECT_EQ(fApp->Prefs()->GetOr<rgb_color>("VexoColFill", {}), kPanelGrey);
}

TEST_F(Illustrator, DeleteTakesThePickedPointsOrShapesAndOnlyThenTheLayer) {
    Doc()->SetSelLayer(Panel());
    ClickToolButton("QK_CreateShape");
    DragThrough({At(-0.5f, 0.3f), At(-0.4f, 0.2f), At(-0.3f, 0.1f)});
    DragThrough({At(0.1f, 0.3f), At(0.2f, 0.2f), At(0.3f, 0.1f)});
    VexoLayer* art = &ArtLayer();
    ASSERT_EQ(Art().GetNumShapes(), 2);
    const int points = Art().GetNumPoints();

    // One corner of the right box, clicked with Translate Points right after drawing, which leaves all four corners
    // selected: the click picks that corner alone, and Delete takes it and leaves a triangle's curve. It took the
    // whole box.
    ClickToolButton("QK_TranslatePoints");
    Doc()->SetSelLayer(art);
    Click({fView, At(0.3f, 0.1f)});
    Settle();
    PressKey(&Window(), KEY_BACKSPACE);
    Settle();
    ASSERT_EQ(&ArtLayer(), art);
    EXPECT_EQ(Art().GetNumPoints(), points - 1);
    EXPECT_TRUE(Doc()->IsUndoable());
    Send(Msg::Undo);
    EXPECT_EQ(Art().GetNumPoints(), points);

    // The left box, picked with Select Shape: Delete takes it, its curve too, and the right one stays.
    ClickToolButton("QK_SelectShape");
    Click({fView, At(-0.4f, 0.2f)});
    Settle();
    PressKey(&Window(), KEY_DELETE);
    Settle();
    ASSERT_EQ(&ArtLayer(), art);
    EXPECT_EQ(Art().GetNumShapes(), 1);
    EXPECT_EQ(Art().GetNumPoints(), points - 4);
    EXPECT_NE(ShapeAround({0.2f, 0.2f}), nullptr);

    // With nothing picked, Delete deletes the layer, as before.
    Click({fView, At(0.8f, -0.6f)});
    Settle();
    Doc()->SetSelLayer(art);
    PressKey(&Window(), KEY_DELETE);
    Settle();
    EXPECT_NE(&ArtLayer(), art);
}

TEST_F(Illustrator, DeleteWithAddPointTakesTheLastPointAndLeavesTheDrawing) {
    Doc()->SetSelLayer(Panel());
    ClickToolButton("QK_CreateShape");
    DragThrough({At(-0.5f, 0.3f), At(-0.4f, 0.2f), At(-0.3f, 0.1f)});
    VexoLayer* art = &ArtLayer();
    ClickToolButton("QK_AddPoint");
    for (const QK_Point point : {At(0.1f, 0.3f), At(0.2f, 0.2f), At(0.3f, 0.1f)}) {
        Click({fView, point});
        Settle();
    }
    const int points = Art().GetNumPoints();
    PressKey(&Window(), KEY_BACKSPACE);
    Settle();
    ASSERT_EQ(&ArtLayer(), art) << "the drawing stays";
    EXPECT_EQ(Art().GetNumPoints(), points - 1);
    EXPECT_NE(ShapeAround({-0.4f, 0.2f}), nullptr);
    Send(Msg::Undo);
    EXPECT_EQ(Art().GetNumPoints(), points);
    // The next clicks start a new curve, not one from the point that went.
    ClickLine(At(0.5f, -0.2f), At(0.6f, -0.4f));
    EXPECT_EQ(Art().GetNumPoints(), points + 2);
}

TEST_F(Illustrator, TheStatusBarSaysWhenNewArtIsHidden) {
    Doc()->SetSelLayer(Panel());
    ClickToolButton("QK_CreateShape");
    DragThrough({At(-0.5f, 0.3f), At(-0.4f, 0.2f), At(-0.3f, 0.1f)});
    EXPECT_EQ(StatusText(), ToolDescription()) << "at frame 0 the tool's description stays";

    // At frame 17 the shape is there from frame 17 on, and the status bar says so.
    Doc()->SetCurFrame(17);
    Send(Msg::FrameChanged);
    DragThrough({At(0.1f, 0.3f), At(0.2f, 0.2f), At(0.3f, 0.1f)});
    Shot("drawn_at_frame_17");
    EXPECT_NE(StatusText().find("appears from frame 17"), std::string::npos) << StatusText();
    const M_Shape* late = ShapeAround({0.2f, 0.2f});
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(late->fMyStyle.fFillCol.GetValue(0).AsColorStruct().a, 0) << "the shape builder's rule stays";
    Doc()->SetCurFrame(0);
    Settle();

    // A stroke begun beside the panel, on the page, is masked by the panel: the status bar says so.
    ClickToolButton("QK_Freehand");
    const QK_Point outside = At(1.2f, 0.5f);
    DragThrough({outside, outside + QK_Point(-20, 10), outside + QK_Point(-40, 20)});
    Shot("stroke_outside");
    EXPECT_NE(StatusText().find("outside the panel"), std::string::npos) << StatusText();
    DragThrough({At(-0.2f, -0.3f), At(0, -0.35f), At(0.2f, -0.3f)});
    EXPECT_EQ(StatusText(), ToolDescription());

    // Drawn inside a hidden panel, the art is hidden with it, and the status bar says why.
    const int layers = static_cast<GroupLayer*>(Panel())->CountLayers();
    Panel()->SetVisible(false);
    Doc()->SetSelLayer(Panel());
    Doc()->Refresh();
    DragThrough({At(-0.2f, 0.3f), At(0, 0.35f), At(0.2f, 0.3f)});
    EXPECT_EQ(static_cast<GroupLayer*>(Panel())->CountLayers(), layers + 1) << "the art went into the panel";
    EXPECT_NE(StatusText().find("hidden"), std::string::npos) << StatusText();
    EXPECT_EQ(StatusText().find("outside the panel"), std::string::npos) << StatusText();
}

TEST_F(Illustrator, OnePressedToolInTheBarsAgreesWithTheOptionsAfterOpen) {
    // The pressed buttons of the tool bars: at most one, and that of the current tool.
    const auto expectOnePressed = [](const char* when) {
        SCOPED_TRACE(when);
        const ToolScript* current = Window().GetMainLayer()->CurTool();
        ASSERT_NE(current, nullptr);
        PlixToolView& tools = *Window().GetMainLayer()->ToolView();
        std::vector<QK_ToolBar*> bars = {tools.fMoveBar, tools.fCreateBar, tools.fLayerBar};
        bars.insert(bars.end(), tools.fMoreToolBars.begin(), tools.fMoreToolBars.end());
        int pressed = 0;
        for (const auto& [code, tool] : ListedTools()) {
            for (const QK_ToolBar* bar : bars) {
                if (bar->HasButton(code) && bar->IsButtonActive(code)) {
                    ++pressed;
                    EXPECT_EQ(tool, current)
                        << tool->fTableName << " is pressed, but " << current->fTableName << " is the tool";
                }
            }
        }
        EXPECT_LE(pressed, 1);
        EXPECT_EQ(StatusText(), current->fDescription.Std());
    };
    const std::string story = fFolder.Path("tools.plix");
    ClickToolButton("QK_CurveProfile");
    Send(Msg::SaveAs, story);
    // The view modes bring tools of their own, and the director view's back.
    Send(Msg::CameraView);
    expectOnePressed("camera view");
    Send(Msg::DirectorView);
    expectOnePressed("director view");
    ClickToolButton("QK_Freehand");
    Send(Msg::PanelView);
    expectOnePressed("panel view");
    Reopen(story);
    Shot("bars_after_open");
    expectOnePressed("opened");

    // Bind Points, picked on a rigged story, is no use in a story without bones.
    Send(Msg::Open, SourcePath("tools/rigged_story.lua"));
    ASSERT_TRUE(WaitFor([] { return PanelGroup().CountLayers() > 1; }));
    fView = Window().GetMainLayer()->CurEditView();
    const std::string rigged = fFolder.Path("rigged.plix");
    Send(Msg::SaveAs, rigged);
    VexoLayer* arm = FindNamed(PanelGroup(), "Arm");
    ASSERT_NE(arm, nullptr);
    Doc()->SetSelLayer(arm);
    Send(Msg::LayersChanged);
    ClickToolButton("QK_BindPoints");
    Reopen(story);
    Shot("bars_after_open_from_rig");
    expectOnePressed("opened after Bind Points");
    Reopen(rigged);
    expectOnePressed("the rig opened again");
}

TEST_F(Illustrator, FollowCurvePicksAWideLineAnywhereOnIt) {
    Doc()->SetSelLayer(Panel());
    ClickToolButton("QK_Freehand");
    Options<QK_TextControl>().at(0)->SetValue(12);
    Send(Msg::FirstToolOption + 2);
    Settle();
    DragThrough({At(-0.6f, -0.2f), At(0, -0.2f), At(0.6f, -0.2f)});
    VexoLayer* track = &ArtLayer();
    ClickToolButton("QK_CreateShape");
    Doc()->SetSelLayer(Panel());
    DragThrough({At(-0.1f, 0.5f), At(0, 0.45f), At(0.1f, 0.4f)});
    VexoLayer* rider = &ArtLayer();
    ASSERT_NE(rider, track);

    ClickToolButton("QK_FollowCurve");
    Doc()->SetSelLayer(rider);
    // The click lands on the line as drawn, as far from its middle as it still shows, and farther than a thin
    // line's reach.
    const QK_Point onLine = At(0.2f, -0.2f);
    // The curve's wire is drawn along the middle of the line; its ink begins beside it.
    const rgb_color line = ColorOnScreen({fView, onLine + QK_Point(0, 3)});
    int edge = 3;
    while (edge < 40 && ColorOnScreen({fView, onLine + QK_Point(0, edge + 1)}) == line)
        ++edge;
    ASSERT_GE(edge, 5) << "the line is drawn wide";
    Click({fView, onLine + QK_Point(0, edge - 1)});
    Settle();
    Shot("follow_wide_line");
    EXPECT_EQ(rider->GetFollowingLayer(), track);
}

TEST_F(Illustrator, ABalloonLeavesRoomInThePanelAndEditingItsTextRefitsIt) {
    const InsertTextParams before = VexoGlobals::InsertText;
    {
        // The tail sliders of a balloon just chosen stand at 0, and so do its poses.
        TextOptionsView view(Doc(), nullptr, true, false);
        int speech = -1;
        for (int i = 0; i < int(view.BalloonStyles().size()); ++i)
            speech = view.BalloonStyles()[size_t(i)].fPath.BaseName() == "speech" ? i : speech;
        ASSERT_GE(speech, 0);
        // Picked in its menu, as a user picks it.
        const int code = kFirstBalloonMessage + speech;
        QK_PopupMenu* menu = MenuWith(view, code);
        ASSERT_NE(menu, nullptr);
        menu->Menu()->UncheckAll();
        menu->Menu()->SetChecked(code, true);
        QK_Message chosen(code);
        view.HandleMessage(&chosen);
        ASSERT_GT(view.CountPoseSliders(), 1);
        for (int i = 0; i < view.CountPoseSliders(); ++i)
            EXPECT_EQ(view.PoseSlider(i)->Value(), 0) << i;
        EXPECT_EQ(std::string(VexoGlobals::InsertText.fBalloonPoses).find("\t1\t"), std::string::npos)
            << VexoGlobals::InsertText.fBalloonPoses.Std();
    }
    VexoGlobals::InsertText = before;

    // A long text in a speech balloon, from the text tool.
    ClickToolButton("QK_Text");
    VexoGlobals::InsertText.fText = "A long line of words for the balloon to hold, longer than the panel is wide";
    VexoGlobals::InsertText.fBalloonStyle = "speech";
    WhenModal([](QK_Wnd& dialog) {
        Click(dynamic_cast<QK_Dialog&>(*dialog.Layer(dialog.CountLayers() - 1)).DefaultButton());
    });
    Click({fView, At(0.3f, 0.3f)});
    Settle();
    VexoGlobals::InsertText = before;
    auto* text = dynamic_cast<TextLayer*>(Doc()->SelLayer());
    ASSERT_NE(text, nullptr);
    Shot("balloon_new");
    const QK_BBox panel = PlixUtils::PanelBoundsWithTransform(Panel(), 0);
    const QK_BBox box = PlixUtils::LayerBoundsWithTransform(text, 0);
    EXPECT_LE(box.fMax.x - box.fMin.x, 0.55f * (panel.fMax.x - panel.fMin.x)) << "the balloon leaves room for the art";
    EXPECT_LE(box.fMax.y - box.fMin.y, 0.55f * (panel.fMax.y - panel.fMin.y));
    const float longScale = text->fScale.GetValue(0).x;

    // Edited to "Hi!" in its settings, it is fitted again from its own size.
    Send(Msg::LayerSettings);
    auto* dialog = dynamic_cast<LayerDlog*>(Window().GetMainLayer()->LayerSettingsDialog());
    ASSERT_NE(dialog, nullptr);
    auto* tab = dynamic_cast<TextTab*>(dialog->TabLabelled("/Dialogs/LayerSettings/Text=Text"));
    ASSERT_NE(tab, nullptr);
    tab->View()->TextField()->SetValue("Hi!");
    Click(dialog->DefaultButton());
    Settle();
    text = dynamic_cast<TextLayer*>(Doc()->SelLayer());
    ASSERT_NE(text, nullptr);
    Shot("balloon_edited");
    EXPECT_EQ(std::string(text->TextParams().fText), "Hi!");
    EXPECT_GT(text->fScale.GetValue(0).x, 2 * longScale) << "the short text is not left as small as the long one";
    const QK_BBox edited = PlixUtils::LayerBoundsWithTransform(text, 0);
    EXPECT_GE(edited.fMin.x, panel.fMin.x);
    EXPECT_LE(edited.fMax.x, panel.fMax.x);
}

TEST_F(Illustrator, TheBoneToolsShowTheRigOfTheStoryOpenedAgain) {
    Send(Msg::Open, SourcePath("tools/rigged_story.lua"));
    ASSERT_TRUE(WaitFor([] { return PanelGroup().CountLayers() > 1; }));
    const std::string story = fFolder.Path("rigged.plix");
    Send(Msg::SaveAs, story);
    Reopen(story);
    Doc()->SetSelLayer(Panel());
    Settle();
    VexoLayer* rig = nullptr;
    for (int i = 0; i < PanelGroup().CountLayers(); ++i)
        rig = PanelGroup().Layer(i)->LayerType() == LT_BONE ? PanelGroup().Layer(i) : rig;
    ASSERT_NE(rig, nullptr);
    // Along the upper bone's diamond, from its widest point towards its tip.
    const QK_Point across = Seen(*rig, {-0.5f + 0.2f, 0.1f + 0.015f});
    // The column of pixels across it, which the bones' lines cross.
    const auto column = [&] {
        std::vector<rgb_color> seen;
        for (int dy = -4; dy <= 4; ++dy)
            seen.push_back(ColorOnScreen({fView, across + QK_Point(0, dy)}));
        return seen;
    };
    const auto differs = [](const std::vector<rgb_color>& a, const std::vector<rgb_color>& b) {
        for (size_t i = 0; i < a.size(); ++i) {
            if (std::abs(a[i].r - b[i].r) + std::abs(a[i].g - b[i].g) + std::abs(a[i].b - b[i].b) > 60)
                return true;
        }
        return false;
    };
    ClickToolButton("QK_Move");
    const std::vector<rgb_color> art = column();
    for (const char* tool : {"QK_SelectBone", "QK_ManipulateBones", "QK_BoneStrength", "QK_OffsetBone"}) {
        ClickToolButton(tool);
        Shot((std::string("bones_") + tool).c_str());
        EXPECT_TRUE(differs(column(), art)) << tool << " shows the rig with the panel selected";
    }
}

}  // namespace
