/*
 * Checks which rows the timeline lists, what the pointer finds there, how the view scrolls, zooms
 * and jumps between keys, and how a visibility channel splits into stretches. Every test starts
 * from the fixture's page, with "Sky" selected, and changes the document or the view mode before
 * it asks the timeline for its answer. The layer iterator and the stretches are called directly,
 * without going through the window. Checks within a test build on each other: the frame, zoom and
 * scroll position left by one step are the start of the next.
 */
#include <climits>

#include "app/timeline/bar_stretches.h"
#include "app/timeline/timeline_layer_iterator.h"
#include "engine/layer/base/layer_codes.h"
#include "engine/layer/group/group_layer.h"
#include "gui/widgets/qk_scroll_bar.h"
#include "gui/widgets/qk_slider.h"
#include "tests/app/timeline/timeline_support.h"
#include "tests/gui/support/screenshot.h"

using testing::ElementsAre;

namespace {

using TimelineRowsTest = TimelineTest;

// The camera's row has no layer behind it and arrives as a null pointer, so it gets a label of its
// own here.
std::vector<std::string> Names(const std::vector<VexoLayer*>& layers) {
    std::vector<std::string> names;
    for (const VexoLayer* layer : layers)
        names.push_back(layer ? layer->Name() : "(camera)");
    return names;
}

TEST_F(TimelineRowsTest, RowsFollowTheViewModeAndThePointerFindsThem) {
    TimelineWnd& timeline = Timeline();
    EXPECT_THAT(Names(timeline.Rows()), ElementsAre("(camera)", "Tree", "Sky", "Panel 1"));
    const int top = timeline.RowsRect().top;
    const int row = timeline.LayerRowHeight();
    const int x = timeline.RowsRect().left + 50;
    bool upper = false;
    // Null has two meanings in this test: here it is the camera's row at the top, and at 4 * row +
    // 1 it is the empty area under the four rows.
    EXPECT_EQ(timeline.PickLayer({x, top + 3}), nullptr);
    EXPECT_EQ(timeline.PickLayer({x, top + row + 3}, &upper), Named("Tree"));
    EXPECT_TRUE(upper);
    // The middle line belongs to the lower half.
    EXPECT_EQ(timeline.PickLayer({x, top + 2 * row + row / 2}, &upper), Named("Sky"));
    // The flag was still true from the pick on "Tree", so false proves that this pick wrote it.
    EXPECT_FALSE(upper);
    EXPECT_EQ(timeline.PickLayer({x, top + 3 * row + 1}), PlixUtils::GetPanel(Page(), 0));
    EXPECT_EQ(timeline.PickLayer({x, top + 4 * row + 1}), nullptr);

    VexoLayer* panel = PlixUtils::GetPanel(Page(), 0);
    // The new layer goes inside the panel, so panel mode lists it while the page's floaters "Tree"
    // and "Sky" drop out.
    Doc()->SetSelLayer(NewBoxLayer(*Doc(), "Balloon", 1, 1, panel));
    ShowMode(PLIX_VIEW_PANEL);
    EXPECT_THAT(Names(timeline.Rows()), ElementsAre("(camera)", "Balloon"));
    // A layer that has no row gets the whole area.
    EXPECT_EQ(timeline.LayerRect(Named("Sky")), timeline.RowsRect());
}

TEST_F(TimelineRowsTest, MakingARowVisibleScrollsOnlyWhenItIsOutOfSight) {
    for (int i = 0; i < 30; ++i)
        NewBoxLayer(*Doc(), ("Layer " + std::to_string(i)).c_str(), 1, 1, Page());
    Refresh();
    Timeline().FixupScrollbars();
    TimelineWnd& timeline = Timeline();
    ASSERT_TRUE(timeline.RowScrollBar()->IsEnabled());
    // New layers are listed above older ones, so "Layer 29" sits just under the camera and is
    // already in sight, while "Layer 0" lies 29 rows further down.
    timeline.MakeLayerVisible(Named("Layer 29"));
    EXPECT_EQ(timeline.RowScrollPos(), 0);
    VexoLayer* low = Named("Layer 0");
    timeline.MakeLayerVisible(low);
    int lowest = 0;
    int highest = 0;
    timeline.RowScrollBar()->GetRange(&lowest, &highest);
    // The row's top edge is brought to the top of the area, but not past the end of the scroll
    // range. LayerRect does not include the scroll position, so the difference is the row's full
    // offset even after scrolling.
    EXPECT_EQ(timeline.RowScrollPos(), std::min(timeline.LayerRect(low).top - timeline.RowsRect().top, highest));
    EXPECT_GT(timeline.RowScrollPos(), 0);
    // No row of its own: back to the top.
    ShowMode(PLIX_VIEW_PANEL);
    timeline.MakeLayerVisible(low);
    EXPECT_EQ(timeline.RowScrollPos(), 0);
}

TEST_F(TimelineRowsTest, ZoomHalvesAndDoublesWithinItsBounds) {
    TimelineWnd& timeline = Timeline();
    // The repeated 1 is the lower bound: a further step out leaves the width alone. The next loop
    // starts from that 1 and repeats 64 for the upper bound.
    const int out[] = {4, 2, 1, 1};
    for (const int width : out) {
        timeline.ZoomOut();
        EXPECT_EQ(timeline.FrameWidth(), width);
    }
    const int in[] = {2, 4, 8, 16, 32, 64, 64};
    for (const int width : in) {
        timeline.ZoomIn();
        EXPECT_EQ(timeline.FrameWidth(), width);
    }
    // The pointer finds the frame that the rows show under it.
    for (const int width : {64, 8, 4}) {
        // This only zooms out, so the widths above must be listed from wide to narrow, starting at
        // the 64 where the last loop ended.
        while (timeline.FrameWidth() > width)
            timeline.ZoomOut();
        const FrameScale scale = timeline.Scale();
        for (const int frame : {0, 3, 17})
            EXPECT_EQ(timeline.PickFrame({scale.X(frame), 100}), frame) << width;
    }
}

TEST_F(TimelineRowsTest, TheSixKeyNavigationsFindTheNearestKeyOfTheirKind) {
    VexoLayer* sky = Named("Sky");
    Doc()->fCameraTrack.SetValue(25, QK_Vector3(1, 2, 3));
    Doc()->ClearCameraKeyCount();
    Doc()->SetCurFrame(10, false);
    TimelineWnd& timeline = Timeline();
    // The answer is the camera's key at 25, not the one at 20, because "Tree" is not selected. The
    // key at 10 is on the current frame and counts neither as next nor as previous.
    EXPECT_EQ(timeline.GetNextKeyFrame(), 25);
    EXPECT_EQ(timeline.GetPrevKeyframe(), 0);
    EXPECT_EQ(timeline.GetNextSelObjectKeyFrame(), 30);
    EXPECT_EQ(timeline.GetPrevSelObjectKeyFrame(), 0);
    EXPECT_EQ(timeline.GetNextCameraKeyFrame(), 25);
    Doc()->SetCurFrame(26, false);
    // -1 means there is no key in that direction.
    EXPECT_EQ(timeline.GetNextCameraKeyFrame(), -1);
    EXPECT_EQ(timeline.GetPrevCameraKeyFrame(), 25);
    // Keys count at the document frame: a layer that starts 10 frames late has its key at 25 on frame 15.
    sky->SetTimingOffset(10);
    sky->ClearLayerKeyCount();
    // With the offset of 10, the keys stored at 10 and 30 count as document frames 0 and 20.
    EXPECT_EQ(timeline.GetPrevSelObjectKeyFrame(), 20);
    Doc()->SetCurFrame(0, false);
    EXPECT_EQ(timeline.GetNextSelObjectKeyFrame(), 20);
    // The message goes to the frame; without a key it stays.
    Doc()->SetSelLayer(Named("Tree"));
    // This is the frame of Tree's own key, so the selected layer has nothing further on.
    Doc()->SetCurFrame(20, false);
    timeline.SendMessage(Msg::NextObjectStopPoint);
    EXPECT_EQ(Doc()->CurFrame(), 20);
    timeline.SendMessage(Msg::NextStopPoint);
    EXPECT_EQ(Doc()->CurFrame(), 25);
    // A layer timed at an end of the frame range has its keys beyond the other end, not before frame 0.
    sky->SetTimingOffset(INT_MIN);
    // Taking the offset away gives INT_MAX - 10 - INT_MIN, which is 4294967285. Wrapped to 32 bits
    // that would be -11, a false key before frame 0.
    sky->fRotationZ.SetValue(INT_MAX - 10, 1);
    sky->ClearLayerKeyCount();
    Doc()->SetSelLayer(sky);
    Doc()->SetCurFrame(10, false);
    EXPECT_EQ(timeline.GetPrevSelObjectKeyFrame(), -1);
    EXPECT_EQ(timeline.GetNextSelObjectKeyFrame(), -1);
}

TEST_F(TimelineRowsTest, TheIteratorWalksVisibleRowsAndStaysInsideEachGroup) {
    VexoLayer* tree = Named("Tree");
    TimelineLayerIterator walk(PLIX_VIEW_DIRECTOR, Doc());
    std::vector<VexoLayer*> rows;
    while (VexoLayer* row = walk.NextLayer())
        rows.push_back(row);
    EXPECT_THAT(Names(rows), ElementsAre("Tree", "Sky", "Panel 1"));
    // The first and last layer can still be asked for after the walk has run to its end.
    EXPECT_EQ(walk.FirstLayer(), tree);
    EXPECT_EQ(walk.LastLayer(), PlixUtils::GetPanel(Page(), 0));

    // With no view mode set there are no rows, and each step answers null.
    TimelineLayerIterator none(0, Doc());
    EXPECT_EQ(none.NextLayer(), nullptr);
    EXPECT_EQ(none.PreviousLayer(), nullptr);
    EXPECT_EQ(none.FirstLayer(), nullptr);

    // A hidden group with more children than its page: the step back reads only the page's own layers.
    for (VexoLayer* layer : {Named("Sky"), tree, PlixUtils::GetPanel(Page(), 0)})
        layer->SetVisible(false);
    VexoLayer* group = NewLayer(*Doc(), LT_GROUP, "Hidden", Page());
    for (int i = 0; i < 6; ++i)
        NewBoxLayer(*Doc(), "Inside", 1, 1, group);
    // Hiding the group does not hide its children from the walk. The page holds four layers and
    // the group six, so a position within the group may not exist in the page's list.
    group->SetVisible(false);
    TimelineLayerIterator inside(PLIX_VIEW_DIRECTOR, Doc());
    VexoLayer* first = inside.NextLayer();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Parent(), group);
    EXPECT_EQ(inside.PreviousLayer(), nullptr);
}

TEST_F(TimelineRowsTest, StretchesEndAtTheLayersLengthWithoutChangingItsChannel) {
    VexoLayer* sky = Named("Sky");
    AnimBool& visibility = sky->fVisibility;
    visibility.SetValue(0, true);
    visibility.SetValue(40, false);
    visibility.SetValue(50, true);
    // Counted beforehand to show that cutting the bar at the length of 30 leaves no extra key in
    // the channel.
    const int keys = visibility.CountKeys();
    const std::vector<BarStretch> stretches = VisibilityStretches(visibility, 30, 0, true, 1000000, 0, 200);
    EXPECT_EQ(visibility.CountKeys(), keys);
    ASSERT_EQ(stretches.size(), 3u);
    EXPECT_EQ(stretches[0].fFrom, 0);
    EXPECT_EQ(stretches[0].fTo, 30);
    EXPECT_TRUE(stretches[0].fLit);
    // From the length on, a tint; then the gap while it is hidden.
    EXPECT_EQ(stretches[1].fFrom, 30);
    EXPECT_EQ(stretches[1].fTo, 40);
    EXPECT_FALSE(stretches[1].fLit);
    EXPECT_EQ(stretches[2].fFrom, 50);
    // The last stretch keeps its full end although the view stops at 200. With a view of 60 to 80,
    // the two stretches that end by 40 drop out and only this one is left.
    EXPECT_EQ(stretches[2].fTo, 1000000);
    // Only what is near the view is worked out.
    EXPECT_EQ(VisibilityStretches(visibility, 30, 0, true, 1000000, 60, 80).size(), 1u);
}

TEST_F(TimelineRowsTest, AShortPanelShowsOnlyTheToolBarsAndASlider) {
    TimelineWnd& timeline = Timeline();
    // Drags the edge above the timeline. Moving down by the difference shrinks it: from 200 to 60
    // the pointer goes down 140. A taller target gives a negative distance and moves up. The top
    // is read on each call because the previous drag has moved it.
    const auto heightTo = [&](int height) {
        const int top = timeline.Frame().top;
        Drag({&Window(), {400, top - 4}}, {&Window(), {400, top - 4 + timeline.Height() - height}});
        Settle();
    };
    heightTo(TimelineWnd::kCompactHeight);
    ASSERT_EQ(timeline.Height(), TimelineWnd::kCompactHeight);
    ASSERT_NE(timeline.FrameSlider(), nullptr);
    timeline.SetFrame(7, false);
    EXPECT_EQ(timeline.FrameSlider()->Value(), 7);
    SaveScreenshot(&Window(), "timeline_compact");
    // One pixel above the compact height is enough to remove the slider.
    heightTo(TimelineWnd::kCompactHeight + 1);
    EXPECT_EQ(timeline.FrameSlider(), nullptr);
}

}  // namespace
