#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "base/text/qk_string.h"
#include "base/thread/qk_stopwatch.h"
#include "gui/widgets/notification_watch.h"
#include "gui/widgets/widget_timer.h"
#include "gui/window/qk_layer.h"

class QK_Font;
class QK_MenuBar;
class QK_PopupMenu;

/// A list of commands, dividers and submenus. It pops up in a panel of its own, and is also the model of the desktop's
/// menu bar. It owns its submenus. An item is named by its position, where one out of range does nothing and reads as
/// a divider, or by its message.
class QK_Menu : public QK_Layer {
public:
    explicit QK_Menu(const char* title);
    /// The pixels stay the caller's.
    explicit QK_Menu(const QK_image* image);
    ~QK_Menu() override;

    const char* Title() const { return fTitle; }
    const QK_image* Image() const { return &fTitleImage; }

    // Building (qk_menu.cpp). An empty label makes a divider. A shortcut is an upper-case character that goes with
    // Command and the further `modifiers`; `action` is the name by which key bindings know the command.

    /// Returns how many items there are now.
    int AddItem(const char* label, char shortcut, int message, unsigned modifiers = 0, const char* action = nullptr);
    void InsertItem(int index, const char* label, char shortcut, int message, unsigned modifiers = 0,
                    const char* action = nullptr);
    /// In byte order.
    void AddItemAlphabetically(const char* label, char shortcut, int message, unsigned modifiers = 0,
                               const char* action = nullptr);
    void AddDivider() { AddItem("", 0, 0); }
    void AddSubMenu(const char* label, QK_Menu* submenu) { InsertSubMenu(CountItems(), label, submenu); }
    void InsertSubMenu(int index, const char* label, QK_Menu* submenu);
    void AddSubMenuAlphabetically(const char* label, QK_Menu* submenu);
    void RemoveItem(int index);
    void RemoveAllItems();

    // By position

    int CountItems() const { return static_cast<int>(fItems.size()); }
    const char* ItemLabelByID(int index) const { return ItemAt(index).label; }
    const char* ItemActionDescByID(int index) const { return ItemAt(index).action; }
    char ItemShortcut(int index) const { return ItemAt(index).shortcut; }
    int ItemMessage(int index) const { return ItemAt(index).message; }
    unsigned ItemModifiers(int index) const { return ItemAt(index).modifiers; }
    QK_Menu* ItemSubMenu(int index) const { return ItemAt(index).submenu.get(); }
    void SetItemMessage(int index, int message);
    void SetItemAtIndexEnabled(int index, bool enabled);
    void SetCheckedAtIndex(int index, bool checked);
    void SetShortut(int index, char shortcut, unsigned modifiers);

    // By message or label, in submenus too. Setters change every match, and getters answer for the first.

    bool ContainsItem(int message) const { return FindItem(message) != nullptr; }
    void SetEnabled(int message, bool enabled);
    bool IsEnabled(int message) const;
    void SetChecked(int message, bool checked);
    void SetChecked(const char* label, bool checked);
    bool IsChecked(int message) const;
    /// Whether an enabled item has this shortcut, and sending that item's message.
    bool IsShortcutAvailable(char key, unsigned modifiers) const;
    void GoShortcut(char key, unsigned modifiers, int unused = 0);

    // In this menu only. Without a match they give -1, the empty text or null.

    const char* ItemLabel(int message) const;
    void SetLabel(int message, const char* label);
    void UncheckAll();
    int FirstChecked() const;
    int FirstCheckedMsg() const;
    const char* FirstCheckedLabel() const { return ItemLabelByID(FirstChecked()); }
    QK_Menu* FindSubMenu(const char* label) const;

    // Showing (qk_menu_layout.cpp, qk_menu_tracking.cpp, qk_menu_drawing.cpp)

    /// Opens the menu at a point of the window. A submenu that does not fit to the right jumps left over its item,
    /// which is `jumpWidth` wide.
    void Go(QK_Wnd* window, QK_Point where, int jumpWidth = 0);
    /// Both close the whole chain of open menus.
    void Stop();
    void RemoveMe();
    QK_Rect ItemRect(int index) const;
    /// The item at a point; -1 for none, and for one that cannot be chosen.
    int PickItem(QK_Point where) const;
    int HighlightedItem() const { return fHighlight; }
    void DrawMe();
    /// These offer a point of the screen up and down the chain, and answer whether a menu took it.
    bool OnMouseMoveFromSubmenu(QK_Point onScreen, unsigned modifiers, QK_Message* message);
    bool OnMouseMoveFromSupermenu(QK_Point onScreen, unsigned modifiers, QK_Message* message);

    void HandleMessage(QK_Message* message) override;
    void AttachedToWindow() override;
    void DetachedFromWindow() override;
    void OnMouseDown(QK_Point where, unsigned button, unsigned modifiers, QK_Message* message) override;
    void OnMouseDownOutside(QK_Point where, unsigned button, unsigned modifiers, QK_Message* message) override;
    void OnMouseMove(QK_Point where, unsigned modifiers, QK_Message* message) override;
    void OnMouseUp(QK_Point where, unsigned button, unsigned modifiers, QK_Message* message) override;
    void OnKeyDown(int key, unsigned modifiers, int rawKey) override;
    void InitBackground() override { DrawMe(); }
    bool IsModal() override { return false; }
    bool HasOwner() override { return true; }

    /// Gets the messages of chosen items. A submenu without one uses its nearest ancestor's.
    QK_Handler* fTarget = nullptr;
    // What the menu belongs to.
    QK_MenuBar* fMenuBar = nullptr;
    QK_Menu* fSuperMenu = nullptr;
    QK_PopupMenu* fPopupMenu = nullptr;

private:
    struct Item {
        QK_String label = {};
        QK_String action = {};
        char shortcut = 0;
        int message = 0;
        unsigned modifiers = 0;
        bool enabled = true;
        bool checked = false;
        std::unique_ptr<QK_Menu> submenu = {};
    };

    bool HasIndex(int index) const { return index >= 0 && index < CountItems(); }
    const Item& ItemAt(int index) const;
    void Insert(int index, Item item);
    int AlphabeticalIndex(const char* label) const;
    const Item* FindItem(int message) const;
    template <class Visit>
    void VisitAllItems(Visit visit);
    std::pair<const QK_Menu*, const Item*> FindShortcut(char key, unsigned modifiers) const;
    QK_Handler* Target() const;

    static QK_String ShortcutText(char key, unsigned modifiers);
    int ShortcutColumnWidth() const;
    QK_Point LayOut(QK_Point room);
    void DrawItem(QK_Graphics* g, int index) const;

    QK_Menu* Root();
    QK_Point ToScreen(QK_Point where) const;
    QK_Point FromScreen(QK_Point onScreen) const;
    bool TakesMove(QK_Point onScreen);
    void Follow(QK_Point where);
    void Highlight(int index);
    void CloseSubmenu();
    void Leave();
    void Choose(int index);
    bool IsFlashing() const;
    void Flash();
    bool ChainHasKeyboard() const;
    void StopIfDeserted();

    QK_String fTitle;
    QK_image fTitleImage;
    std::vector<Item> fItems;

    QK_Font* fFont = nullptr;
    int fItemHeight = 0;
    int fColumns = 1;
    int fColumnWidth = 0;
    int fRows = 0;  ///< In each column.

    int fHighlight = -1;
    WeakPtr<QK_Menu> fOpenSubmenu;
    QK_Stopwatch fOpenTime;  ///< Runs from the opening to the first press.
    WidgetTimer fFlashTimer{this};
    int fFlashTicks = 0;
    std::optional<NotificationWatch> fActivationWatch;
};
