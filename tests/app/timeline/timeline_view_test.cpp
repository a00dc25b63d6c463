/*
 * Checks the timeline in two ways: by comparing the frames of its parts, and by reading back the
 * pixels it has painted. The tests work on the fixture's story, look up its layers by name, and
 * change it through messages, mouse and key input or direct calls. ViewGraphics holds what was
 * last drawn, so a test that has changed something refreshes, settles or makes the timeline draw
 * before it reads pixels. Column and TextRuns turn that image into plain values that can be
 * compared.
 */
#include <cstdlib>
#include <map>
#include <string>

#include "app/timeline/page_tab.h"
#include "app/view/main_layer.h"
#include "app/view/plix_tool_view.h"
#include "base/math/qk_color_vector.h"
#include "engine/layer/audio/audio_layer.h"
#include "engine/layer/group/group_layer.h"
#include "gfx/draw/qk_graphics.h"
#include "gfx/font/qk_font.h"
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
    // Touching edges count as inside, so a rectangle lies inside itself.
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

TEST_F(TimelineViewTest, EachViewModeFitsTheScreenAndShowsItsRows) {
    PlixUtils::AddPage(Doc());
    // The added page is there for its tab; the rows counted below are those of page 0.
    PlixUtils::SetCurrentPage(Doc(), 0);
    PlixUtils::GetPage(Doc(), 1)->Metadata()->Set("transition", 103);
    // The transition was written straight into the page's metadata, so the tabs are brought up to
    // date by hand.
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
        // The selection is set before the mode is switched, so that panel mode starts from a layer
        // inside the panel.
        Doc()->SetSelLayer(each.mode == PLIX_VIEW_PANEL ? Named("Balloon") : Named("Sky"));
        ShowMode(each.mode);
        TimelineWnd& timeline = Timeline();
        // Rectangles include their right and bottom edges: a screen 1000 wide runs from 0 to 999.
        const QK_Rect screen(0, 0, kScreen.x - 1, kScreen.y - 1);
        QK_Rect frame = timeline.Bounds();
        // Bounds are in the timeline's own coordinates; they are converted in place, as the
        // comparison with the screen needs the window's.
        timeline.ViewToWnd(frame);
        EXPECT_TRUE(Inside(frame, screen)) << each.name;
        EXPECT_EQ(timeline.SeqRowCount(), each.rows) << each.name;
        // The parts lie one below the other, and the rows get room of their own.
        EXPECT_LT(timeline.ToolView()->Frame().bottom, timeline.PageTabs()->Frame().top) << each.name;
        EXPECT_LT(timeline.PageTabs()->Frame().bottom, timeline.RulerRect().top) << each.name;
        EXPECT_GT(timeline.RowsRect().Height(), 2 * timeline.LayerRowHeight()) << each.name;
        EXPECT_LE(timeline.KeyframeRect().right, timeline.RowScrollBar()->Frame().left) << each.name;
        EXPECT_LE(timeline.KeyframeRect().bottom, timeline.FrameScrollBar()->Frame().top) << each.name;
        // Must stop the test on failure: with no tabs the loop below would pass without checking
        // anything.
        ASSERT_EQ(timeline.PageTabs()->CountTabs(), 2);
        for (int i = 0; i < timeline.PageTabs()->CountTabs(); ++i) {
            const PageTab& tab = *timeline.PageTabs()->Tab(i);
            EXPECT_LT(tab.Buttons()->Frame().right, tab.TransitionRect().left) << each.name;
        }
        SaveScreenshot(&Window(), each.name);
    }
}

TEST_F(TimelineViewTest, InASmallWindowTheToolBarsWrapAndHideNoButton) {
    // The order matters: the widest size comes last, and the check after the loop expects the tool
    // bars to be back in one row there.
    for (const QK_Point size : {QK_Point(1024, 640), QK_Point(700, 500), QK_Point(1366, 700)}) {
        Window().SetShape(size.x, size.y);
        Settle();
        EXPECT_EQ(Window().Bounds().Size(), size);
        TimelineWnd& timeline = Timeline();
        const PlixToolView& strip = *timeline.ToolView();
        // The strip is as tall as its number of rows asks for, so a bar that wraps to a new row
        // gets room instead of being cut off.
        EXPECT_EQ(strip.Height(), PlixToolView::HeightFor(strip.Rows())) << size.x;
        for (int index = 0; index < strip.CountChildren(); ++index)
            EXPECT_TRUE(Inside(strip.GetChild(index)->Frame(), strip.Bounds())) << size.x << ": bar " << index;
        EXPECT_LT(strip.Frame().bottom, timeline.PageTabs()->Frame().top) << size.x;
        EXPECT_LT(timeline.PageTabs()->Frame().bottom, timeline.RulerRect().top) << size.x;
        // The scroll bar starts level with the ruler however far a taller tool strip has pushed
        // the ruler down.
        EXPECT_EQ(timeline.RowScrollBar()->Frame().top, timeline.RulerRect().top) << size.x;
        SaveScreenshot(&Window(), ("timeline_at_" + std::to_string(size.x)).c_str());
    }
    EXPECT_EQ(Timeline().ToolView()->Rows(), 1);
}

TEST_F(TimelineViewTest, ALabelKeepsInViewBesideAnArrowToItsBar) {
    VexoLayer* sky = Named("Sky");
    VexoLayer* tree = Named("Tree");
    // A negative offset starts a bar later: with -500 Tree begins at frame 500, which the click at
    // the end confirms.
    tree->SetTimingOffset(-500);
    TimelineWnd& timeline = Timeline();
    // Scrolled away from the start, the view has Sky's beginning off to the left and Tree's off to
    // the right, so both labels need an arrow.
    timeline.FrameScrollBar()->SetValue(50);
    Refresh();
    // Taken from the image itself, so that the expected position below follows the arrow's real
    // width.
    const int arrow = QK_App::gApp->ResourceImage("layer_left")->width;
    QK_Rect eye;
    ASSERT_TRUE(sky->Metadata()->Get("_visibilityRect", &eye));
    // Sky's label keeps to the left end, after one frame's width, the arrow and a gap of 8.
    EXPECT_EQ(eye.left, timeline.FrameWidth() + arrow + 8);
    ASSERT_TRUE(tree->Metadata()->Get("_visibilityRect", &eye));
    // Tree's label keeps to the right half instead, but starts more than 100 short of the edge,
    // which leaves room for its text.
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
    // Once it floats, the timeline has a window to wait for and to photograph in place of the main
    // one.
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
    // The factor sin(PI*t) shapes the loudness over the two seconds: full at 0.5 s, nothing at 1
    // s, full again at 1.5 s. The pixel checks below rely on the peak at a quarter and the silence
    // at half.
    ASSERT_EQ(sound->SetAudioFile(files.Sound("voice.wav", "0.6*sin(PI*t)*sin(2*PI*440*t)", 2).c_str()), 0);
    Refresh();
    TimelineWnd& timeline = Timeline();
    // The frame at which the sound ends; at 24 frames a second, 48.
    const int end = static_cast<int>(2 * Doc()->Fps());
    const QK_Rect row = timeline.LayerRect(sound);
    const int y = row.top + 3;
    QK_Graphics* g = timeline.ViewGraphics();
    const rgb_color empty = QK_ColorOps::WindowBackground;
    EXPECT_NE(g->PixelColor(timeline.Scale().X(end / 2), y), empty);
    // Eight frames past the end, to stay clear of the bar's own edge.
    EXPECT_EQ(g->PixelColor(timeline.Scale().X(end + 8), y), empty);
    // The waveform is loudest a quarter of the way in, and as tall above the row's middle as below.
    const int middle = (row.top + row.bottom) / 2;
    const int x = timeline.Scale().X(end / 4);
    int reach = 0;
    // Climbs from the middle for as long as the wave's colour lasts. A reach of 10 means that the
    // wave covers the middle and nine pixels above it. The limit of half a row ends the loop if
    // the colour never changes.
    while (reach < row.Height() / 2 && g->PixelColor(x, middle - reach) == g->PixelColor(x, middle))
        ++reach;
    EXPECT_GT(reach, 3);
    EXPECT_EQ(g->PixelColor(x, middle + reach - 1), g->PixelColor(x, middle));
    // The pixel at exactly middle + reach is left unchecked, which allows the lower half to be one
    // pixel taller than the upper.
    EXPECT_NE(g->PixelColor(x, middle + reach + 1), g->PixelColor(x, middle));
    const int quiet = timeline.Scale().X(end / 2);
    // At one second the wave is flat, so a height that the loud part still fills no longer has the
    // colour of the middle.
    EXPECT_NE(g->PixelColor(quiet, middle - reach + 1), g->PixelColor(quiet, middle));
    SaveScreenshot(&Window(), "timeline_sound");
}

// The ruler shades the page's length, which the edit view works out after the timeline has drawn the edit.
TEST_F(TimelineViewTest, TheRulerShadesThePageAsLongAsACameraKeyMadeIt) {
    // Reads the pixel afresh on each call, so the same frame can be compared before and after the
    // page grows.
    const auto shade = [&](int frame) {
        const QK_Point at = RulerPoint(frame);
        return Timeline().ViewGraphics()->PixelColor(at.x, at.y);
    };
    const int end = Doc()->EndFrame();
    const rgb_color inside = shade(end - 2);
    // Frame end + 22 has to look different at first, or the last check would prove nothing. It
    // lies before end + 30, where the camera key goes, and so falls inside the page once that key
    // is set.
    ASSERT_NE(shade(end + 22), inside);
    Doc()->SetCurFrame(end + 30);
    Send(Msg::AddCameraStopPoint);
    Settle();
    EXPECT_EQ(Doc()->EndFrame(), end + 30);
    EXPECT_EQ(shade(end + 22), inside);
}

TEST_F(TimelineViewTest, ARowBeingDraggedShowsWhereItWillGo) {
    VexoLayer* sky = Named("Sky");
    VexoLayer* tree = Named("Tree");
    TimelineWnd& timeline = Timeline();
    PressMouse({&timeline, RowPoint(sky, 40)});
    MoveMouse({&timeline, RowPoint(tree, 41)});
    // The button is still down here: the mark is checked in the middle of the drag, and the
    // release at the end finishes it.
    Settle();
    const QK_Rect row = timeline.LayerRect(tree);
    // The mark is looked for on the top edge of the row under the mouse, near its right end.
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
    // Both ends are included, so two columns taken at the same layout have equal lengths and
    // compare pixel by pixel.
    const QK_Rect rows = timeline.RowsRect();
    for (int y = rows.top; y <= rows.bottom; ++y)
        pixels.push_back(g->PixelColor(x, y));
    return pixels;
}

// A row's name in Hebrew reads from the right: it shows as the same letters reversed under an override, which sets
// them from left to right as they stand.
TEST_F(TimelineViewTest, AHebrewLayerNameReadsFromTheRight) {
    VexoLayer* tree = Named("Tree");
    // Renames the layer, redraws, and returns every pixel of its row. The row's rectangle is asked
    // for again each time, after the refresh.
    const auto row = [&](const char* name) {
        tree->SetName(name);
        Refresh();
        const QK_Rect rect = Timeline().LayerRect(tree);
        QK_Graphics* g = Timeline().ViewGraphics();
        std::vector<rgb_color> pixels;
        for (int y = rect.top; y <= rect.bottom; ++y) {
            for (int x = rect.left; x <= rect.right; ++x)
                pixels.push_back(g->PixelColor(x, y));
        }
        return pixels;
    };
    const std::vector<rgb_color> typed = row("\u05E2\u05E5 \u05D9\u05E8\u05D5\u05E7 2");
    SaveScreenshot(&Window(), "timeline_hebrew_name");
    // U+202D forces left to right until U+202C. The digit typed last stands first here, since it
    // ends up leftmost when the name reads from the right.
    EXPECT_TRUE(typed == row("\u202D2 \u05E7\u05D5\u05E8\u05D9 \u05E5\u05E2\u202C"));
    // The typed order forced left to right must look different, which shows that the comparison
    // can tell the two directions apart.
    EXPECT_FALSE(typed == row("\u202D\u05E2\u05E5 \u05D9\u05E8\u05D5\u05E7 2\u202C"));
}

TEST_F(TimelineViewTest, APlaybackStepPutsBackWhatTheLineCovered) {
    TimelineWnd& timeline = Timeline();
    timeline.SetFrame(10, false);
    // The column that the line covers at frame 10, and that the step to frame 11 has to restore.
    const int x = timeline.Scale().X(10);
    timeline.SetFrame(11, true);
    const std::vector<rgb_color> stepped = Column(x);
    // A full redraw serves as the reference for what the step left in that column.
    timeline.DrawMe(false);
    EXPECT_EQ(Column(x), stepped);
    // The line itself moved on.
    EXPECT_NE(Column(timeline.Scale().X(11)), stepped);
}

/// The runs of columns of `band` where text of `color` was drawn, as [first, last] pairs: a pixel nearer to that
/// colour than to the commonest colour of its row. Runs closer than 3 points join, so that the letters of one label
/// make one run.
std::vector<std::pair<int, int>> TextRuns(const QK_Rect& band, rgb_color color) {
    QK_Graphics* g = TimelineTest::Timeline().ViewGraphics();
    // Sums the differences of red, green and blue; alpha plays no part.
    const auto distance = [](rgb_color a, rgb_color b) {
        return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
    };
    std::vector<bool> inked(band.Width());
    for (int y = band.top; y <= band.bottom; ++y) {
        // Counted afresh for each row of pixels, because the background may change from one row to
        // the next.
        std::map<uint32_t, int> counts;
        for (int x = band.left; x <= band.right; ++x) {
            const rgb_color pixel = g->PixelColor(x, y);
            ++counts[uint32_t(pixel.r) << 16 | pixel.g << 8 | pixel.b];
        }
        // The band must be at least one column wide: an empty map has no largest entry to read.
        const uint32_t common =
            std::ranges::max_element(counts, [](const auto& a, const auto& b) { return a.second < b.second; })->first;
        // Unpacks the key built above: 0x102030 gives 16, 32 and 48.
        const rgb_color background{uint8_t(common >> 16), uint8_t(common >> 8), uint8_t(common), 255};
        for (int x = band.left; x <= band.right; ++x) {
            const rgb_color pixel = g->PixelColor(x, y);
            // A pixel exactly halfway counts as background, so the faint edges of letters do not
            // widen a run.
            if (distance(pixel, color) < distance(pixel, background))
                inked[x - band.left] = true;
        }
    }
    std::vector<std::pair<int, int>> runs;
    for (int x = band.left; x <= band.right; ++x) {
        if (!inked[x - band.left])
            continue;
        // Ink in columns 10 and 13 joins into one run; ink in columns 10 and 14 makes two.
        if (!runs.empty() && x - runs.back().second <= 3)
            runs.back().second = x;
        else
            runs.emplace_back(x, x);
    }
    return runs;
}

// A long story has numbers of seven digits on the ruler and of five under it: however far the ruler is zoomed out,
// each keeps clear of the next.
TEST_F(TimelineViewTest, TheNumbersOfALongStoryKeepClearOfEachOther) {
    TimelineWnd& timeline = Timeline();
    timeline.SetFrame(1000000, false);
    const QK_Font& font = *QK_App::gRegularFont;
    // Each kind of number is found by the band it stands in and by its colour. The widest second
    // is 41666, which is 1000000 / 24 rounded down. The bands' left and right edges stay 0 here
    // and are filled in at each zoom.
    const struct {
        const char* name;
        QK_Rect band;
        rgb_color color;
        int widest;
    } labels[] = {{"ruler",
                   {0, timeline.RulerRect().top + 1, 0, timeline.RulerRect().bottom - 10},  // Above the marker.
                   QK_ColorOps::White,
                   font.StringWidth("1000000")},
                  {"seconds",
                   {0, timeline.KeyframeRect().top, 0, timeline.KeyframeRect().top + timeline.LabelBandHeight() - 1},
                   (QK_ColorVector(QK_ColorOps::TextBackground) + QK_ColorVector(QK_ColorOps::WindowBackground)) / 2,
                   font.StringWidth("41666")}};
    for (int zoom = 0; zoom < 4; ++zoom) {
        Refresh();
        for (const auto& label : labels) {
            QK_Rect band = label.band;
            band.left = timeline.KeyframeRect().left + 40;  // Past the row's own name.
            band.right = timeline.RowScrollBar()->Frame().left - 1;
            const auto runs = TextRuns(band, label.color);
            // Makes sure that numbers were found at all; with no runs the loop below would check
            // nothing.
            ASSERT_GT(runs.size(), 2u) << label.name << " at " << timeline.FrameWidth();
            // Numbers that touch or nearly touch merge into one run, which is then wider than the
            // widest single number. Two points are allowed for soft edges.
            for (const auto& [first, last] : runs)
                EXPECT_LE(last - first + 1, label.widest + 2)
                    << label.name << " at " << timeline.FrameWidth() << " points a frame, from " << first;
        }
        SaveScreenshot(&Window(), ("timeline_long_story_" + std::to_string(timeline.FrameWidth())).c_str());
        timeline.ZoomOut();
    }
}

// The ruler covers 1024 frames at first; a frame typed beyond them widens the scroll range, so that the ruler can
// scroll to it.
TEST_F(TimelineViewTest, AFrameTypedBeyondTheRulerIsScrolledIntoView) {
    QK_TextControl* field = Window().GetMainLayer()->ToolView()->fFrameField;
    // The first two frames lie beyond the 1024 and need a wider range; 12 then makes the ruler
    // scroll all the way back.
    for (const int frame : {2000, 1000000, 12}) {
        Click(field);
        // With the old number selected, the typed digits replace it instead of being added to it.
        field->SelectAll();
        TypeText(&Window(), std::to_string(frame));
        PressKey(&Window(), KEY_RETURN);
        Settle();
        ASSERT_EQ(Doc()->CurFrame(), frame);
        // Taken after the frame has changed and the window has settled, since the scale tells
        // which frames are in view.
        const FrameScale scale = Timeline().Scale();
        EXPECT_LE(scale.fFirst, frame);
        EXPECT_GE(scale.fLast, frame);
    }
}

}  // namespace
