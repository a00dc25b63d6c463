/*
 * Builds the menus once from the command table, then keeps them current by looking items up by
 * command code. Building also notes which menu holds the recent-file rows, so that showing the
 * files only relabels items that exist already. Key bindings are laid over the table's shortcuts
 * in a separate pass through the finished menus.
 */
#include "app/view/command_menu_bar.h"

#include "app/commands/command_table.h"
#include "app/messages.h"
#include "app/shell/recent_files.h"
#include "base/text/app_strings.h"
#include "base/text/ascii.h"
#include "gui/keys/qk_key_binding_manager.h"
#include "gui/widgets/qk_menu.h"
#include "platform/shortcut_label.h"

namespace {

const QK_String kNoFileLabel = "-";

const QK_KeyBinding* BindingFor(const char* action) {
    const QK_KeyBindingManager* manager = QK_KeyBindingManager::SharedMgr();
    // The action's first character is read, so it must not be null; an empty one has no binding.
    return manager && *action ? manager->BindingForAction(action) : nullptr;
}

/// The key of a menu item is a character, or the code of a function key.
char MenuKey(int key) {
    // For example, 's' gives 'S', while a code that is neither positive nor a function key gives
    // '\0'.
    return key > 0 || FunctionKeyNumber(key) != 0 ? ToAsciiUpper(static_cast<char>(key)) : '\0';
}

/// Every menu shortcut has Command, so items do not name it.
unsigned MenuModifiers(unsigned modifiers) {
    return modifiers & ~MODIFIER_COMMAND;
}

// Goes down into submenus. An item without a binding keeps the shortcut it already has.
void ApplyKeyBindingsTo(QK_Menu& menu) {
    for (int index = 0; index < menu.CountItems(); ++index) {
        if (QK_Menu* submenu = menu.ItemSubMenu(index))
            ApplyKeyBindingsTo(*submenu);
        else if (const QK_KeyBinding* binding = BindingFor(menu.ItemActionDescByID(index)))
            menu.SetShortut(index, MenuKey(binding->fKey), MenuModifiers(binding->fModifiers));
    }
}

}  // namespace

CommandMenuBar::CommandMenuBar(bool withDebugMenu) {
    for (const Command& menu : MenuCommands()) {
        // The debug menu is recognised by the function that lists its rows, not by its label.
        if (withDebugMenu || menu.fSubmenu != DebugMenuCommands)
            AddMenu(MakeMenu(menu));
    }
}

QK_Menu* CommandMenuBar::MakeMenu(const Command& submenu) {
    auto* menu = new QK_Menu(AppString(submenu.fLabel));
    for (const Command& row : submenu.fSubmenu()) {
        if (row.IsSeparator()) {
            menu->AddDivider();
        } else if (row.fSubmenu) {
            QK_Menu* nested = MakeMenu(row);
            menu->AddSubMenu(nested->Title(), nested);
        } else if (row.fCode >= Msg::FirstRecentFile && row.fCode <= Msg::LastRecentFile) {
            // Each recent-file row becomes an item with a placeholder label, and its code ties it
            // to a slot in the list.
            menu->AddItem(kNoFileLabel, 0, row.fCode);
            fRecentMenu = menu;
        } else {
            menu->AddItem(AppString(row.fLabel), MenuKey(row.fShortcut.fKey), row.fCode,
                          MenuModifiers(row.fShortcut.fModifiers), ActionKeyOf(row));
        }
    }
    return menu;
}

void CommandMenuBar::UpdateStates(AppHost& host) {
    ForEachCommand([&](const Command& command) {
        // A command without this function keeps the state its item has.
        if (command.fIsEnabled)
            SetEnabled(command.fCode, command.fIsEnabled(host));
        if (command.fIsChecked)
            SetChecked(command.fCode, command.fIsChecked(host));
    });
}

void CommandMenuBar::ShowRecentFiles(const RecentFiles& files) {
    for (int index = 0; index < RecentFiles::kMaxFiles; ++index) {
        const QK_Path file = files.At(index);
        // A missing file leaves a placeholder in its own slot, so the later files keep their
        // codes: with the second gone, the third still answers to FirstRecentFile + 2.
        fRecentMenu->SetLabel(Msg::FirstRecentFile + index, file.FileExists() ? file.Name() : kNoFileLabel);
    }
}

void CommandMenuBar::ApplyKeyBindings() {
    for (int index = 0; index < CountMenus(); ++index)
        ApplyKeyBindingsTo(*Menu(index));
}

std::optional<NativeMenuState> CommandMenuBar::StateOfItem(int code) {
    std::optional<NativeMenuState> state = QK_MenuBar::StateOfItem(code);
    // Visibility follows the enabled state, so UpdateStates decides which files appear.
    if (state && code >= Msg::FirstRecentFile && code <= Msg::LastRecentFile)
        state->visible = state->enabled;
    return state;
}
