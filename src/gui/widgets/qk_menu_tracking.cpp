#include "gui/widgets/qk_menu.h"

#include <utility>

#include "base/message/qk_message.h"
#include "base/thread/main_thread.h"
#include "gui/widgets/qk_menu_bar.h"
#include "gui/widgets/qk_popup_menu.h"
#include "gui/window/qk_layer.h"
#include "gui/window/qk_wnd.h"

namespace {

/// A release this soon after the opening ends the click that opened the menu, and chooses nothing.
constexpr float kClickSeconds = 0.5f;
constexpr float kFlashSeconds = 0.06f;
constexpr int kFlashTicks = 5;

}  // namespace

QK_Menu* QK_Menu::Root() {
    return fSuperMenu && fSuperMenu->Window() ? fSuperMenu->Root() : this;
}

QK_Point QK_Menu::ToScreen(QK_Point where) const {
    LayerToWnd(where);
    Window()->WndToScreen(where);
    return where;
}

QK_Point QK_Menu::FromScreen(QK_Point onScreen) const {
    return onScreen - ToScreen({});
}

// Closing

void QK_Menu::DetachedFromWindow() {
    QK_Layer::DetachedFromWindow();
    fActivationWatch.reset();
    fFlashTimer.Stop();
    fFlashTicks = 0;
}

/// Takes this menu and those below it off the screen, without telling anybody.
void QK_Menu::Leave() {
    if (QK_Menu* submenu = std::exchange(fOpenSubmenu, {}))
        submenu->Leave();
    if (Window())
        Window()->RemoveLayer(this);
}

void QK_Menu::CloseSubmenu() {
    QK_Menu* submenu = std::exchange(fOpenSubmenu, {});
    if (!submenu)
        return;
    submenu->Leave();
    if (fMenuBar && fMenuBar->Layer())
        fMenuBar->Layer()->ClosedMenu();
}

void QK_Menu::Stop() {
    RemoveMe();
}

void QK_Menu::RemoveMe() {
    if (!Window())
        return;
    QK_Menu* root = Root();
    const WeakPtr<QK_Wnd> opener = root->FreeFloatingWnd();
    // The keyboard goes back to the opener, unless the user has taken it elsewhere.
    const bool hadKeyboard = root->ChainHasKeyboard();
    root->Leave();
    if (opener && hadKeyboard)
        opener->SetFocus();
    if (root->fMenuBar)
        root->fMenuBar->Stop();
    if (root->fPopupMenu)
        root->fPopupMenu->Stop();
}

bool QK_Menu::ChainHasKeyboard() const {
    return Window() && (Window()->HasFocus() || (fOpenSubmenu && fOpenSubmenu->ChainHasKeyboard()));
}

/// The user has gone to another window. A press in the opener is left to OnMouseDownOutside.
void QK_Menu::StopIfDeserted() {
    if (IsFreeFloating() && Root() == this && !ChainHasKeyboard() && !FreeFloatingWnd()->HasFocus())
        Stop();
}

void QK_Menu::OnKeyDown(int key, unsigned, int) {
    if (key == KEY_ESCAPE && !IsFlashing())
        Stop();
}

void QK_Menu::OnMouseDownOutside(QK_Point where, unsigned button, unsigned modifiers, QK_Message* message) {
    if (!Window() || IsFlashing())
        return;
    if (Root() != this) {
        // A press in the menu above: that stays, and so does this one if the press is on its own item.
        if (!fSuperMenu->ItemRect(fSuperMenu->fHighlight).Contains(fSuperMenu->FromScreen(ToScreen(where))))
            fSuperMenu->Highlight(-1);
        return;
    }
    QK_Wnd* covered = IsFreeFloating() ? nullptr : Window();
    LayerToWnd(where);
    Stop();
    if (covered) {
        covered->BlockDoubleClick();
        covered->OnMouseDown(where, button, modifiers, message);
    }
}

// Following the pointer

void QK_Menu::Highlight(int index) {
    if (index == fHighlight)
        return;
    CloseSubmenu();
    fHighlight = index;
    DrawMe();
    Refresh();
    if (!Window())
        return;
    QK_Menu* submenu = ItemSubMenu(index);
    if (!submenu) {
        Window()->SetFocus();
        return;
    }
    const QK_Rect item = ItemRect(index);
    fOpenSubmenu = submenu;
    submenu->Go(Window(), item.RightTop() + Location(), item.Width());
    submenu->fOpenTime = fOpenTime;
}

bool QK_Menu::IsFlashing() const {
    return fFlashTimer.IsRunning() || (fOpenSubmenu && fOpenSubmenu->IsFlashing());
}

/// Follows a point if it lies in this menu.
bool QK_Menu::TakesMove(QK_Point onScreen) {
    const QK_Point where = FromScreen(onScreen);
    if (!Bounds().Contains(where))
        return false;
    Follow(where);
    return true;
}

void QK_Menu::Follow(QK_Point where) {
    // An open submenu stays while the pointer crosses over to it.
    if (const int picked = PickItem(where); picked >= 0 || !ItemSubMenu(fHighlight))
        Highlight(picked);
}

bool QK_Menu::OnMouseMoveFromSubmenu(QK_Point onScreen, unsigned modifiers, QK_Message* message) {
    return Window() &&
           (TakesMove(onScreen) || (fSuperMenu && fSuperMenu->OnMouseMoveFromSubmenu(onScreen, modifiers, message)));
}

bool QK_Menu::OnMouseMoveFromSupermenu(QK_Point onScreen, unsigned modifiers, QK_Message* message) {
    // The last menu lies on top.
    return Window() && ((fOpenSubmenu && fOpenSubmenu->OnMouseMoveFromSupermenu(onScreen, modifiers, message)) ||
                        TakesMove(onScreen));
}

void QK_Menu::OnMouseMove(QK_Point where, unsigned modifiers, QK_Message* message) {
    if (!Window() || Root()->IsFlashing())
        return;
    QK_Point onScreen = ToScreen(where);
    if (OnMouseMoveFromSupermenu(onScreen, modifiers, message) || OnMouseMoveFromSubmenu(onScreen, modifiers, message))
        return;

    QK_Menu* last = this;
    while (last->fOpenSubmenu)
        last = last->fOpenSubmenu;
    last->Highlight(-1);
    // The pointer may slide to another title, which closes this menu.
    if (QK_MenuBar* bar = Root()->fMenuBar; bar && bar->Window()) {
        bar->Window()->ScreenToWnd(onScreen);
        bar->WndToView(onScreen);
        bar->OnMouseMove(onScreen, modifiers, message);
    }
}

// Choosing

void QK_Menu::OnMouseDown(QK_Point, unsigned, unsigned, QK_Message*) {
    for (QK_Menu* menu = Root(); menu; menu = menu->fOpenSubmenu)
        menu->fOpenTime.Stop();
}

void QK_Menu::OnMouseUp(QK_Point where, unsigned, unsigned, QK_Message*) {
    if (!Window() || Root()->IsFlashing() || (fOpenTime.IsRunning() && fOpenTime.ElapsedTime() < kClickSeconds))
        return;
    // The release comes to the menu that had the press, or to the one below it, wherever the pointer is by now.
    const QK_Point onScreen = ToScreen(where);
    QK_Menu* under = nullptr;
    for (QK_Menu* menu = Root(); menu; menu = menu->fOpenSubmenu) {
        if (menu->Bounds().Contains(menu->FromScreen(onScreen)))
            under = menu;
    }
    if (under)
        under->Choose(under->PickItem(under->FromScreen(onScreen)));
}

void QK_Menu::Choose(int index) {
    if (index < 0)
        return;
    Highlight(index);
    // On the opener's timer, so that the message is one of that window's events.
    if (ItemMessage(index) != 0)
        fFlashTimer.Start(Root()->IsFreeFloating() ? Root()->FreeFloatingWnd() : Window(), kFlashSeconds);
}

void QK_Menu::Flash() {
    if (++fFlashTicks < kFlashTicks) {
        DrawMe();
        Refresh(ItemRect(fHighlight));
        return;
    }
    QK_Handler* target = Target();
    const int message = ItemMessage(fHighlight);
    RemoveMe();
    if (target && message != 0)
        target->SendMessage(message);
}

void QK_Menu::HandleMessage(QK_Message* message) {
    if (message->fWhat == MSG_TIMER) {
        Flash();
    } else if (message->fWhat == NOTIFY_WINDOW_ACTIVATION) {
        // Later, when it is known which window has the keyboard next.
        PostToMainThread([self = WeakPtr<QK_Menu>(this)] {
            if (self && !self->IsFlashing())
                self->StopIfDeserted();
        });
    } else {
        QK_Layer::HandleMessage(message);
    }
}
