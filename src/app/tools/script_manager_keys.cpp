/*
 * Keeps a key binding for each real tool, filed under the binding of the tool's group. Tools and
 * bindings are matched by an action name made from the tool's table name. One method works on the
 * shared tree and copies shortcuts back to the tools; the other only fills gaps in a tree it is
 * given.
 */
#include "app/tools/script_manager.h"
#include "app/tools/tool_script.h"
#include "base/text/app_strings.h"
#include "gui/keys/qk_key_binding_manager.h"

namespace {

using Manager = QK_KeyBindingManager;

QK_String ActionName(const ToolScript& tool) {
    // The table name is the link to a stored shortcut: a script that renames its table gets a new
    // binding without a key.
    return QK_String(kToolActionPrefix) + tool.fTableName;
}

/// "[TOOLGROUP]" and the group's key without its default text.
QK_String GroupName(const ToolScript& tool) {
    QK_String key = tool.fGroupKey.IsEmpty() ? QK_String(AppStringFromKey("/Tools/Group/Other")) : tool.fGroupKey;
    // A key such as "/Tools/Group/Draw=Draw" is cut to "/Tools/Group/Draw", so a changed default
    // text still finds the same group.
    if (key.View().find('=') != std::string_view::npos)
        key = key.LeftToLast('=');
    return QK_String(kToolGroupPrefix) + key;
}

/// The group's binding under `root` (null: the shared tree), made when there is none.
QK_KeyBinding* GroupBinding(const ToolScript& tool, QK_KeyBinding* root, const char* product, unsigned platform) {
    const QK_String name = GroupName(tool);
    QK_KeyBinding* group = Manager::BindingForGroup(name, root);
    if (!group) {
        group = Manager::AddGroupBinding(name, product, platform, root);
        // The label is set on a newly made group only; one that was found keeps its own. Adding
        // may give null, which both callers check.
        if (group)
            group->fGroupName = tool.fGroupLabel;
    }
    return group;
}

/// An action without a key, which the user may give one.
void AddToolBinding(QK_KeyBinding& group, const ToolScript& tool, const char* product, unsigned platform) {
    auto binding = std::make_unique<QK_KeyBinding>(false);
    binding->fActionDescKey = ActionName(tool);
    binding->fActionDesc = tool.fLabel;
    binding->fWantsKeyDown = true;
    binding->fWantsKeyUp = false;
    binding->SetIsSupportedPlatform(platform);
    binding->SetIsSupportedProduct(product);
    group.AddChild(std::move(binding));
}

}  // namespace

void ScriptManager::UpdateToolKeyBindings() {
    Manager* manager = Manager::SharedMgr();
    if (!manager)
        return;
    for (const auto& tool : fToolScripts) {
        if (tool->fIsSpacer)
            continue;
        // For a known action the binding rules: its shortcut is copied to the tool, and only the
        // description is refreshed from the script.
        if (QK_KeyBinding* binding = manager->BindingForAction(ActionName(*tool))) {
            binding->fActionDesc = tool->fLabel;
            const auto [key, modifiers] = binding->Shortcut();
            tool->fKeyCode = key;
            tool->fModifiers = int(modifiers);
            continue;
        }
        // A tool without a binding has no shortcut, so both values are cleared.
        tool->fKeyCode = 0;
        tool->fModifiers = 0;
        QK_KeyBinding* group =
            GroupBinding(*tool, nullptr, manager->fProductString, unsigned(manager->fRunningPlatform));
        if (group)
            AddToolBinding(*group, *tool, "", unsigned(manager->fRunningPlatform));
    }
}

void ScriptManager::AdjustKeyBindings(QK_KeyBinding* root, const char* product) {
    if (!root)
        return;
    const auto platform = unsigned(Manager::DetectPlatform());
    for (const auto& tool : fToolScripts) {
        // Tools already in this tree are skipped, so existing shortcuts stay as they are.
        if (tool->fIsSpacer || Manager::BindingForAction(ActionName(*tool), *root))
            continue;
        if (QK_KeyBinding* group = GroupBinding(*tool, root, product, platform))
            AddToolBinding(*group, *tool, product, platform);
    }
}
