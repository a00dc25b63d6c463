/*
 * Checks the pixel arithmetic that shares a window between docked panels and views, and the views'
 * area between dividers. Rectangles include their right and bottom edges, so 580 to 779 is 200
 * rows. A layout's rectangles are current only after Arrange, which the helpers call last.
 */
#include "app/view/dock_layout.h"

#include <gmock/gmock.h>

#include "app/view/viewport_layout.h"
#include "gui/window/view_geometry.h"
#include "tests/support/found.h"

namespace {

using Edge = DockLayout::Edge;

/// 1000 by 800, with a status bar of 20 at the bottom, and a timeline of 200 beside the library.
DockLayout TimelineAndLibrary() {
    DockLayout layout;
    layout.fBounds = {0, 0, 999, 799};
    layout.fStatusBar = {0, 780, 999, 799};
    layout.fTitleTextHeight = 12;
    layout.fTimeline = RectAt({}, {50, 200});
    layout.fLibrary = RectAt({}, {50, 50});
    layout.Arrange(layout.MaxTimelineHeight());
    return layout;
}

void Drag(DockLayout& layout, Edge edge, int dy) {
    layout.DragEdge(edge, dy);
    // The library snaps when it is let go, so the release has to come before the new arrangement.
    if (edge == Edge::Library)
        layout.ReleaseLibrary();
    layout.Arrange(layout.MaxTimelineHeight());
}

TEST(DockLayout, PanelsShareTheEdgesAndLeaveTheRestToTheViews) {
    DockLayout layout = TimelineAndLibrary();
    EXPECT_EQ(layout.fTimeline, QK_Rect(300, 580, 999, 779));
    EXPECT_EQ(layout.fLibrary, QK_Rect(0, 580, 299, 779));
    EXPECT_EQ(layout.ViewportBounds(), QK_Rect(0, 0, 999, 571));
    // Rows 572 to 579, between the views and the panels, are the strip that can be dragged.
    EXPECT_EQ(layout.EdgeAt({300, 572}), Edge::Timeline);
    EXPECT_EQ(layout.EdgeAt({299, 579}), Edge::Library);
    EXPECT_EQ(layout.EdgeAt({300, 571}), std::nullopt);

    layout.fCameraPanel = RectAt({}, {200, 300});
    layout.fObjectPanel = RectAt({}, {250, 310});
    layout.Arrange(layout.MaxTimelineHeight());
    EXPECT_EQ(layout.fCameraPanel, QK_Rect(750, 15, 999, 314));
    EXPECT_EQ(layout.fObjectPanel, QK_Rect(749, 330, 998, 639));
    // The two stacked panels need the rows down to 639, so the timeline shrinks from 200 rows to
    // 132.
    EXPECT_EQ(layout.fTimeline->top, 648);
    EXPECT_EQ(layout.ViewportBounds(), QK_Rect(0, 0, 748, 639));
}

TEST(DockLayout, DraggedEdgesStopAtTheirLimitsAndTheLibrarySnaps) {
    DockLayout layout = TimelineAndLibrary();
    // The drags add up on one layout: 719 - 139 = 580, the top from which the library is dragged
    // next.
    for (const auto& [dy, top] : {std::pair(-1000, 108), std::pair(1000, 719), std::pair(-139, 580)}) {
        Drag(layout, Edge::Timeline, dy);
        EXPECT_EQ(layout.fTimeline, QK_Rect(300, top, 999, 779));
        EXPECT_EQ(layout.fLibrary->top, top);
    }

    // One pixel decides: 289 up falls back to 580, 290 up snaps to the full height.
    Drag(layout, Edge::Library, -289);
    EXPECT_EQ(layout.fLibrary->top, 580);
    Drag(layout, Edge::Library, -290);
    EXPECT_EQ(layout.fLibrary, QK_Rect(0, 8, 299, 779));
    EXPECT_EQ(layout.ViewportBounds().left, 300);

    layout.fLibrary.reset();
    layout.Arrange(layout.MaxTimelineHeight());
    EXPECT_EQ(layout.ViewportBounds().left, 0);
}

TEST(ViewportLayout, DividersLeaveEveryViewItsSmallestSize) {
    ViewportLayout layout({10, 20, 409, 319}, ViewportLayout::DividersFor(4));
    const auto cells = layout.Cells();
    ASSERT_EQ(cells.size(), 4u);
    EXPECT_EQ(cells[0].fFrame, QK_Rect(10, 20, 208, 168));
    EXPECT_EQ(cells[3].fFrame, QK_Rect(214, 174, 409, 319));
    EXPECT_EQ(cells[1].fResizingMode, FOLLOW_LEFT_TOP | FOLLOW_RIGHT);
    // Dividers are 5 pixels thick, here columns 209 to 213 and rows 169 to 173, and cross where
    // both ranges meet.
    EXPECT_EQ(layout.DividersAt({209, 173}), kBothDividers);
    EXPECT_EQ(layout.DividersAt({208, 169}), kHorizontalDivider);
    EXPECT_EQ(layout.DividersAt({214, 174}), kNoDivider);

    layout.Move(kVerticalDivider, {0, 0});
    EXPECT_EQ(First(layout.Cells()).fFrame, QK_Rect(10, 20, 71, 168));
    // At row 169 the divider would leave the lower views 26 rows, so it moves up until they have
    // 62, as many as the columns kept at the left above.
    layout.Resize({10, 20, 409, 199});
    EXPECT_EQ(layout.Cells()[3].fFrame, QK_Rect(77, 138, 409, 199));
}

}  // namespace
