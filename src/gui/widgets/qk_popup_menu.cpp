/*
 * Shows a menu on a press and receives the chosen item's message as the menu's fTarget. The menu's
 * fPopupMenu link settles ownership: the destructor deletes the listed menus that still point back
 * here, and DetachMenu cuts that link.
 */
#include "gui/widgets/qk_popup_menu.h"

#include <algorithm>

#include "base/message/qk_message.h"
#include "gfx/draw/qk_graphics.h"
#include "gfx/image/qk_color_ops.h"
#include "gui/widgets/qk_menu.h"
#include "gui/widgets/widget_paint.h"

QK_PopupMenu::QK_PopupMenu(int width, bool showsChecked, unsigned resizingMode)
    : PopupButton(resizingMode), fShowsChecked(showsChecked) {
    SetShape(width, WidgetHeight());
}

QK_PopupMenu::~QK_PopupMenu() {
    for (QK_Menu* menu : fOwnedMenus) {
        if (menu && menu->fPopupMenu == this)
            delete menu;
    }
}

QK_Menu* QK_PopupMenu::Menu() const {
    return fMenu;
}

void QK_PopupMenu::SetMenu(QK_Menu* menu) {
    fMenu = menu;
    if (!menu)
        return;
    // Tested before the link is set below; the other way round, no menu would ever be listed for
    // deletion.
    if (menu->fPopupMenu != this)
        fOwnedMenus.emplace_back(menu);
    menu->fTarget = this;
    menu->fPopupMenu = this;
}

void QK_PopupMenu::DetachMenu() {
    if (QK_Menu* menu = std::exchange(fMenu, {}))
        menu->fPopupMenu = nullptr;
}

void QK_PopupMenu::Stop() {
    fReopenGuard.NoteClosed();
    Redraw();
}

void QK_PopupMenu::HandleMessage(QK_Message* message) {
    if (fShowsChecked && fMenu) {
        fMenu->UncheckAll();
        // The item is found by the message's own fWhat, so items need different codes to be told
        // apart.
        fMenu->SetChecked(message->fWhat, true);
        Redraw();
    }
    PopupButton::HandleMessage(message);
}

void QK_PopupMenu::OnMouseDown(QK_Point where, unsigned, unsigned, QK_Message*) {
    constexpr int kPointerInset = 16;
    if (!IsEnabled() || !fMenu || fReopenGuard.BlocksPress())
        return;
    const WeakPtr<QK_PopupMenu> self = this;
    // The menu opens a little left of the pointer, but not before the button's edge: a press at x
    // = 50 gives 34, one at x = 10 gives 0.
    fMenu->Go(Window(), OpeningPoint(std::max(0, where.x - kPointerInset)));
    if (self)
        Redraw();
}

void QK_PopupMenu::RedrawMe(QK_Graphics* g) {
    const char* text = !fMenu ? "" : fShowsChecked ? fMenu->FirstCheckedLabel() : fMenu->Title();
    PaintButton(g, text, 2 * TinyCornerRadius(), fMenu && fMenu->Window(), QK_ColorOps::WidgetMark);
}
