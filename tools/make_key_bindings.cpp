// Writes the default keyboard shortcuts from the command table, and beside them the names of their actions as lines of
// a strings file.
//
//     make_key_bindings KeyBindings.json names.txt

#include <fstream>
#include <iostream>

#include "app/commands/command_table.h"
#include "gui/keys/key_names.h"
#include "gui/keys/qk_key_binding_manager.h"

namespace {

/// Raise it when actions or their keys change: the users' own files are then brought up to date.
constexpr int kVersion = 1;

/// Builds the tree of actions, and collects the names of its nodes.
class BindingTree {
public:
    QK_KeyBinding& Root() { return *fManager.fRootBinding; }
    QK_String Json() const { return fManager.Description(true); }
    const QK_String& Names() const { return fNames; }

    BindingTree() {
        fManager.fVersion = kVersion;
        fManager.fRootBinding = std::make_unique<QK_KeyBinding>(true);
    }

    /// Submenus become groups within it. One that has no actions is left out.
    void AddGroup(QK_KeyBinding& parent, const Command& submenu) {
        auto group = std::make_unique<QK_KeyBinding>(true);
        for (const Command& row : submenu.fSubmenu()) {
            if (row.fSubmenu)
                AddGroup(*group, row);
            else if (!ActionKeyOf(row).IsEmpty())
                AddAction(*group, row);
        }
        if (group->fChildren.empty())
            return;
        group->fGroupNameKey = NameOf(submenu);
        parent.AddChild(std::move(group));
    }

private:
    QK_String NameOf(const Command& row) {
        fNames += ActionKeyOf(row) + "=" + QK_String(row.fLabel).RightAfterFirst('=') + "\n";
        return ActionKeyOf(row);
    }

    void AddAction(QK_KeyBinding& group, const Command& command) {
        const QK_String tag = QK_String(QK_KeyBinding::kBaseTag) + " ";
        QK_KeyBinding& action = *group.AddChild(std::make_unique<QK_KeyBinding>(false));
        action.fActionDescKey = NameOf(command);
        action.fKeyStrings.Add(tag + QK_KeyBinding::KeyCodeToKeyString(LowerCaseKey(command.fShortcut.fKey)));
        action.fModifierStrings.Add(tag + QK_KeyBinding::ModifiersToModifiersString(command.fShortcut.fModifiers));
    }

    QK_KeyBindingManager fManager;
    QK_String fNames;
};

bool Write(const char* path, const QK_String& text) {
    std::ofstream file(path);
    file << text.View();
    file.close();
    if (!file)
        std::cerr << "Cannot write " << path << '\n';
    return file.good();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "Usage: make_key_bindings BINDINGS_FILE NAMES_FILE\n";
        return 2;
    }
    BindingTree tree;
    tree.AddGroup(tree.Root(), Command::Submenu("/Menus/Application/Panelvia=Panelvia", ApplicationMenuCommands));
    for (const Command& menu : MenuCommands()) {
        if (menu.fSubmenu != DebugMenuCommands)
            tree.AddGroup(tree.Root(), menu);
    }
    tree.AddGroup(tree.Root(), Command::Submenu("/Windows/MainLayer/Title=Main", MainLayerCommands));
    return Write(argv[1], tree.Json()) && Write(argv[2], tree.Names()) ? 0 : 1;
}
