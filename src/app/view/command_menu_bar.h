#pragma once

#include "app/commands/command.h"
#include "gui/widgets/qk_menu_bar.h"

class RecentFiles;

/// The menus of the command table. The layer that shows them has to be told when labels or shortcuts have changed.
class CommandMenuBar : public QK_MenuBar {
public:
    explicit CommandMenuBar(bool withDebugMenu);

    /// Asks each command whether it is enabled and checked.
    void UpdateStates(AppHost& host);
    void ShowRecentFiles(const RecentFiles& files);
    /// Gives the items the keys that the key-binding manager has for them.
    void ApplyKeyBindings();

    /// Open Recent shows only the files that are there.
    std::optional<NativeMenuState> StateOfItem(int code) override;

private:
    QK_Menu* MakeMenu(const Command& submenu);

    QK_Menu* fRecentMenu = nullptr;
};
