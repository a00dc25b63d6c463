/*
 * Checks windows as a whole: their layers, keys, timers, posted messages, modal loops, locks,
 * remembered places and docking panels. The fixture shows one window holding a probe view, and
 * tests add popups, dialogs or panels to it. Weak pointers tell whether a window or view is gone,
 * which matters because closing during an event is put off until that event ends. Messages that no
 * handler of the test takes are read from the application's list of codes. Where the real screen
 * is involved, tests wait for a window to arrive before they measure it.
 */
#include <thread>

#include "gui/window/event_scope.h"
#include "gui/window/framework_messages.h"
#include "gui/window/qk_docking_view.h"
#include "gui/window/qk_screen.h"
#include "gui/window/qki_content_view.h"
#include "tests/base/support/function_handler.h"
#include "tests/gui/support/fake_clock.h"
#include "tests/gui/support/gui_test.h"
#include "tests/gui/support/probe_view.h"
#include "tests/gui/support/synthetic_input.h"
#include "tests/gui/support/window_on_screen.h"

using testing::ElementsAre;
using testing::IsEmpty;

namespace {

/// Leaves its window at a press beside it, as menus do.
struct PopupLayer : QK_Layer {
    // The popup takes its size from the 40 by 30 probe and then sits at (100, 50) in its window.
    PopupLayer() {
        AddChild(view);
        DoLayout();
        SetLocation(100, 50);
    }
    // The tests keep this layer on the stack, so a window must not delete it, even when it closes
    // with the layer still in place.
    bool HasOwner() override { return true; }
    void OnMouseDownOutside(QK_Point, unsigned, unsigned, QK_Message*) override { Window()->RemoveLayer(this); }

    ProbeView* view = new ProbeView({0, 0, 39, 29});
};

class Window : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        window = ShowInWindow(view);
    }

    ProbeView* view = new ProbeView({0, 0, 299, 199}, {}, true);
    WeakPtr<QK_Wnd> window;
};

}  // namespace

TEST_F(Window, APressBesideTheTopLayerReachesTheOneBelow) {
    // The popup is tried both as a layer inside the window and as one floating in a window of its
    // own. Only the plain layer keeps the window from agreeing to close.
    for (const bool floating : {false, true}) {
        PopupLayer popup;
        window->AddLayer(&popup, floating);
        EXPECT_EQ(window->CloseOK(), floating);
        Click({popup.view, {1, 2}});
        EXPECT_TRUE(popup.view->Saw("up 1,2 1"));
        // The point (1, 2) in the popup is (101, 52) in the view below, which must not get the
        // press as well.
        EXPECT_FALSE(view->Saw("down 101,52 1"));

        // One click does two things: the popup leaves, and the same press and release reach the
        // view beneath.
        Click({view, {5, 5}});
        EXPECT_EQ(popup.Window(), nullptr);
        EXPECT_TRUE(view->Saw("up 5,5 1"));
        EXPECT_THAT(QK_Wnd::AllWindows(), ElementsAre(window.Get()));
        EXPECT_TRUE(window->HasFocus());
        // Empties the list, so that the next round cannot pass on events of this one.
        view->TakeEvents();
    }
}

TEST_F(Window, AnOpenMenuTracksTheDragThatOpenedIt) {
    PopupLayer menu;
    // The menu opens in the middle of the press and is named as the window that tracks the mouse.
    // It has to be on the screen before the drag goes on.
    view->fOnPress = [&] {
        window->AddLayer(&menu, true);
        window->fMouseTrackingWnd = menu.Window();
        AwaitWindow(menu.Window());
    };
    Drag({window, {10, 10}}, {window, {110, 60}});
    // The window's (110, 60) is (10, 10) in a menu placed at (100, 50). The menu gets the move,
    // but the release still goes to the view that took the press.
    EXPECT_THAT(menu.view->TakeEvents(), ElementsAre("move 10,10"));
    EXPECT_TRUE(view->Saw("up 110,60 1"));

    window->CloseWindow();  // With the menu still open.
    EXPECT_THAT(QK_Wnd::AllWindows(), IsEmpty());
    EXPECT_FALSE(menu.IsFreeFloating());
}

TEST_F(Window, ClosingWaitsForTheEndOfItsOwnEvent) {
    const WeakPtr<QK_View> doomed = new QK_View;
    view->fOnPress = [&] {
        window->CloseWindow();
        DeleteAfterEvent(doomed);
        // Even running the queue inside the event must not carry out either deletion, since the
        // code that called this press still uses the window.
        Settle();
        EXPECT_TRUE(window && doomed);
    };
    Click(view);
    EXPECT_FALSE(window);
    Settle();
    EXPECT_FALSE(doomed);
}

// Keys that a panel has no use for go to the window that owns it. With a focused field, plain
// characters and Command-V stay with the field, while Command-S passes.
TEST_F(Window, PanelsPassKeysToTheirOwner) {
    const struct {
        bool fieldFocused;
        int key;
        unsigned modifiers;
        bool passed;
    } cases[] = {
        {false, 'k', 0, true},
        {false, KEY_RETURN, 0, false},
        {true, 'k', 0, false},
        {true, 's', MODIFIER_COMMAND, true},
        {true, 'v', MODIFIER_COMMAND, false},
    };
    struct Owner : QK_Wnd {
        using QK_Wnd::QK_Wnd;
        void OnKeyDown(int, unsigned, int) override { ++keys; }
        int keys = 0;
    };
    auto* owner = new Owner("Owner", {0, 0, 99, 99}, false);
    auto* field = new ProbeView({0, 0, 49, 49}, {}, true);
    QK_Wnd* panel = ShowInWindow(field, WND_PANEL, owner);
    // With this off, Return stays in the panel even when no field is focused.
    panel->fForwardReturnEscape = false;
    for (const auto& each : cases) {
        owner->keys = 0;
        field->Focus(each.fieldFocused);
        PressKey(panel, each.key, each.modifiers);
        // The count is compared with a bool, so a key that passes must reach the owner exactly
        // once.
        EXPECT_EQ(owner->keys, each.passed) << each.key;
    }

    // The text being edited draws keys from other windows, but for shortcuts.
    gFocusedTextControl = field;
    field->TakeEvents();
    PressKey(window, 'v', MODIFIER_COMMAND);
    PressKey(window, 's', MODIFIER_COMMAND);
    // Code 118 is 'v' and 2 its modifier. The paste went to the field though it was typed in
    // another window; Command-S did not.
    EXPECT_THAT(field->TakeEvents(), ElementsAre("key 118 2"));
}

TEST_F(Window, NoCharacterPassesForASpecialKey) {
    view->Focus(true);
    // In UTF-8 the first text begins with byte 0xC3, which is -61 as a signed char and arrives as
    // such. The second begins with 0xE2, or -30, but must arrive as 0.
    for (const char* text : {"é", "€"})
        window->ContentView().KeyDown({.text = text, .plainText = text});
    EXPECT_THAT(view->TakeEvents(), ElementsAre("focus 1", "key -61 0", "key 0 0"));
}

TEST_F(Window, TimersGetFreeIdsAndMayCloseTheWindow) {
    FakeClock clock;
    // The handler closes the window from within one of that window's own timers.
    FunctionHandler closer([this](QK_Message&) { window->CloseWindow(); });
    EXPECT_EQ(window->SetTimer(1, view, 11), 1u);
    EXPECT_EQ(window->SetTimer(1, view, 12), 2u);
    window->KillTimer(1);
    // The number 1 is free again but is not handed out anew, so an old id cannot stop a newer
    // timer.
    EXPECT_EQ(window->SetTimer(2.5, &closer, 13), 3u);
    clock.Advance(10);
    // The second timer fires after 1 and 2 seconds. At 2.5 the closer ends the window, and nothing
    // more may come in the remaining time.
    EXPECT_THAT(App().Codes(), ElementsAre(12, 12));
    EXPECT_FALSE(window);
    EXPECT_EQ(clock.CountTimers(), 0);
}

TEST_F(Window, TimersAndPostsArriveDuringAModalLoop) {
    constexpr int kPosts = 50;
    WeakPtr<QK_Wnd> dialog = new QK_Wnd("Dialog", {400, 100, 599, 199}, false, WND_DIALOG, window);
    FunctionHandler ticks([&](QK_Message&) {
        // The timer's own messages stop at this handler, so the list holds only posts. The loop
        // ends when the last of them is in.
        if (App().Codes().size() == kPosts) {
            dialog->EndModal(MSG_OK);
            // The first answer stands: DoModal must return MSG_OK despite this second call.
            dialog->EndModal(MSG_CANCEL);
        }
    });
    std::jthread worker;
    WhenModal([&](QK_Wnd&) {
        // The owner is shut off while the dialog runs, so a click must not give its view the
        // focus.
        Click(view);
        EXPECT_FALSE(view->Saw("focus 1"));
        // The bare pointer is fetched on the main thread, and the worker uses only that.
        worker = std::jthread([&, owner = window.Get()] {
            ASSERT_TRUE(owner->Lock(5000));  // The loop has let go of it.
            owner->Unlock();
            for (int what = 1; what <= kPosts; ++what)
                owner->PostMessageToQueue(new QK_Message(what), what % 2 == 0);
        });
    });
    const unsigned timer = window->SetTimer(0.005f, &ticks, MSG_TIMER);
    {
        // Holds the window's lock as an event would. Without the modal loop giving it up, the
        // worker could not lock the window and would post nothing.
        const EventScope asInAnEvent(window);
        EXPECT_EQ(dialog->DoModal(), MSG_OK);
    }
    window->KillTimer(timer);
    EXPECT_FALSE(dialog);
    EXPECT_TRUE(std::ranges::is_sorted(App().Codes()));
    EXPECT_TRUE(window->HasFocus());
}

TEST_F(Window, AnEventOfAnotherWindowHoldsOnlyThatWindowsLock) {
    // Asks from a second thread, with no waiting, whether the lock can be had. The thread is
    // joined before the answer is read, and a lock it gets is given back at once.
    const auto heldByMainThread = [](QK_Wnd* held) {
        bool taken = false;
        std::thread([&] {
            taken = held->Lock(0);
            if (taken)
                held->Unlock();
        }).join();
        return !taken;
    };
    WeakPtr<QK_Wnd> other = new QK_Wnd("Other", {400, 100, 599, 199}, false, WND_DIALOG, window);
    {
        const EventScope outer(window);
        ASSERT_TRUE(heldByMainThread(window));
        {
            // Entering an event of another window lets go of the first one's lock, and leaving it
            // takes that lock again. This holds at each depth, also when the innermost event
            // returns to the window of the outermost.
            const EventScope inner(other);
            EXPECT_FALSE(heldByMainThread(window));
            EXPECT_TRUE(heldByMainThread(other));
            {
                const EventScope again(window);
                EXPECT_TRUE(heldByMainThread(window));
                EXPECT_FALSE(heldByMainThread(other));
            }
            EXPECT_FALSE(heldByMainThread(window));
            EXPECT_TRUE(heldByMainThread(other));
            other->CloseWindow();  // It goes at the end of its event, and the interrupted window is locked again.
        }
        EXPECT_FALSE(other);
        EXPECT_TRUE(heldByMainThread(window));
    }
    EXPECT_FALSE(heldByMainThread(window));
}

TEST_F(Window, APostGoesToItsHandlerAndNotToAClosedWindow) {
    int heard = 0;
    // The codes are summed, so hearing the second post as well would give 3 and not 1.
    FunctionHandler handler([&](QK_Message& message) { heard += message.fWhat; });
    for (const int what : {1, 2}) {
        auto* message = new QK_Message(what);
        message->SetPtr("handler", static_cast<QK_Handler*>(&handler));
        window->PostMessageToQueue(message);
        if (what == 2)
            window->CloseWindow();
        Settle();
    }
    EXPECT_EQ(heard, 1);
    EXPECT_THAT(App().Codes(), IsEmpty());
}

TEST_F(Window, ResizingStretchesLayersAndLayoutDoesSoOnlyOnce) {
    view->SetResizingMode(FOLLOW_ALL);
    window->SetShape(400, 250);
    EXPECT_EQ(view->Shape(), QK_Point(400, 250));
    EXPECT_EQ(window->Layer(0)->LayerImage()->width, 400);

    // Layout brings the window back to 300 by 200. Were the shrinking by 100 and 50 applied to the
    // view a second time, it would end at 200 by 150.
    window->DoLayout();
    EXPECT_EQ(window->Bounds().Size(), QK_Point(300, 200));
    EXPECT_EQ(view->Shape(), QK_Point(300, 200));
}

TEST_F(Window, PlaceAndSizeSurviveARestart) {
    const auto open = [] {
        // The place and shape are restored before the window is shown, over the defaults given
        // here.
        auto* remembered = new QK_Wnd("Remembered", RectAt({100, 100}, {200, 200}), true);
        remembered->RestoreLocation("Main");
        remembered->RestoreShape("Main");
        remembered->Show();
        AwaitWindow(remembered);
        return remembered;
    };
    QK_Wnd* first = open();
    first->SetShape(333, 222);
    first->SetLocation(500, 400);
    QK_Point origin;
    // The move may take effect late, so the place is polled. The point is reset on each try
    // because WndToScreen converts it in place.
    ASSERT_TRUE(WaitFor([&] { return origin = {}, first->WndToScreen(origin), origin.x >= 500; }));

    // Two restarts, since a place saved with a small offset, such as the height of a title bar,
    // would drift a little further each time.
    for (int restart = 0; restart < 2; ++restart) {
        RestartApp();
        QK_Wnd* again = open();
        QK_Point sameOrigin;
        again->WndToScreen(sameOrigin);
        EXPECT_EQ(sameOrigin, origin);
        EXPECT_EQ(again->Bounds().Size(), QK_Point(333, 222));
    }

    RestartApp();
    // Values no screen can hold: the place must be brought back onto the screen, and the width of
    // 10 raised to the least allowed, 64.
    fApp->Prefs()->Set("Main_location", QK_Point(2000000000, -9000));
    fApp->Prefs()->Set("Main_shape", QK_Point(10, 300));
    QK_Wnd* lost = open();
    EXPECT_EQ(lost->Bounds().Size(), QK_Point(64, 300));
    EXPECT_TRUE(QK_Screen::Bounds().Contains(lost->GetLocation()));
}

TEST_F(Window, ARememberedPlaceIsPulledInSoThatTheGrownWindowShowsWhole) {
    const QK_Rect screen = QK_Screen::Bounds();
    // Kept for a smaller window in the bottom right corner.
    fApp->Prefs()->Set("Grown_location", screen.RightBottom() - QK_Point(150, 100));
    auto* grown = new QK_Wnd("Grown", RectAt({100, 100}, {400, 300}), true, WND_DOCUMENT, window);
    grown->RestoreLocation("Grown");
    grown->Show();
    AwaitWindow(grown);
    QK_Rect content;
    EXPECT_TRUE(WaitFor([&] {
        QK_Point origin;
        grown->WndToScreen(origin);
        content = RectAt(origin, grown->Bounds().Size());
        return screen.Contains(content.LeftTop()) && screen.Contains(content.RightBottom() - QK_Point(1, 1));
    })) << content.left
        << ", " << content.top;
}

TEST_F(Window, AWindowWhoseTitleBarWouldBeOffTheScreenOpensWhollyOnIt) {
    const QK_Rect screen = QK_Screen::Bounds();
    const struct {
        const char* name;
        QK_Point remembered;  ///< Nothing for a window that is placed by the program.
        QK_Point placed;
    } cases[] = {
        {"Above", {200, -150}, {}},
        {"Left", {-150, 300}, {}},
        {"Below", {300, screen.bottom - 60}, {}},
        {nullptr, {}, {-120, -90}},
    };
    for (const auto& [name, remembered, placed] : cases) {
        auto* shown = new QK_Wnd("Shown", RectAt(placed, {200, 200}), true, WND_DOCUMENT, window);
        // A window without a name takes the place given to its constructor and reads no settings.
        if (name) {
            fApp->Prefs()->Set(QK_String(name) + "_location", remembered);
            shown->RestoreLocation(name);
        }
        shown->Show();
        AwaitWindow(shown);
        QK_Rect content;
        EXPECT_TRUE(ShowsWhollyOn(*shown, screen, content))
            << (name ? name : "placed") << ": " << content.left << ", " << content.top;
        shown->CloseWindow();
    }
}

// A size kept on a larger screen floats on this one as large as fits, with its close box and resize corner on it; the
// kept size stays for the larger screen unless the user changes it here.
TEST_F(Window, APanelRememberedLargerThanTheScreenFloatsWhollyOnIt) {
    const QK_Rect screen = QK_Screen::MainScreenSafeBounds();
    // The cases need a screen lower than the largest size that is kept, or nothing would have to
    // shrink.
    ASSERT_LT(screen.Height(), 4096);
    const struct {
        const char* name;
        QK_Point kept;
        QK_Point read;  ///< Within the limits of what a kept size may be.
        int resized;    ///< A width the user gives it, or 0.
    } cases[] = {
        {"Huge", {4096, 4096}, {4096, 4096}, 0},
        {"Tall", {10, 10000}, {64, 4096}, 0},
        {"Shrunk", {5000, 5000}, {4096, 4096}, 300},
    };
    for (const auto& [name, kept, read, resized] : cases) {
        SCOPED_TRACE(name);
        fApp->Prefs()->Set(QK_String(name) + "_shape", kept);
        const WeakPtr<QK_DockingView> panel =
            new QK_DockingView(name, RectAt({500, 100}, {120, 80}), true, WND_PANEL, window, name);
        // Before it floats, the panel has the size as read; fitting it to the screen comes with
        // the window.
        EXPECT_EQ(panel->Shape(), read);
        panel->Float();
        AwaitWindow(panel->Window());
        QK_Rect content;
        EXPECT_TRUE(ShowsWhollyOn(*panel->Window(), screen, content))
            << content.left << ", " << content.top << ", " << content.Width() << " x " << content.Height();
        // As large as fits, and no smaller where it fits already.
        if (read.x < screen.Width())
            EXPECT_EQ(content.Width(), read.x);
        else
            EXPECT_GT(content.Width(), screen.Width() - 100);
        EXPECT_GT(content.Height(), screen.Height() - 100);
        if (resized)
            panel->Window()->SetShape(resized, 200);
        panel->StoreWindowShape();
        QK_Point stored;
        ASSERT_TRUE(fApp->Prefs()->Get(QK_String(name) + "_shape", &stored));
        // Storing must not replace the kept size with the one cut down to fit. Only the size set
        // on the window by this test, 300 by 200, takes its place.
        EXPECT_EQ(stored, resized ? QK_Point(resized, 200) : read);
        panel->CloseWindow();
        Settle();
        EXPECT_FALSE(panel);
    }
}

TEST_F(Window, APanelDocksFloatsAndClosesAgainAndAgain) {
    struct Panel : QK_DockingView {
        // The count lives outside the panel because it is read after the panel has deleted itself.
        Panel(QK_Wnd* owner, int& closes)
            : QK_DockingView("Panel", RectAt({500, 100}, {120, 80}), true, WND_PANEL, owner, "Panel"), closes(closes) {
            AddChild(button);
        }
        void OnClose() override { ++closes; }
        ProbeView* button = new ProbeView({0, 0, 19, 19}, {}, true);
        int& closes;
    };
    int closes = 0;
    for (int round = 1; round <= 5; ++round) {
        const WeakPtr<Panel> panel = new Panel(window, closes);
        // Each round finds the width that the round before left under the same name: 120 at first,
        // then 121, and so on.
        EXPECT_EQ(panel->Shape(), QK_Point(120 + round - 1, 80));
        panel->Float();
        // Docking from the button's press takes away the floating window while it is still
        // handling that press.
        panel->button->fOnPress = [&] { panel->Dock(window->Layer(0), FOLLOW_LEFT_TOP); };
        Click(panel->button);
        EXPECT_TRUE(panel->IsDocked());
        EXPECT_EQ(QK_Wnd::AllWindows().size(), 1u);

        panel->Float();
        panel->button->Focus(true);
        PressKey(panel->Window(), KEY_ESCAPE);
        // Escape only takes the focus from the button here; the panel has to stay open for the
        // steps below.
        EXPECT_FALSE(panel->button->IsFocused());
        panel->Window()->SetShape(120 + round, 80);
        // Odd rounds close by the request that comes through the content view, even ones by a
        // direct call. Both must delete the panel and report the close once, and docking must not
        // count as one.
        if (round % 2 == 0)
            panel->CloseWindow();
        else
            panel->Window()->ContentView().CloseRequested();
        EXPECT_FALSE(panel);
        EXPECT_EQ(closes, round);
        Settle();
    }
}
