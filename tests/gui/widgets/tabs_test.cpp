/*
 * Checks a tab view that swaps pages and a tab bar whose tabs can be dragged, closed or picked
 * from an overflow menu. ShowBar() builds four movable tabs, and the tests compare the order of
 * their tags, which stay with a tab, while indices follow its position. Codes from TakeCodes()
 * show what the bar reported and in which order.
 */
#include "gui/widgets/qk_menu.h"
#include "gui/widgets/qk_tab_bar.h"
#include "gui/widgets/qk_tab_view.h"
#include "gui/widgets/qk_text_control.h"
#include "gui/window/qk_pad_view.h"
#include "tests/gui/support/widget_test.h"
#include "tests/support/found.h"

using testing::ElementsAre;
using testing::IsEmpty;

namespace {

constexpr int kActivated = 7;
constexpr int kClose = 8;
constexpr int kMoved = 9;

class TabTest : public WidgetTest {
protected:
    /// The tags are 1 to 4.
    void ShowBar() {
        fBar = new QK_TabBar(kActivated, FOLLOW_LEFT_TOP, kClose);
        fBar->fMovable = true;
        fBar->fMovedMessage = kMoved;
        for (int tag = 1; tag <= 4; ++tag)
            fBar->AddTab("Document", tag);
        fWindow = ShowColumn({fBar}, {700, 200});
    }

    // Two spots on the same tab differ by the offset alone, so a drag between them covers exactly
    // that many pixels.
    Spot OnTab(int index, int offset = 0) const { return {fBar, {fBar->TabRect(index).left + 30 + offset, 8}}; }

    std::vector<int> Tags() const {
        std::vector<int> tags;
        for (int index = 0; index < fBar->CountTabs(); ++index)
            tags.push_back(fBar->TagForTab(index));
        return tags;
    }

    QK_TabBar* fBar = nullptr;
    QK_Wnd* fWindow = nullptr;
};

TEST_F(TabTest, ATabViewShowsOnePageCentredAndOwnsThemAll) {
    auto* tabs = new QK_TabView;
    auto* field = new QK_TextControl(200, "1", 0, FIELD_INT);
    const WeakPtr<QK_View> narrow = new QK_PadView(100, 50);
    tabs->AddTab("First", field);
    tabs->AddTab("Second", narrow);
    QK_Wnd* window = ShowColumn({tabs});
    field->Focus(true);

    Click({tabs, {80, 8}});
    EXPECT_EQ(tabs->ActiveTab(), 1);
    EXPECT_FALSE(field->IsFocused() || field->Parent());
    // A page 100 wide at 58 has its middle at 108.
    EXPECT_EQ(narrow->Location().x, 58);
    // An unknown name leaves the active page alone, while a negative index falls back to the first
    // page.
    tabs->ActivateTabName("Third", 7);
    EXPECT_EQ(tabs->ActiveTab(), 1);
    tabs->ActivateTab(-5);
    EXPECT_EQ(tabs->GetChild(0), field);
    EXPECT_EQ(tabs->CountChildren(), 1);
    window->CloseWindow();
    Settle();
    // This page was detached when the first came back, so its end shows that hidden pages are
    // owned too.
    EXPECT_FALSE(narrow);
}

TEST_F(TabTest, DraggedTabsPassTheirNeighboursHalfWay) {
    ShowBar();
    const int pitch = fBar->TabRect(1).left - fBar->TabRect(0).left;
    Drag(OnTab(0), OnTab(0, -5));
    Drag(OnTab(0), OnTab(0, pitch / 2 - 2));
    EXPECT_THAT(Tags(), ElementsAre(1, 2, 3, 4));
    EXPECT_THAT(TakeCodes(), IsEmpty());
    Drag(OnTab(0), OnTab(0, pitch / 2 + 2));
    EXPECT_THAT(Tags(), ElementsAre(2, 1, 3, 4));
    EXPECT_THAT(TakeCodes(), ElementsAre(kMoved));
    // The tab with tag 2 was not active, so the drag activates it before moving it. A drop far
    // past the end makes it the last.
    Drag(OnTab(0), OnTab(3, 2 * pitch));
    EXPECT_THAT(Tags(), ElementsAre(1, 3, 4, 2));
    EXPECT_THAT(TakeCodes(), ElementsAre(kActivated, kMoved));
    EXPECT_EQ(fBar->ActiveTabTag(), 2);
}

TEST_F(TabTest, ACloseBoxAsksAndRemovalKeepsTheActiveTab) {
    ShowBar();
    const Spot box(fBar, fBar->CloseBoxRect(2).LeftTop() + QK_Point(5, 5));
    // Letting go outside the box activates the tab but does not ask to close it.
    Drag(box, OnTab(2));
    EXPECT_THAT(TakeCodes(), ElementsAre(kActivated));
    Click(box);
    // Codes() leaves the message in place to be read next. It carries the index 2, not the tag 3,
    // and the tab stays until it is removed below.
    ASSERT_THAT(App().Codes(), ElementsAre(kClose));
    EXPECT_EQ(App().fMessages[0].GetInt("tab"), 2);
    fBar->RemoveTab(0);
    EXPECT_EQ(fBar->ActiveTabTag(), 3);
    // With the active tab gone, its left neighbour takes over; the unknown tag 99 changes nothing.
    fBar->RemoveTabWithTag(3);
    fBar->RemoveTabWithTag(99);
    EXPECT_EQ(fBar->ActiveTabTag(), 2);
}

TEST_F(TabTest, AHiddenTabComesToTheFrontFromTheChevronsMenu) {
    ShowBar();
    // Cutting into the third tab hides tags 3 and 4, so item 1 of the chevron's menu is tag 4.
    fBar->SetShape(fBar->TabRect(2).right - 10, fBar->Height());
    ASSERT_EQ(fBar->CountVisibleTabs(), 2);
    Click({fBar, fBar->ChevronRect().LeftTop() + QK_Point(2, 2)});
    ASSERT_EQ(fWindow->FloatingLayers().size(), 1u);
    auto& menu = dynamic_cast<QK_Menu&>(*First(fWindow->FloatingLayers()));
    Click({menu.Window(), menu.ItemRect(1).LeftTop() + QK_Point(5, 5)});
    fClock.Advance(1);
    EXPECT_THAT(Tags(), ElementsAre(4, 1, 2, 3));
    EXPECT_THAT(TakeCodes(), ElementsAre(kMoved, kActivated));
}

}  // namespace
