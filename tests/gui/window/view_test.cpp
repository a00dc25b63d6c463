/*
 * Checks how views are laid out, resized, painted and given input. The layout tests work on bare
 * views without a window. The ViewTree tests show a small tree of probe views in a window, send it
 * synthetic mouse and key input, and compare the events that the probes noted, in the coordinates
 * of the view that got them. Taking a probe's events also empties its list, so a later check sees
 * only what came since. A fake clock decides when timers fire and whether two clicks are close
 * enough in time.
 */
#include "gui/window/qk_layout_view.h"
#include "gui/window/qk_pad_view.h"
#include "gui/window/toolkit_hooks.h"
#include "tests/gui/support/fake_clock.h"
#include "tests/gui/support/gui_test.h"
#include "tests/gui/support/probe_view.h"
#include "tests/gui/support/synthetic_input.h"

using testing::ElementsAre;
using testing::IsEmpty;

TEST(Layout, StacksAndAlignsInBothDirections) {
    const struct {
        unsigned alignment;
        int indent;
        QK_Rect second;
        QK_Point size;
    } cases[] = {
        {ALIGN_LEFT, 0, RectAt({8, 32}, {50, 30}), {116, 70}},
        {ALIGN_CENTER, 0, RectAt({33, 32}, {50, 30}), {116, 70}},
        {ALIGN_RIGHT, 0, RectAt({58, 32}, {50, 30}), {116, 70}},
        {ALIGN_FILL, 0, RectAt({8, 32}, {100, 30}), {116, 70}},
        {ALIGN_FILL, 16, RectAt({24, 32}, {84, 30}), {116, 70}},
        {ALIGN_LEFT, 60, RectAt({68, 32}, {50, 30}), {126, 70}},
    };
    for (const auto& each : cases) {
        for (const unsigned direction : {LAYOUT_COLUMN, LAYOUT_ROW}) {
            // A row must give the same results with x and y exchanged, so one table serves both
            // directions.
            const auto turned = [=](QK_Point p) { return direction == LAYOUT_COLUMN ? p : QK_Point(p.y, p.x); };
            const auto pad = [=](QK_Point size) { return new QK_PadView(turned(size).x, turned(size).y); };
            QK_LayoutView layout(direction, 4, {8, 8});
            layout.AddChild(pad({100, 20}));
            layout.AddChildWithOptions(pad({50, 30}), each.alignment, each.indent);
            layout.DoLayout();
            EXPECT_EQ(layout.GetChild(1)->Frame(), RectAt(turned(each.second.LeftTop()), turned(each.second.Size())));
            EXPECT_EQ(layout.Shape(), turned(each.size));
        }
    }
}

TEST(Layout, NestsAndKeepsThePlaceOfAHiddenChild) {
    QK_LayoutView column(LAYOUT_COLUMN, 4);
    // The row given -1 ends up with the column's gap of 4, as the sums below show. Until Pop, what
    // is added to the column lands in this row.
    QK_LayoutView* row = column.PushH2(ALIGN_LEFT, -1);
    auto* middle = new QK_PadView(20, 10);
    column.AddPadding(12);
    column.AddChild(middle);
    column.AddChild(new QK_PadView(30, 10));
    column.Pop();
    column.Pop();  // One too many.
    // The surplus Pop must leave the column itself as the target, so this padding goes below the
    // row: 10 + 4 + 12 = 26 high.
    column.AddPadding(12);
    column.DoLayout();
    EXPECT_EQ(column.Shape(), QK_Point(12 + 4 + 20 + 4 + 30, 10 + 4 + 12));

    // A hidden child gives up its width and one gap. It must come back as child 1, between the
    // padding and the last view, at 12 + 4 = 16.
    row->SetPlaceholder(middle, true);
    EXPECT_EQ(column.Width(), 12 + 4 + 30);
    row->SetPlaceholder(middle, false);
    EXPECT_EQ(row->GetChild(1), middle);
    EXPECT_EQ(middle->Location(), QK_Point(16, 0));
    row->SetPlaceholder(middle, true);  // The layout still deletes it.
}

TEST(View, FollowsTheEdgesOfItsParent) {
    const std::pair<unsigned, QK_Rect> cases[] = {
        {FOLLOW_LEFT_TOP, {10, 10, 19, 19}},
        {FOLLOW_ALL, {10, 10, 69, 39}},
        {FOLLOW_RIGHT | FOLLOW_BOTTOM, {60, 30, 69, 39}},
    };
    for (const auto& [mode, expected] : cases) {
        QK_View parent({0, 0, 99, 99}, FOLLOW_ALL);
        parent.AddChild(new QK_View({10, 10, 19, 19}, mode));
        // The parent grows by 50 and 20. Following all edges, the child keeps its left and top
        // while its right goes from 19 to 69 and its bottom to 39; following only right and
        // bottom, it moves and keeps its size.
        parent.SetShape(150, 120);
        EXPECT_EQ(parent.GetChild(0)->Frame(), expected);
    }
}

/// A root with a group, which holds two fields, and a plain view.
class ViewTree : public GuiTest {
protected:
    // Lets the Tab key move the focus, which the tab test relies on.
    struct TabLayer : QK_Layer {
        bool TabAdvance() override { return true; }
    };

    void SetUp() override {
        GuiTest::SetUp();
        group->AddChild(first);
        group->AddChild(second);
        root->AddChild(group);
        root->AddChild(plain);
        layer->AddChild(root);
        layer->SetShape(300, 200);
        window = new QK_Wnd("Views", RectAt({50, 50}, {300, 200}), true);
        window->AddLayer(layer);
        window->Show();
    }

    FakeClock clock;
    QK_Wnd* window = nullptr;
    QK_Layer* layer = new TabLayer;
    ProbeView* root = new ProbeView({0, 0, 299, 199});
    ProbeView* group = new ProbeView({20, 20, 139, 99});
    // In the window the first field starts at (20 + 10, 20 + 10) = (30, 30). The expected
    // coordinates below are reckoned from there. The last argument lets a probe take the focus.
    ProbeView* first = new ProbeView({10, 10, 49, 29}, {}, true);
    ProbeView* second = new ProbeView({10, 40, 49, 59}, {}, true);
    ProbeView* plain = new ProbeView({200, 20, 259, 79});
};

TEST_F(ViewTree, APressCapturesUntilTheLastButtonIsReleased) {
    PressMouse({first, {3, 4}});
    // The middle of the plain view is (230, 50) in the window, which the capturing field sees as
    // (200, 20). Letting go of one button does not end the capture while the other is down.
    PressMouse(plain, BUTTON_RIGHT);
    ReleaseMouse(plain);
    MoveMouse({window, {0, 0}});
    ReleaseMouse({window, {0, 0}}, BUTTON_RIGHT);
    EXPECT_THAT(first->TakeEvents(),
                ElementsAre("focus 1", "down 3,4 1", "down 200,20 2", "up 200,20 1", "move -30,-30", "up -30,-30 2"));
    EXPECT_THAT(plain->TakeEvents(), IsEmpty());

    // The view that the pointer leaves gets a last move.
    MoveMouse({plain, {1, 1}});
    EXPECT_THAT(first->TakeEvents(), ElementsAre("move 171,-9"));
    EXPECT_THAT(plain->TakeEvents(), ElementsAre("move 1,1"));
}

TEST_F(ViewTree, ControlClickIsARightClickAndTheWheelReachesAncestors) {
    PressMouse({plain, {1, 1}}, BUTTON_LEFT, MODIFIER_CONTROL);
    // The release comes without the modifier and must still be that of button 2, to match its
    // press.
    ReleaseMouse({plain, {1, 1}});
    EXPECT_THAT(plain->TakeEvents(), ElementsAre("down 1,1 2", "up 1,1 2"));

    TurnWheel(first, 2);
    // A turn this small must be swallowed, so each view has one wheel event.
    TurnWheel(first, 0.0000005f);
    for (ProbeView* view : {first, group, root})
        EXPECT_THAT(view->TakeEvents(), ElementsAre("wheel 2"));
}

TEST_F(ViewTree, DoubleClicksNeedTimeAndPlace) {
    const struct {
        double pause;
        int distance;
        bool blocked;
        int expected;
    } cases[] = {{0.49, 2, false, 1}, {0.51, 0, false, 0}, {0.1, 3, false, 0}, {0.1, 0, true, 0}};
    for (const auto& each : cases) {
        plain->fDoubleClicks = 0;
        Click({plain, {5, 5}});
        clock.Advance(each.pause);
        if (each.blocked)
            window->BlockDoubleClick();
        PressMouse({plain, {5 + each.distance, 5}});
        ReleaseMouse(plain);
        EXPECT_EQ(plain->fDoubleClicks, each.expected) << each.pause << " s, " << each.distance;
    }
}

TEST_F(ViewTree, TabWrapsAndSkipsWhatIsDisabled) {
    const auto tab = [this](unsigned modifiers) {
        PressKey(window, KEY_TAB, modifiers);
        return layer->FocusView();
    };
    EXPECT_EQ(tab(0), first);
    EXPECT_EQ(tab(0), second);
    EXPECT_EQ(tab(0), first);
    EXPECT_EQ(tab(MODIFIER_SHIFT), second);
    // The plain view does not take the focus, so a click on it leaves the focus alone.
    Click(plain);
    EXPECT_EQ(layer->FocusView(), second);

    second->Enable(false);
    EXPECT_EQ(gGlobalFocusView, nullptr);
    EXPECT_EQ(tab(MODIFIER_SHIFT), first);
    PressKey(window, 'x');
    EXPECT_TRUE(first->Saw("key 120 0"));
}

TEST_F(ViewTree, RemovingAChildTakesTheFocusFromItsDescendants) {
    first->Focus(true);
    root->RemoveChild(group);
    EXPECT_THAT(first->TakeEvents(), ElementsAre("focus 1", "focus 0"));
    // Once removed, the group belongs to the caller. The key press below must cope with a window
    // that has no focused view.
    delete group;
    EXPECT_EQ(layer->FocusView(), nullptr);
    PressKey(window, 'x');
}

TEST_F(ViewTree, AViewMayGoInItsOwnPressWithItsTimer) {
    window->SetTimer(1, first, 7);
    // The field dies with its group while it holds the mouse and a timer is set for it. The rest
    // of the drag and the passing of a second must not reach it.
    first->fOnPress = [this] { delete group; };
    Drag(first, plain);
    clock.Advance(2);
    EXPECT_EQ(root->CountChildren(), 1);
    EXPECT_EQ(clock.CountTimers(), 0);
    Click({plain, {1, 1}});
    EXPECT_TRUE(plain->Saw("down 1,1 1"));
}

TEST_F(ViewTree, ADragEndsThoughItsReleaseWasLost) {
    PressMouse({plain, {1, 1}});
    auto* other = ShowInWindow(new ProbeView({0, 0, 49, 49}));
    ReleaseMouse({other, {0, 0}});
    // A move with no button down shows that the release went elsewhere, so the plain view gets its
    // missing one where it was pressed.
    MoveMouse({first, {2, 2}});
    EXPECT_TRUE(plain->Saw("up 1,1 1"));
    EXPECT_THAT(first->TakeEvents(), ElementsAre("move 2,2"));
}

TEST_F(ViewTree, AViewPaintsOnlyWhatItsAncestorsShow) {
    constexpr rgb_color kBlue{0, 0, 255, 255};
    first->SetLocation(-15, 70);
    first->SetColor(kBlue);
    // Starts inside out, so that the first opaque pixel sets all four edges. Rows are read
    // downward, so the bottom is simply the latest y.
    QK_Rect blue{1000, 1000, -1, -1};
    const QK_image* image = layer->LayerImage();
    for (int y = 0; y < image->height; ++y) {
        for (int x = 0; x < image->width; ++x) {
            if (image->PixelPtr(x, y)[3] == 255)
                blue = {std::min(blue.left, x), std::min(blue.top, y), std::max(blue.right, x), y};
        }
    }
    // The field covers 5 to 44 across and 90 to 109 down in the root. Its group ends at 20 on the
    // left and 99 at the bottom, and cuts it there.
    EXPECT_EQ(blue, QK_Rect(20, 90, 44, 99));

    first->SetLocation(500, 0);
    EXPECT_EQ(first->ViewGraphics(), nullptr);
}

TEST_F(ViewTree, HoveringOffersTheTooltip) {
    // Static because a local class cannot use the automatic variables around it. It is cleared
    // before use since it outlives a run of the test.
    static std::vector<std::pair<QK_Point, std::string>> offered;
    struct Tip : QK_ViewToolTip {
        void Go(QK_Wnd*, QK_Point where, const char* text, bool, int) override { offered.emplace_back(where, text); }
    };
    const auto previous = std::exchange(gToolkitHooks.makeToolTip, [] { return std::make_unique<Tip>(); });
    auto* hint = new QK_View({5, 5, 24, 24}, FOLLOW_LEFT_TOP);
    hint->SetToolTip("Hint");
    plain->AddChild(hint);
    offered.clear();
    Drag({hint, {1, 1}}, {hint, {2, 2}});
    // The hint begins at (205, 25) in the window. The tip is offered once, for the first point of
    // the drag, and not again at the second.
    EXPECT_THAT(offered, ElementsAre(std::pair(QK_Point(206, 26), "Hint")));
    gToolkitHooks.makeToolTip = previous;
}
