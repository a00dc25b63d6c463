#pragma once

#include <memory>
#include <vector>

#include "gui/widgets/qk_base_widget.h"
#include "gui/widgets/reopen_guard.h"
#include "gui/window/qk_menu_source.h"

class QK_Menu;

/// A row of menus. Given to QK_Layer::AddMenuBar it fills the desktop's menu bar; added as a child it draws its own.
class QK_MenuBar : public QK_BaseWidget, public QK_MenuSource {
public:
    QK_MenuBar();
    ~QK_MenuBar() override;

    /// Takes the menu over, and passes its messages on as a widget does.
    void AddMenu(QK_Menu* menu);
    int CountMenus() const { return static_cast<int>(fMenus.size()); }
    /// Null when out of range.
    QK_Menu* Menu(int index) const;

    // These ask whether it is so in any menu, or make it so in all.
    bool ContainsItem(int message) const;
    bool IsEnabled(int message) const;
    using QK_View::IsEnabled;
    bool IsChecked(int message) const;
    void SetEnabled(int message, bool enabled);
    void SetChecked(int message, bool checked);
    bool IsShortcutAvailable(int key, unsigned modifiers);

    /// The open menu has closed.
    void Stop();
    /// The menu whose title is at a point, or -1.
    int PickMenu(QK_Point where) const;
    QK_Rect MenuRect(int index) const;

    std::vector<NativeMenuItem> DescribeMenus() override;
    std::optional<NativeMenuState> StateOfItem(int code) override;
    void OnMouseDown(QK_Point where, unsigned button, unsigned modifiers, QK_Message* message) override;
    void OnMouseMove(QK_Point where, unsigned modifiers, QK_Message* message) override;
    void OnMouseUp(QK_Point where, unsigned button, unsigned modifiers, QK_Message* message) override;
    void OnKeyDown(int key, unsigned modifiers, int rawKey) override;
    void RedrawMe(QK_Graphics* g) override;

private:
    bool AnyMenu(bool (QK_Menu::*test)(int) const, int message) const;
    void TellLayer(void (QK_Layer::*hook)());
    void Open(int index);
    void ShowPressed(int index);

    std::vector<std::unique_ptr<QK_Menu>> fMenus;
    int fOpenIndex = -1;
    int fPressedIndex = -1;
    bool fIgnoresPress = false;
    ReopenGuard fReopenGuard;
};
