/*
 * Drives text lists, entry lists and scrolling views with clicks, keys and the wheel, and checks
 * selection, scrolling and the messages sent. The fixture's helpers build a list, show it in a
 * window and keep that window in fWindow for the tests that press keys. Items are named by their
 * current index, which shifts with each filter, insertion, move or removal, so the steps of a test
 * depend on their order. TakeCodes at the end often proves that changes made by code send no
 * message.
 */
#include "gui/widgets/qk_check_box.h"
#include "gui/widgets/qk_list_view.h"
#include "gui/widgets/qk_scroll_bar.h"
#include "gui/widgets/qk_text_list.h"
#include "gui/window/qk_pad_view.h"
#include "tests/gui/support/widget_test.h"

using testing::ElementsAre;
using testing::IsEmpty;

namespace {

// Different from kChecked, so the codes tell a selection from a click on an entry's check box.
constexpr int kSelected = 7;
constexpr int kChecked = 8;

// A point 5 to the right of and below the line's corner. The rectangle moves as the list scrolls,
// so the spot has to be worked out just before it is used.
Spot LineSpot(QK_TextList* list, int index) {
    return {list, list->ItemRect(index).LeftTop() + QK_Point(5, 5)};
}

class ListTest : public WidgetTest {
protected:
    // The height of 60 is too small for the longer sets of lines, which makes the list scroll.
    QK_TextList* ShowLines(std::initializer_list<const char*> lines) {
        auto* list = new QK_TextList(kSelected);
        for (const char* line : lines)
            list->AddItem(line);
        list->SetShape(150, 60);
        fWindow = ShowColumn({list});
        return list;
    }

    /// "-" is a heading.
    QK_ListView* ShowEntries(std::string_view kinds) {
        auto* list = new QK_ListView(kSelected, 200, 150);
        for (const char kind : kinds)
            list->AddEntry(NewEntry(list, kind != '-'), false);
        fWindow = ShowColumn({list});
        return list;
    }

    // Each entry holds a check box with its own code, so a test can click either the entry or the
    // control inside it.
    static QK_ListEntry* NewEntry(QK_ListView* list, bool selectable = true) {
        auto* entry = new QK_ListEntry(list);
        entry->fSelectable = selectable;
        entry->AddChild(new QK_CheckBox("Entry", kChecked));
        return entry;
    }

    QK_Wnd* fWindow = nullptr;
};

TEST_F(ListTest, ATextListKeepsItsSelectedLineThroughFiltersAndEdits) {
    QK_TextList* list = ShowLines({"Tab", "ABC", "a-b", "cab", "zoo"});
    EXPECT_EQ(list->SelItem(), 0);
    EXPECT_TRUE(list->SetSelItem("cab"));
    // Matches anywhere and ignores case: "Tab", "ABC" and "cab" stay, "a-b" and "zoo" go. Indexes
    // now count only the lines shown, and a hidden line cannot be selected.
    list->SetFilterString("aB");
    EXPECT_EQ(list->CountItems(), 3);
    EXPECT_STREQ(list->SelItemLabel(), "cab");
    EXPECT_FALSE(list->SetSelItem("zoo"));

    list->AddItemAlphabetically("Abacus");
    EXPECT_STREQ(list->GetItem(0), "Abacus");
    EXPECT_STREQ(list->SelItemLabel(), "cab");
    // The lines shown are Abacus, Tab, ABC, cab, so this takes out "Tab". Index 2 is then "cab",
    // the selected line, and the selection falls back to "ABC".
    list->RemoveItem(1);
    EXPECT_STREQ(list->SelItemLabel(), "cab");
    list->RemoveItem(2);
    EXPECT_STREQ(list->SelItemLabel(), "ABC");

    list->SetFilterString("nothing");
    EXPECT_EQ(list->SelItemLabel(), nullptr);
    list->SetFilterString("");
    // Removals under the filter reached the whole list: Abacus, ABC, a-b and zoo are left.
    EXPECT_EQ(list->CountItems(), 4);
    EXPECT_STREQ(list->GetItem(3), "zoo");
    EXPECT_EQ(list->GetItem(4), nullptr);
    EXPECT_THAT(TakeCodes(), IsEmpty());
}

TEST_F(ListTest, ATextListSelectsByClickArrowAndTyping) {
    QK_TextList* list = ShowLines({"one", "Page", "two", "three", "four", "five", "Print", "rest"});
    DoubleClick(LineSpot(list, 1));
    ASSERT_THAT(App().Codes(), ElementsAre(kSelected, kSelected));
    EXPECT_FALSE(App().fMessages[0].GetBool("doubleclick"));
    EXPECT_TRUE(App().fMessages[1].GetBool("doubleclick"));

    for (int index = 2; index < 8; ++index) {
        PressKey(fWindow, KEY_DOWN);
        EXPECT_EQ(list->SelItem(), index);
        // Each step down has to scroll the new line fully into view.
        EXPECT_LT(list->ItemRect(index).bottom, list->Height());
    }
    fClock.Advance(2);
    TypeText(fWindow, "pr");
    EXPECT_STREQ(list->SelItemLabel(), "Print");
    // The pause ends the search for "pr", so the next letter starts a new one and finds "rest".
    fClock.Advance(2);
    TypeText(fWindow, "r");
    EXPECT_STREQ(list->SelItemLabel(), "rest");

    // Once the lines fit, they come back to the top and stay there.
    while (list->CountItems() > 2)
        list->RemoveItem(0);
    // Enabling the whole list must not turn its first child back on while there is nothing to
    // scroll.
    list->Enable(true);
    TurnWheel(list, -1);
    EXPECT_EQ(list->ItemRect(0).top, 4);
    EXPECT_FALSE(list->GetChild(0)->IsEnabled());
}

TEST_F(ListTest, AScrollingViewMovesItsChildWithinItsEdges) {
    auto* view = new QK_ScrollingView(150, 100, FOLLOW_LEFT_TOP, SCROLL_BOTH);
    auto* child = new QK_PadView(400, 900);
    view->AddScrollingChild(child);
    view->EnableFocus(true);
    QK_Wnd* window = ShowColumn({view});
    TurnWheel(view, -1);
    view->Focus(true);
    PressKey(window, KEY_RIGHT);
    // One turn of the wheel and one press of Right each move the view by 32, so the child goes to
    // negative coordinates.
    EXPECT_EQ(child->Location(), QK_Point(-32, -32));
    view->ScrollToBottom();
    EXPECT_EQ(child->Frame().bottom, view->ScrollingBounds().bottom);

    // The child, 400 wide, now fits across and returns to the left edge. At 900 tall it still does
    // not fit, so it stays at its bottom.
    view->SetShape(500, 300);
    EXPECT_EQ(child->Frame().LeftBottom(), view->ScrollingBounds().LeftBottom());
    EXPECT_FALSE(view->GetHScroll()->IsEnabled());
    EXPECT_THAT(TakeCodes(), IsEmpty());
}

TEST_F(ListTest, ALoneHorizontalBarTakesClicksAndThePlainWheel) {
    auto* view = new QK_ScrollingView(150, 100, FOLLOW_LEFT_TOP, SCROLL_HORIZONTAL);
    view->AddScrollingChild(new QK_PadView(900, 50));
    ShowColumn({view});
    TurnWheel(view, -1);
    EXPECT_EQ(view->ScrollPosition(), QK_Point(32, 0));
    // Near the left end of the bar, so the click scrolls back from 32 to 0.
    Click({view->GetHScroll(), {8, 8}});
    EXPECT_EQ(view->ScrollPosition(), QK_Point(0, 0));
}

TEST_F(ListTest, ARequiredSelectionFollowsInsertionsMovesAndRemovals) {
    QK_ListView* list = ShowEntries("-xx-x");
    QK_ListEntry* first = list->Entry(1);
    EXPECT_TRUE(first->IsSelected());
    // The selection follows the entry, not the index: the first entry goes from 1 to 2 here and to
    // 3 with the move.
    list->InsertEntry(NewEntry(list), 0);
    EXPECT_THAT(list->SelectedItems(), ElementsAre(2));
    list->MoveEntry(2, 3);
    EXPECT_EQ(list->Entry(list->FirstSelectedItem()), first);
    EXPECT_EQ(list->EntryForPoint(Spot(first).where), first);

    // Removes the selected entry. Index 3 is now a heading, so the selection goes on to 4; once
    // that is removed too, nothing selectable follows and it turns back to 2.
    list->RemoveEntry(3);
    EXPECT_THAT(list->SelectedItems(), ElementsAre(4));
    list->RemoveEntry(4);
    EXPECT_THAT(list->SelectedItems(), ElementsAre(2));
    list->SelectEntry(2, false, true);
    // Entry 1 is a heading, so it is not selected, and the click below the entries cannot clear a
    // selection that is required.
    list->SelectOnlyEntry(1);
    Click({list, {100, 140}});
    EXPECT_THAT(list->SelectedItems(), ElementsAre(2));
    list->SetAllowsEmptySelection(true);
    Click({list, {100, 140}});
    EXPECT_THAT(list->SelectedItems(), IsEmpty());
    EXPECT_THAT(TakeCodes(), IsEmpty());
}

TEST_F(ListTest, ModifiersExtendAndToggleTheSelection) {
    QK_ListView* list = ShowEntries("xx-xxx");
    list->fAllowsMultipleSelection = true;
    Click(list->Entry(1));
    // The range from 1 to 4 leaves out the heading at 2. The next Shift click adds 0 and keeps the
    // rest.
    Click(list->Entry(4), BUTTON_LEFT, MODIFIER_SHIFT);
    EXPECT_THAT(list->SelectedItems(), ElementsAre(1, 3, 4));
    Click(list->Entry(0), BUTTON_LEFT, MODIFIER_SHIFT);
    EXPECT_THAT(list->SelectedItems(), ElementsAre(0, 1, 3, 4));
    PressMouse(list->Entry(3), BUTTON_LEFT, MODIFIER_COMMAND);
    // Moving within the entry while the button is down must not toggle it a second time.
    MoveMouse({list->Entry(3), {100, 3}}, MODIFIER_COMMAND);
    ReleaseMouse(list->Entry(3), BUTTON_LEFT, MODIFIER_COMMAND);
    EXPECT_THAT(list->SelectedItems(), ElementsAre(0, 1, 4));

    Click(list->Entry(0));
    // Down goes to 1, 3 and 4, passing the heading, and Up returns to 3, which takes 4 out of the
    // selection again.
    for (const int key : {KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_UP})
        PressKey(fWindow, key, MODIFIER_SHIFT);
    EXPECT_THAT(list->SelectedItems(), ElementsAre(0, 1, 3));
}

TEST_F(ListTest, AScrolledListGivesClicksToTheRightEntryAndRepaintsItExactly) {
    QK_ListView* list = ShowEntries(std::string(30, 'x'));
    const std::vector<uint32_t> atFirst = PixelsOf(list);
    list->Focus(true);
    for (int step = 0; step < 20; ++step)
        PressKey(fWindow, KEY_DOWN);
    // The list scrolls just far enough for entry 20 to touch the lower edge.
    EXPECT_EQ(list->Entry(20)->Frame().bottom - list->ScrollPosition().y, list->ScrollingBounds().bottom);
    TakeCodes();

    // The lowest row of entry 18, where an offset wrong by one would hit entry 19.
    Click({list->Entry(18), {100, list->Entry(18)->Height() - 1}});
    EXPECT_THAT(list->SelectedItems(), ElementsAre(18));
    // A click on the check box selects its entry as well, so it sends both codes, the selection
    // first.
    Click(list->Entry(19)->GetChild(0));
    EXPECT_THAT(TakeCodes(), ElementsAre(kSelected, kSelected, kChecked));

    list->ScrollItemIntoView(0);
    list->SelectOnlyEntry(0);
    list->Redraw();
    // Back at the top with entry 0 selected, every pixel has to equal the first picture, so
    // scrolling leaves no traces.
    EXPECT_TRUE(PixelsOf(list) == atFirst);
}

}  // namespace
