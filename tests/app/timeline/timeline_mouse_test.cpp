#include <climits>
#include <functional>

#include "app/app_host.h"
#include "app/dialogs/camera_stop_point_dlog.h"
#include "app/dialogs/object_stop_point_dlog.h"
#include "app/play_range.h"
#include "app/timeline/page_tab.h"
#include "app/timeline/timeline_codes.h"
#include "app/timeline/transition_duration_dlog.h"
#include "app/view/main_layer.h"
#include "app/view/plix_tool_view.h"
#include "base/math/numeric.h"
#include "base/message/qk_notification_center.h"
#include "base/util/scope_guard.h"
#include "engine/anim/interp_setting.h"
#include "engine/document/document_codes.h"
#include "engine/document/document_stream.h"
#include "engine/layer/audio/audio_layer.h"
#include "engine/layer/group/group_layer.h"
#include "engine/layer/vector/mesh_layer.h"
#include "engine/render/vexo_render_mgr.h"
#include "gfx/draw/qk_graphics.h"
#include "gfx/image/qk_color_ops.h"
#include "gui/widgets/qk_button.h"
#include "gui/widgets/qk_menu.h"
#include "gui/widgets/qk_text_control.h"
#include "gui/widgets/qk_tool_bar.h"
#include "tests/app/dialogs/support/dialog_runner.h"
#include "tests/app/timeline/timeline_support.h"
#include "tests/base/support/function_handler.h"
#include "tests/engine/support/depth_ties.h"
#include "tests/engine/support/documents.h"
#include "tests/engine/support/layer_in_place.h"
#include "tests/gui/support/fake_clock.h"
#include "tests/gui/support/real_input.h"
#include "tests/gui/support/screenshot.h"
#include "tests/gui/support/synthetic_input.h"
#include "tests/support/found.h"
#include "tests/support/temp_dir.h"

using testing::ElementsAre;

namespace {

using TimelineMouseTest = TimelineTest;

Spot At(QK_Point where) {
    return {&TimelineTest::Timeline(), where};
}

std::vector<int> KeyFrames(VexoLayer* layer) {
    std::vector<int> frames;
    layer->ClearLayerKeyCount();
    for (int i = 0; i < layer->CountLayerKeys(); ++i)
        frames.push_back(layer->GetLayerKeyWhen(i));
    return frames;
}

std::vector<std::string> Stack(const VexoLayer* group) {
    std::vector<std::string> names;
    for (const auto& layer : group->Children())
        names.push_back(layer->Name());
    return names;
}

TEST_F(TimelineMouseTest, TheRulerScrubsAndCommandClicksSetThePlayRange) {
    Drag(At(RulerPoint(12)), At(RulerPoint(25)));
    EXPECT_EQ(Doc()->CurFrame(), 25);

    const struct {
        int frame;
        unsigned button;
        int start, end;
    } clicks[] = {{10, BUTTON_LEFT, 10, -1},
                  {20, BUTTON_RIGHT, 10, 20},
                  {10, BUTTON_LEFT, -1, 20},
                  {30, BUTTON_LEFT, 30, -1},
                  {0, BUTTON_LEFT, 30, -1}};
    for (const auto& click : clicks) {
        Click(At(RulerPoint(click.frame)), click.button, MODIFIER_COMMAND);
        EXPECT_EQ(gPlayStart, click.start) << click.frame;
        EXPECT_EQ(gPlayEnd, click.end) << click.frame;
    }
    EXPECT_EQ(Doc()->CurFrame(), 25);
    // A right press without Command does nothing.
    Click(At(RulerPoint(5)), BUTTON_RIGHT);
    EXPECT_EQ(Doc()->CurFrame(), 25);
}

// Sorting by depth keeps layers that meet in the order the frame before left them, so the edit view brings a story to
// a frame as the exports do, through the frames before it, and the layers stack there as in a movie: here "Near",
// stacked on top, sinks behind the others and comes back level with them, and stays behind, whether the ruler is
// pressed on a later frame or an earlier one first, and after an undo.
TEST_F(TimelineMouseTest, TheRulerStacksLayersSortedByDepthAsTheExportsDo) {
    SinkingLayer(*Doc());
    const std::unique_ptr<VexoDoc> stepped = CopyDocument(*Doc());
    for (int frame = 1; frame <= 20; ++frame)
        stepped->SetCurFrame(frame);
    ASSERT_EQ(First(DepthOrder(*stepped)), "Near");

    for (const int first : {40, 12}) {
        Click(At(RulerPoint(first)));
        Click(At(RulerPoint(20)));
        ASSERT_EQ(Doc()->CurFrame(), 20);
        EXPECT_EQ(DepthOrder(*Doc()), DepthOrder(*stepped)) << "from " << first;
    }
    // An undo reads the page anew, and the order of its layers with it.
    Doc()->PrepUndo(Page());
    Named("Tree")->SetName("Bush");
    Send(Msg::Undo);
    ASSERT_TRUE(Named("Tree"));
    EXPECT_EQ(DepthOrder(*Doc()), DepthOrder(*stepped)) << "after an undo";
}

// An edit at a frame where sorted layers meet changes the frames before it too, and so the order they left there:
// here "Near" stops sinking once its key at frame 5 goes, so that at frame 20, level with the others, it stacks on
// top again as a render of the saved story stacks it, not behind them as it was before the key went.
TEST_F(TimelineMouseTest, AnEditLeavesLayersSortedByDepthStackedAsARenderOfTheSavedStory) {
    VexoLayer* near = SinkingLayer(*Doc());
    Refresh();
    Click(At(RulerPoint(20)));
    ASSERT_EQ(Doc()->CurFrame(), 20);
    ASSERT_EQ(First(DepthOrder(*Doc())), "Near");
    ASSERT_EQ(DepthOrder(*Doc()), RenderedDepthOrder(*Doc()));

    Click(At(KeyPoint(near, 5)));
    ASSERT_EQ(near->CountSelectedLayerKeys(), 1);
    Send(Msg::Clear);
    ASSERT_EQ(Doc()->CurFrame(), 20);
    ASSERT_FALSE(Named("Near")->fTranslation.HasKey(5));
    EXPECT_EQ(Last(DepthOrder(*Doc())), "Near");
    EXPECT_EQ(DepthOrder(*Doc()), RenderedDepthOrder(*Doc()));
}

// Keys dragged in the timeline change the frames before the current one too: with "Near"'s sinking keys dragged past
// frame 20, it never sank before it, and stacks on top of the layers it is level with there, as a render of the saved
// story stacks it, where it stayed behind them.
TEST_F(TimelineMouseTest, KeysDraggedAtAFrameWhereLayersSortedByDepthMeetLeaveThemAsARenderStacksThem) {
    VexoLayer* near = SinkingLayer(*Doc());
    for (const int frame : {0, 5, 10})
        near->fTranslation.SetKeyInterp(frame, INTERP_STEP, 0, 0);
    Refresh();
    Click(At(RulerPoint(20)));
    ASSERT_EQ(Doc()->CurFrame(), 20);
    ASSERT_EQ(First(DepthOrder(*Doc())), "Near");

    Click(At(KeyPoint(near, 5)));
    Click(At(KeyPoint(near, 10)), BUTTON_LEFT, MODIFIER_SHIFT);
    ASSERT_EQ(near->CountSelectedLayerKeys(), 2);
    Drag(At(KeyPoint(near, 10)), At(KeyPoint(near, 30)));
    ASSERT_TRUE(Named("Near")->fTranslation.HasKey(25));
    ASSERT_EQ(Doc()->CurFrame(), 20);
    EXPECT_EQ(Last(DepthOrder(*Doc())), "Near");
    EXPECT_EQ(DepthOrder(*Doc()), RenderedDepthOrder(*Doc()));
    Send(Msg::Undo);
    ASSERT_TRUE(Named("Near")->fTranslation.HasKey(5));
    EXPECT_EQ(First(DepthOrder(*Doc())), "Near");
}

// A jump in a story sorted by depth goes through the frames before it, but shows only the last: the stop point panel
// that follows the frame is told of it once, where it was told of every frame on the way, and took half a minute to
// show frame 40,000.
TEST_F(TimelineMouseTest, AJumpThroughTheFramesOfAStorySortedByDepthAnnouncesOnlyTheFrameReached) {
    SinkingLayer(*Doc(), 400);
    PlixUtils::SetPageDuration(Page(), 400);
    PlixUtils::UpdateDocumentDuration(Doc());
    Send(Msg::ToggleObjectStopPoint);
    const ScopeGuard closePanel([] { Send(Msg::ToggleObjectStopPoint); });
    std::vector<int> announced;
    FunctionHandler observer([&announced](QK_Message& message) {
        if (message.GetPtr("VexoDoc") == Doc())
            announced.push_back(Doc()->CurFrame());
    });
    QK_NotificationCenter::SharedCenter()->AddObserver(&observer, NOTIFY_FRAME_CHANGED);
    const ScopeGuard stopObserving([&observer] { QK_NotificationCenter::SharedCenter()->RemoveObserver(&observer); });

    ASSERT_EQ(Doc()->CurFrame(), 0);
    Send(Msg::LastFrame);
    const int last = Doc()->CurFrame();
    ASSERT_GT(last, 300);
    // Back from there, it goes through them again from the first.
    Send(Msg::BackOneSecond);
    EXPECT_THAT(announced, ElementsAre(last, last - TruncateToInt(Doc()->Fps())));
}

TEST_F(TimelineMouseTest, DraggingAKeyMovesItAndOneUndoTakesItBack) {
    VexoLayer* sky = Named("Sky");
    Drag(At(KeyPoint(sky, 10)), At(KeyPoint(sky, 14)));
    EXPECT_THAT(KeyFrames(sky), ElementsAre(0, 14, 30));
    EXPECT_TRUE(Doc()->IsDirty());
    // The pointer's frame counts as at least 1, and a key never passes a neighbour.
    Drag(At(KeyPoint(sky, 14)), At(KeyPoint(sky, 40)));
    EXPECT_THAT(KeyFrames(sky), ElementsAre(0, 14, 30));
    Send(Msg::Undo);
    Send(Msg::Undo);
    EXPECT_THAT(KeyFrames(Named("Sky")), ElementsAre(0, 10, 30));
}

// The first frame's key may be picked with the others; dragged left, it stays where the timeline can reach it, and
// the first frame keeps its picture. So does the key of a layer that starts before the first frame.
TEST_F(TimelineMouseTest, NoKeyIsDraggedBeforeTheFirstFrame) {
    AwaitWindow(&Window());
    VexoLayer* sky = Named("Sky");
    VexoLayer* tree = Named("Tree");
    tree->SetTimingOffset(12);
    KeyAt(tree, 3, 4);
    Refresh();
    const QK_Vector3 first = sky->fTranslation.GetValue(0);
    RealClick(At(KeyPoint(sky, 10)));
    RunBeside({"xdotool", "keydown", "shift"});
    RealClick(At(KeyPoint(sky, 0)));
    RealClick(At(KeyPoint(tree, 3)));
    RunBeside({"xdotool", "keyup", "shift"});
    ASSERT_TRUE(
        WaitFor([sky, tree] { return sky->CountSelectedLayerKeys() == 2 && tree->CountSelectedLayerKeys() == 1; }));
    RealMove(At(KeyPoint(sky, 10)));
    RealPress();
    RealMove(At(KeyPoint(sky, 5)));
    RealMove(At(KeyPoint(sky, 1)));
    RealRelease();
    ASSERT_TRUE(WaitFor([] { return !Timeline().IsDragging(); }));
    EXPECT_THAT(KeyFrames(sky), ElementsAre(0, 1, 30));
    EXPECT_EQ(sky->fTranslation.GetValue(0), first);
    EXPECT_THAT(KeyFrames(tree), ElementsAre(0, 15, 20)) << "in the layer's own frames";
}

// While the story plays, its pages lie end to end, each a frame or more later than it is edited, and the camera holds
// the moves of them all. A press on the rows stops it first, as one on the ruler does: a key dragged while it played
// used to be lost when the pages were laid back, and its undo step then brought back the laid-out page.
TEST_F(TimelineMouseTest, APressOnTheRowsStopsPlaybackSoThatTheDragIsKeptAndUndone) {
    VexoLayer* sky = Named("Sky");
    const QK_Point from = KeyPoint(sky, 10);
    const QK_Point to = KeyPoint(sky, 14);
    const int cameraKeys = Doc()->fCameraTrack.CountKeys();
    // The page plays for a second, which a loaded machine can spend before the press: it still plays at the press.
    const FakeClock clock;
    Send(Msg::TogglePlayback);
    ASSERT_TRUE(AppHost::Current().IsPlaying());
    Drag(At(from), At(to));
    EXPECT_FALSE(AppHost::Current().IsPlaying());
    EXPECT_THAT(KeyFrames(Named("Sky")), ElementsAre(0, 14, 30));
    Send(Msg::Undo);
    EXPECT_THAT(KeyFrames(Named("Sky")), ElementsAre(0, 10, 30));
    EXPECT_EQ(Page()->TimingOffset(), 0);
    EXPECT_EQ(Doc()->fCameraTrack.CountKeys(), cameraKeys);
}

TEST_F(TimelineMouseTest, OnALockedPageNoKeyMoves) {
    VexoLayer* sky = Named("Sky");
    Click(At(KeyPoint(sky, 10)));
    Page()->SetLocked(true);
    Drag(At(KeyPoint(sky, 10)), At(KeyPoint(sky, 14)));
    EXPECT_THAT(KeyFrames(sky), ElementsAre(0, 10, 30));
    EXPECT_THAT(fAlerts->Take(), ElementsAre(testing::HasSubstr("locked")));
}

// The alert for the locked page opens while the button is held, and the button goes up while it shows: the drag is
// over all the same, and Undo takes back the drag that came before.
TEST_F(TimelineMouseTest, ADragThatALockAlertEndsLetsUndoGoOn) {
    AwaitWindow(&Window());
    VexoLayer* sky = Named("Sky");
    RealClick(At(KeyPoint(sky, 10)));
    RealMove(At(KeyPoint(sky, 10)));
    RealPress();
    RealMove(At(KeyPoint(sky, 14)));
    RealRelease();
    ASSERT_TRUE(WaitFor([sky] { return !Timeline().IsDragging() && KeyFrames(sky) == std::vector{0, 14, 30}; }));
    Page()->SetLocked(true);
    fAlerts.reset();
    RealMove(At(KeyPoint(sky, 14)));
    RealPress();
    Spot to = At(KeyPoint(sky, 18));
    to.window->WndToScreen(to.where);
    const int scale = to.window->PixelScaleFactor();
    RunBeside({"sh", "-c",
               "xdotool mousemove " + std::to_string(to.where.x * scale) + " " + std::to_string(to.where.y * scale) +
                   " && sleep 1 && xdotool mouseup 1 && sleep 0.5 && xdotool key Return"});
    EXPECT_THAT(KeyFrames(sky), ElementsAre(0, 14, 30));
    EXPECT_TRUE(WaitFor([] { return !AppHost::Current().IsTimelineDragging(); }));
    Page()->SetLocked(false);
    RealMove(At(KeyPoint(sky, 22)));
    RealMove(At(KeyPoint(sky, 24)));
    EXPECT_THAT(KeyFrames(sky), ElementsAre(0, 14, 30)) << "moved with no button held";
    // The drag that the lock held back has its step too, which moved nothing.
    RealKey("ctrl+z");
    RealKey("ctrl+z");
    EXPECT_TRUE(WaitFor([sky] { return KeyFrames(sky) == std::vector{0, 10, 30}; }));
}

TEST_F(TimelineMouseTest, DraggingARowRetimesItAndADropRestacksIt) {
    VexoLayer* tree = Named("Tree");
    Drag(At(RowPoint(tree, 40)), At(RowPoint(tree, 45)));
    EXPECT_EQ(tree->TimingOffset(), -5);
    EXPECT_EQ(Doc()->SelLayer(), tree);

    // Onto the upper half of the row above: one place up.
    VexoLayer* sky = Named("Sky");
    ASSERT_THAT(Stack(Page()), ElementsAre("Panel 1", "Sky", "Tree"));
    Drag(At(RowPoint(sky, 40)), At(RowPoint(tree, 40)));
    EXPECT_THAT(Stack(Page()), ElementsAre("Panel 1", "Tree", "Sky"));
    EXPECT_EQ(sky->TimingOffset(), 0);

    Send(Msg::Undo);
    EXPECT_THAT(Stack(Page()), ElementsAre("Panel 1", "Sky", "Tree"));
    Send(Msg::Undo);
    EXPECT_EQ(Named("Tree")->TimingOffset(), 0);
}

// A drop that restacks rows of a page sorted by depth leaves its layers stacked as a render of the restacked story
// stacks them at the frame, where they were sorted from the new stacking order there alone.
TEST_F(TimelineMouseTest, ADropLeavesLayersSortedByDepthStackedAsARender) {
    SinkingLayer(*Doc());
    Refresh();
    Click(At(RulerPoint(20)));
    ASSERT_EQ(First(DepthOrder(*Doc())), "Near");
    VexoLayer* sky = Named("Sky");
    Drag(At(RowPoint(sky, 40)), At(RowPoint(Named("Tree"), 40)));
    ASSERT_THAT(Stack(Page()), ElementsAre("Panel 1", "Tree", "Sky", "Near"));
    EXPECT_EQ(DepthOrder(*Doc()), RenderedDepthOrder(*Doc()));
}

// A key may undo in the middle of a drag, undo makes layers anew, and a new layer may be given the pressed one's
// memory. The drop moves no layer that was not pressed.
TEST_F(TimelineMouseTest, ADropMovesNoNewLayerInThePressedOnesPlace) {
    VexoLayer* sky = Named("Sky");
    VexoLayer* tree = Named("Tree");
    PressMouse(At(RowPoint(sky, 40)));
    MoveMouse(At(RowPoint(tree, 40)));
    {
        LayerInPlace<MeshLayer, MeshLayer> newcomer(static_cast<MeshLayer*>(sky));
        newcomer->SetName("Newcomer");
        ReleaseMouse(At(RowPoint(tree, 40)));
        EXPECT_THAT(Stack(Page()), ElementsAre("Panel 1", "Newcomer", "Tree"));
        Doc()->SetSelLayer(tree);
    }
    Refresh();
}

// Until the button is up, the drag's step is still being made: Undo waits, and then takes back all of it.
TEST_F(TimelineMouseTest, UndoWaitsForTheDragToEnd) {
    AwaitWindow(&Window());
    VexoLayer* tree = Named("Tree");
    RealMove(At(RowPoint(tree, 40)));
    RealPress();
    RealMove(At(RowPoint(tree, 44)));
    ASSERT_TRUE(WaitFor([tree] { return tree->TimingOffset() == -4; }));
    RealKey("ctrl+z");
    RealMove(At(RowPoint(tree, 48)));
    ASSERT_TRUE(WaitFor([] { return Named("Tree")->TimingOffset() == -8; }));
    RealRelease();
    ASSERT_TRUE(WaitFor([] { return !Timeline().IsDragging(); }));
    RealKey("ctrl+z");
    EXPECT_TRUE(WaitFor([] { return Named("Tree")->TimingOffset() == 0; }));
    EXPECT_FALSE(Doc()->IsUndoable());
}

TEST_F(TimelineMouseTest, OneUndoTakesBackATimingDragAcrossGroups) {
    VexoLayer* panel = PlixUtils::GetPanel(Page(), 0);
    VexoLayer* balloon = NewBoxLayer(*Doc(), "Balloon", 1, 1, panel);
    VexoLayer* tree = Named("Tree");
    for (VexoLayer* group : {Doc()->Layer(0), Page(), panel})
        static_cast<GroupLayer*>(group)->Expand(true);
    // Outside the director, camera and panel views every layer has a row, below its expanded group.
    ShowMode(0);
    Doc()->SetSelLayer(tree);
    Doc()->SetSelLayer(balloon, true);
    const std::vector<VexoLayer*> rows = Timeline().Rows();
    const int index = int(std::ranges::find(rows, balloon) - rows.begin());
    ASSERT_LT(index, int(rows.size()));
    Timeline().ScrollRowsBy(index * Timeline().LayerRowHeight());
    const int y = Timeline().RowsRect().top + index * Timeline().LayerRowHeight() - Timeline().RowScrollPos() + 4;
    ASSERT_EQ(Timeline().PickLayer({0, y + Timeline().RowScrollPos()}), balloon);
    const FrameScale scale = Timeline().Scale();
    Drag(At({scale.X(40), y}), At({scale.X(45), y}));
    EXPECT_EQ(balloon->TimingOffset(), -5);
    EXPECT_EQ(tree->TimingOffset(), -5);
    Send(Msg::Undo);
    EXPECT_EQ(Named("Balloon")->TimingOffset(), 0);
    EXPECT_EQ(Named("Tree")->TimingOffset(), 0);
}

TEST_F(TimelineMouseTest, ShiftSelectsARangeOfRowsAndAPlainClickOneLayer) {
    VexoLayer* panel = PlixUtils::GetPanel(Page(), 0);
    VexoLayer* tree = Named("Tree");
    Click(At(RowPoint(tree, 40)));
    Click(At(RowPoint(panel, 40)), BUTTON_LEFT, MODIFIER_SHIFT);
    EXPECT_EQ(Doc()->CountSelectedLayers(), 3);
    EXPECT_TRUE(Named("Sky")->SecondarySelection());
    // Shift with keys selected leaves the layers as they are.
    Click(At(KeyPoint(tree, 20)));
    Click(At(RowPoint(Named("Sky"), 40)), BUTTON_LEFT, MODIFIER_SHIFT);
    EXPECT_EQ(Doc()->SelLayer(), tree);
    Click(At(RowPoint(panel, 40)));
    EXPECT_EQ(Doc()->CountSelectedLayers(), 1);
    EXPECT_EQ(Doc()->SelLayer(), panel);
}

TEST_F(TimelineMouseTest, APageInPresentationModeKeepsItsTimingButForASound) {
    PlixUtils::SetPagePresentationMode(Page(), true);
    auto* sound = NewLayer<AudioLayer>(*Doc(), "Voice", Page());
    Refresh();
    // The automatic camera of such a page times its layers anew after each edit, so look while the drag goes on.
    const auto dragBy5 = [](VexoLayer* layer) {
        PressMouse(At(RowPoint(layer, 40)));
        const int before = layer->TimingOffset();
        MoveMouse(At(RowPoint(layer, 45)));
        const int after = layer->TimingOffset();
        ReleaseMouse(At(RowPoint(layer, 45)));
        return after - before;
    };
    EXPECT_EQ(dragBy5(Named("Tree")), 0);
    EXPECT_EQ(dragBy5(sound), -5);
}

TEST_F(TimelineMouseTest, ALayerOfALockedPanelKeepsItsTiming) {
    VexoLayer* panel = PlixUtils::GetPanel(Page(), 0);
    VexoLayer* balloon = NewBoxLayer(*Doc(), "Balloon", 1, 1, panel);
    Doc()->SetSelLayer(balloon);
    ShowMode(PLIX_VIEW_PANEL);
    panel->SetLocked(true);
    Drag(At(RowPoint(balloon, 40)), At(RowPoint(balloon, 45)));
    EXPECT_EQ(balloon->TimingOffset(), 0);
}

TEST_F(TimelineMouseTest, TheEyeHidesALayerAndTheDocumentMustBeSaved) {
    VexoLayer* tree = Named("Tree");
    QK_Rect eye;
    ASSERT_TRUE(tree->Metadata()->Get("_visibilityRect", &eye));
    Doc()->SetClean();
    const QK_Point rows = Timeline().RowsRect().LeftTop();
    Click(At({rows.x + eye.left + eye.Width() / 2, rows.y + eye.top + eye.Height() / 2}));
    EXPECT_FALSE(tree->IsVisible());
    EXPECT_TRUE(Doc()->IsDirty());
}

TEST_F(TimelineMouseTest, PickingALayerAFrameOrAViewLeavesTheDocumentUnchanged) {
    Doc()->SetClean();
    Click(At(RowPoint(PlixUtils::GetPanel(Page(), 0), 40)));
    EXPECT_FALSE(Doc()->IsDirty()) << "row";
    Click(At(RowPoint(Named("Tree"), 40)));
    Click(At(RowPoint(Named("Sky"), 40)), BUTTON_LEFT, MODIFIER_SHIFT);
    EXPECT_FALSE(Doc()->IsDirty()) << "rows";
    Drag(At(RulerPoint(12)), At(RulerPoint(25)));
    EXPECT_FALSE(Doc()->IsDirty()) << "ruler";
    Click(At(KeyPoint(Named("Tree"), 20)));
    EXPECT_FALSE(Doc()->IsDirty()) << "key";
    Click(At(TabPoint(0)));
    EXPECT_FALSE(Doc()->IsDirty()) << "tab";
    for (const int mode : {PLIX_VIEW_CAMERA, PLIX_VIEW_PANEL, PLIX_VIEW_DIRECTOR}) {
        ShowMode(mode);
        EXPECT_FALSE(Doc()->IsDirty()) << mode;
    }
}

TEST_F(TimelineMouseTest, ALongNameIsCutToItsRowAndLeavesItsButtonsInReach) {
    VexoLayer* tree = Named("Tree");
    tree->SetName(std::string(400, 'W').c_str());
    Refresh();
    QK_Rect eye;
    ASSERT_TRUE(tree->Metadata()->Get("_visibilityRect", &eye));
    const QK_Rect rows = Timeline().RowsRect();
    EXPECT_GE(eye.left, 0);
    EXPECT_LT(eye.right, rows.Width());
    Doc()->SetClean();
    Click(At({rows.left + eye.left + eye.Width() / 2, rows.top + eye.top + eye.Height() / 2}));
    EXPECT_FALSE(tree->IsVisible());
    EXPECT_EQ(std::string(tree->Name()), std::string(400, 'W')) << "only what is drawn is cut";
}

TEST_F(TimelineMouseTest, TabsReorderAndTakeATransition) {
    PlixUtils::AddPage(Doc());
    PlixUtils::GetPage(Doc(), 1)->SetName("Scene 2");
    Timeline().UpdatePageTabs();
    Settle();
    const VexoLayer* pages = Doc()->Layer(0);
    Drag(At(TabPoint(0)), At(TabPoint(1, 120)));
    EXPECT_THAT(Stack(pages), ElementsAre("Scene 2", "Scene 1"));
    ASSERT_TRUE(WaitFor([] { return Timeline().PageTabs()->Tab(1)->Page()->Name() == std::string("Scene 1"); }));

    // A click makes the tab's page current, and the tab shows it.
    Click(At(TabPoint(0, 4)));
    EXPECT_EQ(PlixUtils::CurrentPage(Doc())->Name(), std::string("Scene 2"));
    Settle();
    EXPECT_EQ(Timeline().ViewGraphics()->PixelColor(TabPoint(0, 4).x, TabPoint(0, 4).y), QK_ColorOps::Selection);
    EXPECT_NE(Timeline().ViewGraphics()->PixelColor(TabPoint(1, 4).x, TabPoint(1, 4).y), QK_ColorOps::Selection);

    PageTab& tab = *Timeline().PageTabs()->Tab(1);
    tab.PrepareTransitionMenu();
    EXPECT_EQ(tab.TransitionMenu()->FirstCheckedMsg(), 8011);
    EXPECT_FALSE(tab.TransitionMenu()->IsEnabled(8010));
    tab.SendMessage(8013);
    EXPECT_EQ(tab.Page()->Metadata()->GetOr("transition", 0), 101);

    Send(Msg::Undo);
    EXPECT_FALSE(PlixUtils::GetPage(Doc(), 1)->Metadata()->HasKey("transition"));
    Send(Msg::Undo);
    EXPECT_THAT(Stack(Doc()->Layer(0)), ElementsAre("Scene 1", "Scene 2"));
}

// A tab let go next to its own place (the left half of the tab after it, the right half of the one before it, or
// itself) leaves the pages as they were: no undo step, and the story is not marked changed.
TEST_F(TimelineMouseTest, ATabDroppedWhereItMovesNothingChangesNothing) {
    for (const char* name : {"Scene 2", "Scene 3"})
        PlixUtils::AddPage(Doc())->SetName(name);
    Timeline().UpdatePageTabs();
    Settle();
    const VexoLayer* pages = Doc()->Layer(0);
    ASSERT_THAT(Stack(pages), ElementsAre("Scene 1", "Scene 2", "Scene 3"));
    Doc()->SetClean();
    ASSERT_FALSE(Doc()->IsUndoable());
    struct Case {
        int from, onto, x;
    };
    for (const Case& drop : {Case{0, 1, 20}, Case{1, 2, 20}, Case{2, 1, 140}, Case{1, 0, 140}, Case{1, 1, 120}}) {
        Drag(At(TabPoint(drop.from)), At(TabPoint(drop.onto, drop.x)));
        Settle();
        const std::string label =
            std::to_string(drop.from) + " onto " + std::to_string(drop.onto) + " at " + std::to_string(drop.x);
        EXPECT_THAT(Stack(pages), ElementsAre("Scene 1", "Scene 2", "Scene 3")) << label;
        EXPECT_FALSE(Doc()->IsDirty()) << label;
        EXPECT_FALSE(Doc()->IsUndoable()) << label;
    }
}

// Another page opens at its first frame, and everything that shows the frame says so: a frame typed next is one to go
// to.
TEST_F(TimelineMouseTest, AClickOnATabShowsItsPageAtItsFirstFrame) {
    AwaitWindow(&Window());
    PlixUtils::AddPage(Doc());
    PlixUtils::SetCurrentPage(Doc(), 0);
    Timeline().UpdatePageTabs();
    Doc()->SetCurFrame(20, true);
    Send(Msg::FrameChanged);
    Settle();
    RealClick(At(TabPoint(1)));
    ASSERT_TRUE(WaitFor([] { return PlixUtils::CurrentPage(Doc()) == PlixUtils::GetPage(Doc(), 1); }));
    EXPECT_EQ(Doc()->CurFrame(), 0);
    EXPECT_TRUE(WaitFor([] { return Timeline().ToolView()->FrameValue() == 0; }));
    EXPECT_EQ(Timeline().CurFrame(), 0);
}

// Deleting the page shown opens its neighbour at its first frame, by Delete Scene and by Delete with the page
// selected: the frame field must not go on offering the frame the deleted page was at.
TEST_F(TimelineMouseTest, DeletingTheSceneShownShowsItsNeighbourAtItsFirstFrame) {
    AwaitWindow(&Window());
    for (const int command : std::initializer_list<int>{Msg::DeleteScene, Msg::Clear}) {
        SCOPED_TRACE(command == Msg::Clear ? "Delete" : "Delete Scene");
        Send(Msg::AddScene);
        Doc()->SetSelLayer(Page());
        Doc()->SetCurFrame(16, true);
        Send(Msg::FrameChanged);
        Settle();
        ASSERT_EQ(Timeline().ToolView()->FrameValue(), 16);
        Send(command);
        ASSERT_EQ(PlixUtils::CountPages(Doc()), 1);
        EXPECT_EQ(Doc()->CurFrame(), 0);
        EXPECT_TRUE(WaitFor([] { return Timeline().ToolView()->FrameValue() == 0; }));
        EXPECT_EQ(Timeline().CurFrame(), 0);
    }
}

// The bar rebuilds its tabs a moment after the pages change. Until then a tab whose page has gone must not take the
// new page that was given its memory for its own.
TEST_F(TimelineMouseTest, ATabLeavesANewPageInItsPagesPlaceAlone) {
    PlixUtils::AddPage(Doc());
    PlixUtils::SetCurrentPage(Doc(), 0);
    Doc()->SetSelLayer(Named("Sky"));
    Timeline().UpdatePageTabs();
    Settle();
    PageTab& tab = *Timeline().PageTabs()->Tab(1);
    const QK_Rect buttons = tab.Buttons()->Frame();
    LayerInPlace<GroupLayer, GroupLayer> newcomer(static_cast<GroupLayer*>(tab.Page()));
    EXPECT_EQ(tab.Page(), nullptr);
    Click(Spot{&tab, {buttons.left + 11, buttons.top + 11}});
    EXPECT_TRUE(newcomer->IsVisible());
}

TEST_F(TimelineMouseTest, TabButtonsHideAndLockThePageAndAskBeforePresentationMode) {
    PageTab& tab = *Timeline().PageTabs()->Tab(0);
    VexoLayer* page = tab.Page();
    const QK_Rect buttons = tab.Buttons()->Frame();
    const auto button = [&](int index) { return Spot{&tab, {buttons.left + 22 * index + 11, buttons.top + 11}}; };
    Doc()->SetClean();
    Click(button(0));
    EXPECT_FALSE(page->IsVisible());
    EXPECT_TRUE(Doc()->IsDirty()) << "a saved flag changed";
    Click(button(0));
    EXPECT_TRUE(page->IsVisible());
    Click(button(1));
    EXPECT_TRUE(page->IsLocked());
    Click(button(1));
    EXPECT_FALSE(page->IsLocked());

    fAlerts->WillPress(1);  // Cancel
    Click(button(2));
    EXPECT_FALSE(PlixUtils::IsPageInPresentationMode(page));
    EXPECT_FALSE(tab.Buttons()->IsButtonActive(Timeline::TogglePresentationMode)) << "the button is up again";
    fAlerts->WillPress(0);  // Continue
    Click(button(2));
    EXPECT_TRUE(PlixUtils::IsPageInPresentationMode(Page()));
    EXPECT_EQ(fAlerts->Take().size(), 2u);
    Send(Msg::Undo);
    EXPECT_FALSE(PlixUtils::IsPageInPresentationMode(Page()));
}

TEST_F(TimelineMouseTest, TabsThatDoNotFitScrollInSteps) {
    for (int i = 0; i < 11; ++i)
        PlixUtils::AddPage(Doc());
    PlixUtils::SetCurrentPage(Doc(), 0);
    Timeline().UpdatePageTabs();
    PageTabBar& bar = *Timeline().PageTabs();
    const int excess = bar.CountTabs() * PageTabBar::kTabPitch - bar.Tab(0)->Parent()->Width();
    ASSERT_GT(excess, 0);
    EXPECT_FALSE(bar.LeftButton()->IsEnabled());
    for (int i = 0; i < 200; ++i)
        bar.SendMessage(8002);
    const int most = (excess / 16 + 1) * 16;
    EXPECT_EQ(bar.ScrollOffset(), most);
    EXPECT_EQ(bar.Tab(0)->Frame().left, -most);
    EXPECT_TRUE(bar.LeftButton()->IsEnabled());
    // Rebuilding keeps the offset within what the tabs need.
    bar.UpdateTabs(Doc());
    EXPECT_EQ(bar.ScrollOffset(), excess / 16 * 16);
    while (bar.ScrollOffset() > 0)
        bar.SendMessage(8001);
    EXPECT_EQ(bar.Tab(0)->Frame().left, 0);
    EXPECT_FALSE(bar.LeftButton()->IsEnabled());
}

TEST_F(TimelineMouseTest, TabsScrolledWhileTheBarWasNarrowComeBackWhenItWidens) {
    // As when a story opens at start-up, before the window has its size: the second page's tab is scrolled into a
    // narrow bar, and the first one must not stay hidden once the bar is wide enough for both.
    PlixUtils::AddPage(Doc());
    PlixUtils::SetCurrentPage(Doc(), 1);
    PageTabBar& bar = *Timeline().PageTabs();
    const QK_Point wide = bar.Shape();
    bar.SetShape(200, wide.y);
    Timeline().UpdatePageTabs();
    ASSERT_GT(bar.ScrollOffset(), 0);
    bar.SetShape(wide.x, wide.y);
    EXPECT_EQ(bar.ScrollOffset(), 0);
    EXPECT_EQ(bar.Tab(0)->Frame().left, 0);
    EXPECT_LT(bar.Tab(1)->Frame().right, bar.Tab(1)->Parent()->Width());
    EXPECT_FALSE(bar.LeftButton()->IsEnabled());
}

TEST_F(TimelineMouseTest, TheCurrentPagesTabIsScrolledIntoView) {
    for (int i = 0; i < 99; ++i)
        PlixUtils::AddPage(Doc());
    Timeline().UpdatePageTabs();
    PageTabBar& bar = *Timeline().PageTabs();
    const auto shown = [&](const char* after) {
        const int current = PlixUtils::CurrentPageID(Doc());
        ASSERT_GE(current, 0) << after;
        ASSERT_LT(current, bar.CountTabs()) << after;
        const QK_Rect tab = bar.Tab(current)->Frame();
        EXPECT_GE(tab.left, 0) << after;
        EXPECT_LT(tab.right, bar.Tab(current)->Parent()->Width()) << after;
        EXPECT_EQ(bar.ScrollOffset() % PageTabBar::kScrollStep, 0) << after;
        EXPECT_EQ(bar.LeftButton()->IsEnabled(), bar.ScrollOffset() > 0) << after;
    };
    Send(Msg::AddScene);
    EXPECT_EQ(PlixUtils::CurrentPageID(Doc()), 100);
    shown("adding a page");
    Send(Msg::DeleteScene);
    shown("deleting it");
    PlixUtils::SetCurrentPage(Doc(), 40);
    Timeline().UpdatePageTabs();
    shown("going to a page in the middle");
    PlixUtils::SetCurrentPage(Doc(), 2);
    Timeline().UpdatePageTabs();
    shown("going back to the third page");
    Send(Msg::Undo);
    shown("undoing the deletion");
}

// Undo puts the deleted scene back as the one shown, with its own camera moves, and redo takes it away again: by
// Delete Scene, and by Delete with the page selected.
TEST_F(TimelineMouseTest, UndoingTheDeletionOfASceneShowsItAgain) {
    for (const int command : std::initializer_list<int>{Msg::DeleteScene, Msg::Clear}) {
        SCOPED_TRACE(command == Msg::Clear ? "Delete" : "Delete Scene");
        Send(Msg::AddScene);
        const QK_String deleted = Page()->UUID();
        ASSERT_EQ(Doc()->SelLayer(), Page());
        Doc()->fCameraZoom.SetValue(10, 3);  // Its move, which the document's camera holds while it is shown.
        Send(command);
        ASSERT_NE(Page()->UUID(), deleted);
        EXPECT_FALSE(Doc()->fCameraZoom.HasKey(10));

        Send(Msg::Undo);
        ASSERT_EQ(PlixUtils::CountPages(Doc()), 2);
        EXPECT_EQ(Page()->UUID(), deleted);
        EXPECT_EQ(Doc()->fCameraZoom.GetValue(10), 3);
        Send(Msg::Redo);
        EXPECT_EQ(PlixUtils::CountPages(Doc()), 1);
        EXPECT_FALSE(Doc()->fCameraZoom.HasKey(10));

        Send(Msg::Undo);
        PlixUtils::SetCurrentPage(Doc(), 0);
        EXPECT_FALSE(Doc()->fCameraZoom.HasKey(10)) << "each page keeps its own moves";
        PlixUtils::SetCurrentPage(Doc(), 1);
        EXPECT_EQ(Page()->UUID(), deleted);
        EXPECT_EQ(Doc()->fCameraZoom.GetValue(10), 3);
        Send(Msg::Redo);
        ASSERT_EQ(PlixUtils::CountPages(Doc()), 1);
    }
}

TEST_F(TimelineMouseTest, TheTransitionDurationIsKeptWithinItsBoundsAndUndone) {
    VexoLayer* page = Page();
    std::string shown;
    auto* dialog = new TransitionDurationDlog(page, &Window());
    WhenModal([&](QK_Wnd& window) {
        shown = dialog->DurationField()->Value();
        SaveScreenshot(&window, "transition_duration");
        dialog->DurationField()->SetValue(2000);
        // Out of bounds: put right, and the dialog stays open for a second look.
        PressKey(&window, KEY_RETURN);
        EXPECT_EQ(dialog->DurationField()->IntValue(), 1000);
        PressKey(&window, KEY_RETURN);
    });
    EXPECT_EQ(dialog->DoModal(), MSG_OK);
    EXPECT_EQ(shown, "12");
    EXPECT_EQ(page->Metadata()->GetInt("transition_duration"), 1000);
    Send(Msg::Undo);
    EXPECT_FALSE(Page()->Metadata()->HasKey("transition_duration"));
}

TEST_F(TimelineMouseTest, ADoubleClickOnAKeyOpensItsStopPoint) {
    const FakeClock clock;
    Doc()->fCameraTrack.SetValue(40, QK_Vector3(1, 2, 3));
    Doc()->ClearCameraKeyCount();
    CompanionWindows& panels = Window().Companions();
    ASSERT_EQ(panels.ObjectStopPoint(), nullptr);
    ASSERT_EQ(panels.CameraStopPoint(), nullptr);
    VexoLayer* tree = Named("Tree");
    DoubleClick(At(RowPoint(tree, 20)));
    EXPECT_EQ(Doc()->SelLayer(), tree);
    EXPECT_NE(panels.ObjectStopPoint(), nullptr);
    // No key of the layer there, but one of the camera.
    DoubleClick(At(RowPoint(tree, 40)));
    EXPECT_NE(panels.CameraStopPoint(), nullptr);
    // The panels give a field the focus, whose caret blinks by this clock: it must stop before the clock goes.
    Window().GetMainLayer()->SetFocus(nullptr);
}

// A stop point typed to another frame takes the document there, and everything that shows the frame follows it.
TEST_F(TimelineMouseTest, AStopPointMovedInItsPanelTakesTheFrameFieldAlong) {
    const FakeClock clock;
    Doc()->fCameraTrack.SetValue(40, QK_Vector3(1, 2, 3));
    Doc()->ClearCameraKeyCount();
    CompanionWindows& panels = Window().Companions();
    struct Case {
        int key;
        int to;
        std::function<QK_View*()> panel;
    };
    for (const Case& move : {Case{20, 26, [&] { return static_cast<QK_View*>(panels.ObjectStopPoint()); }},
                             Case{40, 44, [&] { return static_cast<QK_View*>(panels.CameraStopPoint()); }}}) {
        DoubleClick(At(RowPoint(Named("Tree"), move.key)));
        ASSERT_NE(move.panel(), nullptr) << move.key;
        ASSERT_EQ(Timeline().ToolView()->FrameValue(), move.key);
        QK_TextControl* frame = First(ViewsOf<QK_TextControl>(move.panel()));
        Retype(frame, std::to_string(move.to));
        frame->SendMessageIfTextChanged();
        EXPECT_EQ(Doc()->CurFrame(), move.to);
        EXPECT_EQ(Timeline().ToolView()->FrameValue(), move.to) << "moving the key at " << move.key;
        EXPECT_EQ(Timeline().CurFrame(), move.to) << "moving the key at " << move.key;
    }
    EXPECT_THAT(KeyFrames(Named("Tree")), ElementsAre(0, 26));
    Window().GetMainLayer()->SetFocus(nullptr);
}

TEST_F(TimelineMouseTest, TheWheelScrollsAndOptionZooms) {
    TurnWheel(At(RowPoint(Named("Sky"), 20)), 1, MODIFIER_OPTION);
    EXPECT_EQ(Timeline().FrameWidth(), 16);
    TurnWheel(At(RowPoint(Named("Sky"), 20)), -1, MODIFIER_OPTION);
    TurnWheel(At(RowPoint(Named("Sky"), 20)), -1, MODIFIER_OPTION);
    EXPECT_EQ(Timeline().FrameWidth(), 4);
}

/// The edits of the other tests, as the X server delivers a user's input.
TEST_F(TimelineMouseTest, RealInputScrubsDragsReordersAndUndoes) {
    AwaitWindow(&Window());
    const auto realDrag = [](QK_Point from, QK_Point to, unsigned button = BUTTON_LEFT) {
        RealMove(At(from));
        RealPress(button);
        RealMove(At({(from.x + to.x) / 2, (from.y + to.y) / 2}));
        RealMove(At(to));
        RealRelease(button);
    };
    realDrag(RulerPoint(5), RulerPoint(17));
    ASSERT_TRUE(WaitFor([] { return Doc()->CurFrame() == 17; }));

    RunBeside({"xdotool", "keydown", "ctrl"});
    RealClick(At(RulerPoint(40)));
    RealClick(At(RulerPoint(60)), BUTTON_RIGHT);
    RunBeside({"xdotool", "keyup", "ctrl"});
    EXPECT_TRUE(WaitFor([] { return gPlayStart == 40 && gPlayEnd == 60; }));

    VexoLayer* sky = Named("Sky");
    realDrag(KeyPoint(sky, 30), KeyPoint(sky, 36));
    ASSERT_TRUE(WaitFor([sky] { return KeyFrames(sky) == std::vector{0, 10, 36}; }));

    VexoLayer* tree = Named("Tree");
    realDrag(RowPoint(tree, 50), RowPoint(tree, 53));
    ASSERT_TRUE(WaitFor([tree] { return tree->TimingOffset() == -3; }));

    PlixUtils::AddPage(Doc());
    Timeline().UpdatePageTabs();
    Settle();
    realDrag(TabPoint(0), TabPoint(1, 120));
    ASSERT_TRUE(WaitFor([] { return PlixUtils::GetPage(Doc(), 1)->Name() == std::string("Scene 1"); }));

    // The transition icon opens the menu; its second item is the crossfade.
    ASSERT_TRUE(WaitFor([] { return Timeline().PageTabs()->Tab(1)->Page()->Name() == std::string("Scene 1"); }));
    PageTab* tab = Timeline().PageTabs()->Tab(1);
    const QK_Rect icon = tab->TransitionRect();
    RealClick({tab, {icon.left + icon.Width() / 2, icon.top + icon.Height() / 2}});
    QK_Menu* menu = tab->TransitionMenu();
    ASSERT_TRUE(WaitFor([menu] { return menu->Window() != nullptr; }));
    AwaitWindow(menu->Window());
    const QK_Rect item = menu->ItemRect(1);
    QK_Point at{item.left + 20, item.top + item.Height() / 2};
    RealMove({menu->Window(), at + menu->Frame().LeftTop()});
    RealClick({menu->Window(), at + menu->Frame().LeftTop()});
    ASSERT_TRUE(WaitFor([] { return PlixUtils::GetPage(Doc(), 1)->Metadata()->GetOr("transition", 0) == 100; }));

    for (int step = 0; step < 4; ++step)
        Send(Msg::Undo);
    EXPECT_FALSE(PlixUtils::GetPage(Doc(), 0)->Metadata()->HasKey("transition"));
    EXPECT_EQ(PlixUtils::GetPage(Doc(), 0)->Name(), std::string("Scene 1"));
    EXPECT_EQ(Named("Tree")->TimingOffset(), 0);
    EXPECT_THAT(KeyFrames(Named("Sky")), ElementsAre(0, 10, 30));
}

// A hand-made story may time a layer at either end of the range; dragging it further keeps it at that end.
TEST_F(TimelineMouseTest, ARowDraggedPastTheEndOfTheTimingRangeStaysThere) {
    Named("Sky")->SetTimingOffset(INT_MAX);
    Named("Tree")->SetTimingOffset(INT_MIN);
    const TempDir folder;
    const std::string path = folder.Write("Ends.plix", DocumentText(*Doc()));
    Doc()->SetClean();
    Send(Msg::Open, path);
    ASSERT_EQ(Named("Tree")->TimingOffset(), INT_MIN);
    ASSERT_EQ(Named("Sky")->TimingOffset(), INT_MAX);
    Refresh();
    AwaitWindow(&Window());

    struct Case {
        const char* name;
        int from;
        int to;
        int expected;
    };
    for (const Case& drag :
         {Case{"Tree", 40, 45, INT_MIN}, Case{"Sky", 45, 40, INT_MAX}, Case{"Tree", 45, 43, INT_MIN + 2}}) {
        VexoLayer* layer = Named(drag.name);
        RealMove(At(RowPoint(layer, drag.from)));
        RealPress(BUTTON_LEFT);
        RealMove(At(RowPoint(layer, (drag.from + drag.to) / 2)));
        RealMove(At(RowPoint(layer, drag.to)));
        RealRelease(BUTTON_LEFT);
        EXPECT_TRUE(WaitFor([] { return !Timeline().IsDragging(); }));
        EXPECT_EQ(layer->TimingOffset(), drag.expected) << drag.name << " from " << drag.from << " to " << drag.to;
    }
}

}  // namespace
