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
constexpr int kVersion = 2;

/// The default keys of the tools. The tools are scripts, which the program finds when it runs; a tool's label is
/// filled in then.
struct ToolKey {
    const char* fGroupKey;  ///< As the tool list names the group, without its default text.
    const char* fTool;      ///< The script's table.
    char fKey;
};

constexpr ToolKey kToolKeys[] = {
    {"/Tools/Group/Move", "QK_Move", 'M'},          {"/Tools/Group/Move", "QK_Camera", 'C'},
    {"/Tools/Group/Move", "QK_VideoTracking", 'K'}, {"/Tools/Group/Move", "QK_TranslatePoints", 'E'},
    {"/Tools/Group/Create", "QK_AddPanel", 'P'},    {"/Tools/Group/Create", "QK_CutPanels", 'X'},
    {"/Tools/Group/Create", "QK_Text", 'T'},        {"/Tools/Group/Draw", "QK_Freehand", 'F'},
    {"/Tools/Group/Draw", "QK_AddPoint", 'A'},      {"/Tools/Group/Draw", "QK_CreateShape", 'S'},
    {"/Tools/Group/Style", "QK_SelectShape", 'Q'},  {"/Tools/Group/Style", "QK_Eyedropper", 'I'},
    {"/Tools/Group/Bone", "QK_SelectBone", 'N'},    {"/Tools/Group/Bone", "QK_ManipulateBones", 'B'},
    {"/Tools/Group/Bone", "QK_OffsetBone", 'O'},    {"/Tools/Group/Bone", "QK_BoneStrength", 'G'},
    {"/Tools/Group/Bone", "QK_BindLayer", 'L'},     {"/Tools/Group/Bone", "QK_BindPoints", 'J'},
    {"/Tools/Group/Other", "QK_FollowCurve", 'W'},  {"/Tools/Group/Other", "QK_CurveProfile", 'R'},
};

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

    /// One group for each tool group, in the order of the table.
    void AddTools(QK_KeyBinding& parent) {
        QK_KeyBinding* group = nullptr;
        for (const ToolKey& tool : kToolKeys) {
            const QK_String groupName = QK_String(kToolGroupPrefix) + tool.fGroupKey;
            if (!group || group->fGroupNameKey != groupName) {
                group = parent.AddChild(std::make_unique<QK_KeyBinding>(true));
                group->fGroupNameKey = groupName;
            }
            QK_KeyBinding& action = *group->AddChild(std::make_unique<QK_KeyBinding>(false));
            action.fActionDescKey = QK_String(kToolActionPrefix) + tool.fTool;
            AddKey(action, {tool.fKey, 0});
        }
    }

private:
    QK_String NameOf(const Command& row) {
        fNames += ActionKeyOf(row) + "=" + QK_String(row.fLabel).RightAfterFirst('=') + "\n";
        return ActionKeyOf(row);
    }

    void AddAction(QK_KeyBinding& group, const Command& command) {
        QK_KeyBinding& action = *group.AddChild(std::make_unique<QK_KeyBinding>(false));
        action.fActionDescKey = NameOf(command);
        AddKey(action, command.fShortcut);
    }

    static void AddKey(QK_KeyBinding& action, Shortcut shortcut) {
        const QK_String tag = QK_String(QK_KeyBinding::kBaseTag) + " ";
        action.fKeyStrings.Add(tag + QK_KeyBinding::KeyCodeToKeyString(LowerCaseKey(shortcut.fKey)));
        action.fModifierStrings.Add(tag + QK_KeyBinding::ModifiersToModifiersString(shortcut.fModifiers));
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
    for (const Command& menu : MenuCommands()) {
        if (menu.fSubmenu != DebugMenuCommands)
            tree.AddGroup(tree.Root(), menu);
    }
    tree.AddGroup(tree.Root(), Command::Submenu("/Windows/MainLayer/Title=Main", MainLayerCommands));
    tree.AddTools(tree.Root());
    return Write(argv[1], tree.Json()) && Write(argv[2], tree.Names()) ? 0 : 1;
}
