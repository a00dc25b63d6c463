/*
 * Builds the gallery's boxes of lists and tabs. Three makers each return a new view of one common
 * size, filled from a shared table of names, and AddLists puts them into its box. AddTabs takes
 * its tab bar titles from the same table, then adds a separate tab view whose pages hold real
 * controls.
 */
#include "gallery.h"
#include "gui/widgets/qk_check_box.h"
#include "gui/widgets/qk_list_view.h"
#include "gui/widgets/qk_placard.h"
#include "gui/widgets/qk_short_button.h"
#include "gui/widgets/qk_static_text.h"
#include "gui/widgets/qk_tab_bar.h"
#include "gui/widgets/qk_tab_view.h"
#include "gui/widgets/qk_text_control.h"
#include "gui/widgets/qk_text_list.h"

namespace {

constexpr QK_Point kListSize(220, 130);
// AddTabs reads the first six by index, so the table must keep at least that many.
constexpr const char* kNames[] = {"Balloon", "Camera", "Caption", "Floater", "Gutter", "Page",
                                  "Panel",   "Sketch", "Sound",   "Splash",  "Spread", "Title"};

QK_View* MakeTextList() {
    auto* list = new QK_TextList(Command("Text list"));
    list->SetShape(kListSize.x, kListSize.y);
    list->AddItem("A line that is much too long for the list to show all of it");
    for (const char* name : kNames)
        list->AddItem(name);
    list->SetSelItem(2);
    return list;
}

QK_View* MakeListView() {
    auto* list = new QK_ListView(Command("List view"), kListSize.x, kListSize.y);
    list->fAllowsMultipleSelection = true;
    // Wraps a view in a list entry. The heading goes in as not selectable, the check boxes below
    // it as selectable.
    const auto addEntry = [list](QK_View* view, bool selectable) {
        auto* entry = new QK_ListEntry(list, LAYOUT_ROW, DEFAULT_PADDING, {4, 2});
        entry->fSelectable = selectable;
        entry->AddChild(view);
        list->AddEntry(entry, false);
    };
    addEntry(new QK_Placard("Layers"), false);
    for (const char* name : kNames)
        addEntry(new QK_CheckBox(name, Command(name)), true);
    return list;
}

// One row per name, a button and a label, inside a view that scrolls both ways.
QK_View* MakeScrollingView() {
    auto* content = new QK_LayoutView(LAYOUT_COLUMN, 4);
    for (const char* name : kNames) {
        content->PushH();
        content->AddChild(new QK_ShortButton(name, Command(name), 80));
        content->AddChild(new QK_StaticText("and a label that runs on to the right"));
        content->Pop();
    }
    auto* view = new QK_ScrollingView(kListSize.x, kListSize.y, FOLLOW_LEFT_TOP, SCROLL_BOTH);
    view->AddScrollingChild(content);
    return view;
}

/// A tab bar asks for room for all its tabs, and this one is to overflow.
class NarrowTabBar : public QK_TabBar {
public:
    using QK_TabBar::QK_TabBar;
    // Only the width is fixed; the height still comes from the base class.
    QK_Point PreferredSize() override { return {320, QK_TabBar::PreferredSize().y}; }
};

}  // namespace

void AddLists(QK_LayoutView& box) {
    // A braced list is evaluated left to right, so the makers run, and take their command codes,
    // in this order.
    for (QK_View* view : {MakeTextList(), MakeListView(), MakeScrollingView()})
        box.AddChild(view);
}

void AddTabs(QK_LayoutView& box) {
    // The two Command calls may run in either order, which does no harm, as each code leads to its
    // own name.
    auto* bar = Add(box, new NarrowTabBar(Command("Tab"), FOLLOW_LEFT_TOP, Command("Close tab")));
    bar->fMovable = true;
    // The tag is also the index of the tab's name, so tag 2 is "Caption".
    for (int tag = 0; tag < 6; ++tag)
        bar->AddTab(kNames[tag], tag);

    auto* tabs = Add(box, new QK_TabView, ALIGN_FILL);
    for (const char* label : {"General", "Shadows", "Typography"}) {
        auto* page = new QK_LayoutView(LAYOUT_COLUMN);
        page->AddChild(new QK_CheckBox(label, Command(label)));
        page->AddChild(new QK_TextControl(160, label));
        tabs->AddTab(label, page);
    }
}
