
/*
 * Drives menus, menu bars and popup buttons with synthetic clicks, drags and keys, and checks
 * which message codes come out. SampleMenu() builds the menu that is opened, except in the test of
 * long menus, and ShowPopup() puts it behind a popup button in a window. An item chosen with the
 * mouse flashes before its code is sent, so the tests advance fClock before they expect a code
 * from TakeCodes(). The last test uses real input and has to wait for windows to appear.
 */
#include <algorithm>

#include "gui/widgets/qk_menu.h"
#include "gui/widgets/qk_menu_bar.h"
#include "gui/widgets/qk_popup_menu.h"
#include "gui/widgets/qk_static_text.h"
#include "gui/window/qk_wnd.h"

#include "tests/gui/support/private_display.h"
#include "tests/gui/support/real_input.h"
#include "tests/gui/support/widget_test.h"

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// Enough time on fClock for the flash to end and the chosen item's code to arrive.
constexpr double kFlashSeconds = 0.31;
// A position, not a message: Open is 0, the divider 1, Disabled 2 and the submenu 3.
constexpr int kSubmenuIndex = 3;

/// Open (1), a divider, Disabled (2), and a submenu with Save (3).
QK_Menu* SampleMenu() {
    auto* menu = new QK_Menu("File");
    menu->AddItem("Open", 'O', 1);
    menu->AddDivider();
    menu->AddItem("Disabled", 'D', 2);
    menu->SetEnabled(2, false);
    auto* submenu = new QK_Menu("");
    submenu->AddItem("Save", 'S', 3, MODIFIER_SHIFT);
    menu->AddSubMenu("More", submenu);
    return menu;
}

// The menu must be open, since a closed one has no window to aim at.
Spot ItemSpot(QK_Menu* menu, int index) {
    return {menu->Window(), menu->ItemRect(index).LeftTop() + QK_Point(20, 5)};
}

/// The same place on the screen, as another window has it during a drag.
Spot SeenFrom(QK_Wnd* window, Spot spot) {
    spot.window->WndToScreen(spot.where);
    window->ScreenToWnd(spot.where);
    return {window, spot.where};
}

QK_Rect ScreenFrame(QK_Menu* menu) {
    QK_Point origin;
    menu->Window()->WndToScreen(origin);
    return RectAt(origin, menu->Shape());
}

class MenuTest : public WidgetTest {
protected:
    void ShowPopup() {
        fPopup = new QK_PopupMenu(100, true);
        fMenu = SampleMenu();
        fSubmenu = fMenu->ItemSubMenu(kSubmenuIndex);
        fPopup->SetMenu(fMenu);
        fWindow = ShowColumn({fPopup});
    }

    QK_PopupMenu* fPopup = nullptr;
    QK_Menu* fMenu = nullptr;
    QK_Menu* fSubmenu = nullptr;
    QK_Wnd* fWindow = nullptr;
};

TEST_F(MenuTest, ItemsAreFoundByMessageAndShortcutInSubmenusToo) {
    QK_MenuBar bar;
    bar.SetHandler(&App());
    QK_Menu* menu = SampleMenu();
    bar.AddMenu(menu);
    bar.SetChecked(3, true);
    EXPECT_TRUE(bar.IsChecked(3));
    // The check mark went to Save in the submenu. Unlike the bar's calls, these look at the menu's
    // own items, where message 3 does not occur.
    EXPECT_EQ(menu->FirstCheckedMsg(), -1);
    EXPECT_STREQ(menu->ItemLabel(3), "");
    EXPECT_STREQ(menu->ItemLabelByID(99), "");

    // None of these may fire: Save also wants Shift, Disabled is disabled, and an empty key must
    // not match entries without a shortcut.
    bar.OnKeyDown('s', MODIFIER_COMMAND, 's');
    bar.OnKeyDown('d', MODIFIER_COMMAND, 'd');
    bar.OnKeyDown(KEY_NONE, MODIFIER_COMMAND, KEY_NONE);
    EXPECT_THAT(TakeCodes(), IsEmpty());
    bar.OnKeyDown('s', MODIFIER_COMMAND | MODIFIER_SHIFT, 's');
    EXPECT_THAT(TakeCodes(), ElementsAre(3));

    menu->RemoveAllItems();
    for (const char* label : {"b", "a", "Z"})
        menu->AddItemAlphabetically(label, 0, 0);
    // The argument is a position. Added as b, a, Z, the labels stand as Z, a, b, because capitals
    // sort before small letters.
    EXPECT_STREQ(menu->ItemLabelByID(0), "Z");
    EXPECT_STREQ(menu->ItemLabelByID(2), "b");
}

TEST_F(MenuTest, TheDesktopsBarFiresOurShortcuts) {
    QK_Wnd* window = ShowColumn({});
    QK_MenuBar bar;
    bar.AddMenu(SampleMenu());
    window->Layer(0)->AddMenuBar(&bar);
    window->Layer(0)->DeferredMacAddMenuBar();
    PressKey(window, 'd', MODIFIER_COMMAND);
    PressKey(window, 'S', MODIFIER_COMMAND | MODIFIER_SHIFT);
    EXPECT_THAT(TakeCodes(), ElementsAre(3));

    // The shortcut is given no modifiers, yet Command with F2 fires it. The bar is handed over
    // again after the change, before the keys are pressed.
    bar.Menu(0)->SetShortut(0, static_cast<char>(KEY_F2), 0);
    window->Layer(0)->DeferredMacAddMenuBar();
    PressKey(window, KEY_F3, MODIFIER_COMMAND);
    PressKey(window, KEY_F2, MODIFIER_COMMAND);
    EXPECT_THAT(TakeCodes(), ElementsAre(1));
}

TEST_F(MenuTest, AClickOpensAndASecondChoosesAfterTheFlash) {
    ShowPopup();
    Click(fPopup);
    ASSERT_TRUE(fMenu->Window());
    for (const int unchoosable : {1, 2})
        Click(ItemSpot(fMenu, unchoosable));
    // Longer than the flash, so a click wrongly taken as a choice would have closed the menu by
    // now.
    fClock.Advance(1);
    ASSERT_TRUE(fMenu->Window());

    Click(ItemSpot(fMenu, 0));
    // Moving to another item during the flash must not alter the choice already made.
    MoveMouse(ItemSpot(fMenu, kSubmenuIndex));
    EXPECT_THAT(TakeCodes(), IsEmpty());
    fClock.Advance(kFlashSeconds);
    EXPECT_THAT(TakeCodes(), ElementsAre(1));
    EXPECT_STREQ(fMenu->FirstCheckedLabel(), "Open");
    EXPECT_EQ(QK_Wnd::AllWindows().size(), 1u);
    EXPECT_TRUE(fWindow->HasFocus());
}

TEST_F(MenuTest, ADragFromTheButtonReachesIntoASubmenu) {
    ShowPopup();
    PressMouse(fPopup);
    // During the drag the mouse events go to the button's window, so places in the menus are
    // translated into its coordinates.
    MoveMouse(SeenFrom(fWindow, ItemSpot(fMenu, kSubmenuIndex)));
    ASSERT_TRUE(fSubmenu->Window());
    MoveMouse(SeenFrom(fWindow, ItemSpot(fMenu, 0)));
    EXPECT_FALSE(fSubmenu->Window());
    MoveMouse(SeenFrom(fWindow, ItemSpot(fMenu, kSubmenuIndex)));
    // Computed only here because the submenu closed on the way to Open and has a window again
    // since the move back.
    const Spot save = SeenFrom(fWindow, ItemSpot(fSubmenu, 0));
    MoveMouse(save);
    fClock.Advance(0.6);
    ReleaseMouse(save);
    fClock.Advance(kFlashSeconds);
    EXPECT_THAT(TakeCodes(), ElementsAre(3));
    EXPECT_EQ(QK_Wnd::AllWindows().size(), 1u);
}

TEST_F(MenuTest, EveryWayOutClosesTheWholeChainAndSendsNothing) {
    ShowPopup();
    QK_Wnd* other = ShowInWindow(new QK_StaticText("Another window"));
    // Closing fWindow has to stay last, because each pass begins with a click on fPopup inside it.
    const std::function<void()> waysOut[] = {
        [&] {
            Click({fWindow, {280, 180}});
        },
        [&] { Click(fPopup); },
        [&] { PressKey(fSubmenu->Window(), KEY_ESCAPE); },
        [&] { other->SetFocus(); },
        [&] { fWindow->CloseWindow(); },
    };
    for (const auto& leave : waysOut) {
        Click(fPopup);
        ASSERT_TRUE(fMenu->Window());
        MoveMouse(ItemSpot(fMenu, kSubmenuIndex));
        leave();
        Settle();
        // The other window stays open, so popups are counted rather than all windows. The pointer
        // difference prints the index of the way out that failed.
        EXPECT_EQ(std::ranges::count(QK_Wnd::AllWindows(), WND_POPUP, &QK_Wnd::Kind), 0) << &leave - waysOut;
        fClock.Advance(1);
    }
    EXPECT_THAT(TakeCodes(), IsEmpty());
}

TEST_F(MenuTest, ThePointerSlidesFromTitleToTitle) {
    auto* bar = new QK_MenuBar;
    bar->AddMenu(SampleMenu());
    bar->AddMenu(SampleMenu());
    bar->SetShapeForced(200, bar->Height());
    ShowColumn({bar});
    Click({bar, {5, 5}});
    // Moving without another click switches menus. Both hold the same codes, so the Window()
    // checks tell them apart.
    MoveMouse({bar, bar->MenuRect(1).LeftTop() + QK_Point(5, 5)});
    EXPECT_FALSE(bar->Menu(0)->Window());
    ASSERT_TRUE(bar->Menu(1)->Window());
    Click(ItemSpot(bar->Menu(1), 0));
    fClock.Advance(kFlashSeconds);
    EXPECT_THAT(TakeCodes(), ElementsAre(1));
}

TEST_F(MenuTest, ALongMenuBreaksIntoColumnsOnTheScreen) {
    QK_Menu menu("");
    for (int message = 1; message <= 200; ++message)
        menu.AddItem("Item", 0, message);
    menu.Go(ShowColumn({}), {50, 50});
    EXPECT_LT(ScreenFrame(&menu).bottom, PrivateDisplay::kHeight);
    EXPECT_TRUE(menu.Bounds().Contains(menu.ItemRect(199).RightBottom()));
    // The last item lies wholly to the right of the first, which a single column could not give.
    EXPECT_GT(menu.ItemRect(199).left, menu.ItemRect(0).right);
}

TEST_F(MenuTest, WithRealInputASubmenuFlipsAtTheEdgeOfTheScreen) {
    ShowPopup();
    // Only 150 pixels remain to the right edge, so the submenu has to open to the left of its
    // menu.
    fWindow->SetLocation(PrivateDisplay::kWidth - 150, 100);
    AwaitWindow(fWindow);
    RealClick(fPopup);
    ASSERT_TRUE(WaitFor([&] { return fMenu->Window(); }));
    AwaitWindow(fMenu->Window());
    RealMove(ItemSpot(fMenu, kSubmenuIndex));
    ASSERT_TRUE(WaitFor([&] { return fSubmenu->Window(); }));
    AwaitWindow(fSubmenu->Window());
    EXPECT_LT(ScreenFrame(fMenu).right, PrivateDisplay::kWidth);
    EXPECT_NEAR(ScreenFrame(fSubmenu).right, ScreenFrame(fMenu).left, 2);

    RealClick(ItemSpot(fSubmenu, 0));
    // The real click arrives at an unknown moment, so each poll advances the clock by one flash
    // until the menu has closed.
    EXPECT_TRUE(WaitFor([&] {
        fClock.Advance(kFlashSeconds);
        return !fMenu->Window();
    }));
    EXPECT_THAT(TakeCodes(), ElementsAre(3));
}

}  // namespace
