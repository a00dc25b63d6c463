#pragma once

#include <vector>

#include "gui/widgets/popup_button.h"

class QK_Menu;

/// A button that opens a menu, and passes the message of the chosen item on.
class QK_PopupMenu : public PopupButton {
public:
    /// With `showsChecked` it is a field of choices: it shows the checked item in place of the menu's title and,
    /// unless it has a handler, checks the item that is chosen.
    QK_PopupMenu(int width, bool showsChecked, unsigned resizingMode = FOLLOW_LEFT_TOP);
    ~QK_PopupMenu() override;

    /// Takes the menu over; one that it replaces lives on, as a script may bring it back. Redraw shows the change.
    void SetMenu(QK_Menu* menu);
    QK_Menu* Menu() const;
    /// The caller takes the menu back.
    void DetachMenu();
    /// The menu has closed.
    void Stop();

    void HandleMessage(QK_Message* message) override;
    void OnMouseDown(QK_Point where, unsigned button, unsigned modifiers, QK_Message* message) override;
    void OnMouseMove(QK_Point where, unsigned, QK_Message*) override { OfferToolTip(where); }
    void OnMouseUp(QK_Point, unsigned, unsigned, QK_Message*) override {}
    void RedrawMe(QK_Graphics* g) override;

private:
    bool fShowsChecked;
    WeakPtr<QK_Menu> fMenu;
    std::vector<WeakPtr<QK_Menu>> fOwnedMenus;
};
