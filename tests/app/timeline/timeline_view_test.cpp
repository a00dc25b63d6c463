#include <string>

#include "app/timeline/page_tab.h"
#include "app/view/main_layer.h"
#include "app/view/plix_tool_view.h"
#include "engine/layer/audio/audio_layer.h"
#include "engine/layer/group/group_layer.h"
#include "gfx/draw/qk_graphics.h"
#include "gfx/image/qk_color_ops.h"
#include "gui/widgets/qk_scroll_bar.h"
#include "gui/widgets/qk_text_control.h"
#include "gui/widgets/qk_tool_bar.h"
#include "gui/window/qk_app.h"
#include "gui/window/qk_wnd.h"
#include "tests/app/timeline/timeline_support.h"
#include "tests/engine/support/media_scene.h"
#include "tests/gui/support/screenshot.h"
#include "tests/gui/support/synthetic_input.h"

namespace {

using TimelineViewTest = TimelineTest;

/// Whether `inner` lies wholly inside `outer`.
bool Inside(const QK_Rect& inner, const QK_Rect& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

TEST_F(TimelineViewTest, EachViewModeFitsTheScreenAndShowsItsRows) {
    PlixUtils::AddPage(Doc());
    PlixUtils::SetCurrentPage(Doc(), 0);
    PlixUtils::GetPage(Doc(), 1)->Metadata()->Set("transition", 103);
    Timeline().UpdatePageTabs();
    VexoLayer* panel = PlixUtils::GetPanel(Page(), 0);
    NewBoxLayer(*Doc(), "Balloon", 1, 1, panel);
    Send(Msg::RefreshPanels);
    const struct {
        int mode;
        const char* name;
        int rows;  ///< Counting the camera's.
    } modes[] = {{PLIX_VIEW_DIRECTOR, "timeline_director", 4},
                 {PLIX_VIEW_CAMERA, "timeline_camera", 4},
                 {PLIX_VIEW_PANEL, "timeline_panel", 2},
                 {0, "timeline_other", 1}};
    for (const auto& each : modes) {
        Doc()->SetSelLayer(each.mode == PLIX_VIEW_PANEL ? Named("Balloon") : Named("Sky"));
        ShowMode(each.mode);
        TimelineWnd& timeline = Timeline();
        const QK_Rect screen(0, 0, kScreen.x - 1, kScreen.y - 1);
        QK_Rect frame = timeline.Bounds();
        timeline.ViewToWnd(frame);
        EXPECT_TRUE(Inside(frame, screen)) << each.name;
        EXPECT_EQ(timeline.SeqRowCount(), each.rows) << each.name;
        // The parts lie one below the other, and the rows get room of their own.
        EXPECT_LT(timeline.ToolView()->Frame().bottom, timeline.PageTabs()->Frame().top) << each.name;
        EXPECT_LT(timeline.PageTabs()->Frame().bottom, timeline.RulerRect().top) << each.name;
        EXPECT_GT(timeline.RowsRect().Height(), 2 * timeline.LayerRowHeight()) << each.name;
        EXPECT_LE(timeline.KeyframeRect().right, timeline.RowScrollBar()->Frame().left) << each.name;
        EXPECT_LE(timeline.KeyframeRect().bottom, timeline.FrameScrollBar()->Frame().top) << each.name;
        ASSERT_EQ(timeline.PageTabs()->CountTabs(), 2);
        for (int i = 0; i < timeline.PageTabs()->CountTabs(); ++i) {
            const PageTab& tab = *timeline.PageTabs()->Tab(i);
            EXPECT_LT(tab.Buttons()->Frame().right, tab.TransitionRect().left) << each.name;
        }
        SaveScreenshot(&Window(), each.name);
    }
}

TEST_F(TimelineViewTest, InASmallWindowTheToolBarsWrapAndHideNoButton) {
    for (const QK_Point size : {QK_Point(1024, 640), QK_Point(700, 500), QK_Point(1366, 700)}) {
        Window().SetShape(size.x, size.y);
        Settle();
        EXPECT_EQ(Window().Bounds().Size(), size);
        TimelineWnd& timeline = Timeline();
        const PlixToolView& strip = *timeline.ToolView();
        EXPECT_EQ(strip.Height(), PlixToolView::HeightFor(strip.Rows())) << size.x;
        for (int index = 0; index < strip.CountChildren(); ++index)
            EXPECT_TRUE(Inside(strip.GetChild(index)->Frame(), strip.Bounds())) << size.x << ": bar " << index;
        EXPECT_LT(strip.Frame().bottom, timeline.PageTabs()->Frame().top) << size.x;
        EXPECT_LT(timeline.PageTabs()->Frame().bottom, timeline.RulerRect().top) << size.x;
        EXPECT_EQ(timeline.RowScrollBar()->Frame().top, timeline.RulerRect().top) << size.x;
        SaveScreenshot(&Window(), ("timeline_at_" + std::to_string(size.x)).c_str());
    }
    EXPECT_EQ(Timeline().ToolView()->Rows(), 1);
}

TEST_F(TimelineViewTest, ALabelKeepsInViewBesideAnArrowToItsBar) {
    VexoLayer* sky = Named("Sky");
    VexoLayer* tree = Named("Tree");
    tree->SetTimingOffset(-500);
    TimelineWnd& timeline = Timeline();
    timeline.FrameScrollBar()->SetValue(50);
    Refresh();
    const int arrow = QK_App::gApp->ResourceImage("layer_left")->width;
    QK_Rect eye;
    ASSERT_TRUE(sky->Metadata()->Get("_visibilityRect", &eye));
    EXPECT_EQ(eye.left, timeline.FrameWidth() + arrow + 8);
    ASSERT_TRUE(tree->Metadata()->Get("_visibilityRect", &eye));
    EXPECT_LT(eye.left, timeline.RowsRect().right - 100);
    EXPECT_GT(eye.left, timeline.RowsRect().Width() / 2);
    SaveScreenshot(&Window(), "timeline_arrows");
    // The arrow goes to where the bar begins.
    const QK_Rect row = timeline.LayerRect(tree);
    Click({&timeline, {row.right - 4, row.top + 4}});
    EXPECT_EQ(Doc()->CurFrame(), 500);
}

TEST_F(TimelineViewTest, AFloatingTimelineFitsTheScreen) {
    Send(Msg::DockTimeline);
    Settle();
    TimelineWnd& timeline = Timeline();
    ASSERT_FALSE(timeline.IsDocked());
    QK_Wnd* window = timeline.Window();
    ASSERT_NE(window, nullptr);
    AwaitWindow(window);
    EXPECT_LE(timeline.Width(), kScreen.x);
    EXPECT_LE(timeline.Height(), kScreen.y);
    EXPECT_EQ(timeline.SeqRowCount(), 4);
    SaveScreenshot(window, "timeline_floating");
}

TEST_F(TimelineViewTest, ASoundShowsItsBarWhereItIsHeard) {
    const MediaFiles files;
    auto* sound = NewLayer<AudioLayer>(*Doc(), "Voice", Page());
    ASSERT_EQ(sound->SetAudioFile(files.Sound("voice.wav", "0.6*sin(PI*t)*sin(2*PI*440*t)", 2).c_str()), 0);
    Refresh();
    TimelineWnd& timeline = Timeline();
    const int end = static_cast<int>(2 * Doc()->Fps());
    const QK_Rect row = timeline.LayerRect(sound);
    const int y = row.top + 3;
    QK_Graphics* g = timeline.ViewGraphics();
    const rgb_color empty = QK_ColorOps::WindowBackground;
    EXPECT_NE(g->PixelColor(timeline.Scale().X(end / 2), y), empty);
    EXPECT_EQ(g->PixelColor(timeline.Scale().X(end + 8), y), empty);
    // The waveform is loudest a quarter of the way in, and as tall above the row's middle as below.
    const int middle = (row.top + row.bottom) / 2;
    const int x = timeline.Scale().X(end / 4);
    int reach = 0;
    while (reach < row.Height() / 2 && g->PixelColor(x, middle - reach) == g->PixelColor(x, middle))
        ++reach;
    EXPECT_GT(reach, 3);
    EXPECT_EQ(g->PixelColor(x, middle + reach - 1), g->PixelColor(x, middle));
    EXPECT_NE(g->PixelColor(x, middle + reach + 1), g->PixelColor(x, middle));
    const int quiet = timeline.Scale().X(end / 2);
    EXPECT_NE(g->PixelColor(quiet, middle - reach + 1), g->PixelColor(quiet, middle));
    SaveScreenshot(&Window(), "timeline_sound");
}

TEST_F(TimelineViewTest, ARowBeingDraggedShowsWhereItWillGo) {
    VexoLayer* sky = Named("Sky");
    VexoLayer* tree = Named("Tree");
    TimelineWnd& timeline = Timeline();
    PressMouse({&timeline, RowPoint(sky, 40)});
    MoveMouse({&timeline, RowPoint(tree, 41)});
    Settle();
    const QK_Rect row = timeline.LayerRect(tree);
    EXPECT_EQ(timeline.ViewGraphics()->PixelColor(timeline.RowsRect().right - 2, row.top), QK_ColorOps::Selection);
    SaveScreenshot(&Window(), "timeline_drag");
    ReleaseMouse({&timeline, RowPoint(tree, 41)});
}

}  // namespace

namespace {

/// The pixels of a column of the timeline's rows, as the panel's image holds them.
std::vector<rgb_color> Column(int x) {
    TimelineWnd& timeline = TimelineTest::Timeline();
    QK_Graphics* g = timeline.ViewGraphics();
    std::vector<rgb_color> pixels;
    const QK_Rect rows = timeline.RowsRect();
    for (int y = rows.top; y <= rows.bottom; ++y)
        pixels.push_back(g->PixelColor(x, y));
    return pixels;
}

TEST_F(TimelineViewTest, APlaybackStepPutsBackWhatTheLineCovered) {
    TimelineWnd& timeline = Timeline();
    timeline.SetFrame(10, false);
    const int x = timeline.Scale().X(10);
    timeline.SetFrame(11, true);
    const std::vector<rgb_color> stepped = Column(x);
    timeline.DrawMe(false);
    EXPECT_EQ(Column(x), stepped);
    // The line itself moved on.
    EXPECT_NE(Column(timeline.Scale().X(11)), stepped);
}

// The ruler covers 1024 frames at first; a frame typed beyond them widens the scroll range, so that the ruler can
// scroll to it.
TEST_F(TimelineViewTest, AFrameTypedBeyondTheRulerIsScrolledIntoView) {
    QK_TextControl* field = Window().GetMainLayer()->ToolView()->fFrameField;
    for (const int frame : {2000, 1000000, 12}) {
        Click(field);
        field->SelectAll();
        TypeText(&Window(), std::to_string(frame));
        PressKey(&Window(), KEY_RETURN);
        Settle();
        ASSERT_EQ(Doc()->CurFrame(), frame);
        const FrameScale scale = Timeline().Scale();
        EXPECT_LE(scale.fFirst, frame);
        EXPECT_GE(scale.fLast, frame);
    }
}

}  // namespace
