/*
 * Loads the tree of shortcuts from a file, keeps it with the settings it was loaded under, and
 * answers searches on it. InitWithProduct builds a manager and publishes it as the shared one only
 * if the file loads; UpdateBindings can also load a file into an existing manager. Nodes belong to
 * the tree, so pointers to them end when a successful UpdateBindings replaces it. The static group
 * functions fall back on the shared manager's tree when they are given none.
 */
#include "gui/keys/qk_key_binding_manager.h"

#include <cstdint>

#include "gui/keys/key_names.h"

namespace {

QK_KeyBinding* TreeOrSharedRoot(QK_KeyBinding* tree) {
    const QK_KeyBindingManager* shared = QK_KeyBindingManager::SharedMgr();
    // Still null when there is neither a tree nor a shared manager, so the callers test the
    // result.
    return tree || !shared ? tree : shared->fRootBinding.get();
}

QK_KeyBinding* FindNode(QK_KeyBinding& node, bool isGroup, const char* name) {
    // What lies below a node that does not apply is not found either, even by its exact name.
    if (!node.Applies())
        return nullptr;
    if (node.fIsGroup == isGroup && (isGroup ? node.fGroupNameKey : node.fActionDescKey) == name)
        return &node;
    for (const auto& child : node.fChildren) {
        if (QK_KeyBinding* found = FindNode(*child, isGroup, name))
            return found;
    }
    return nullptr;
}

void CarryRegistrations(QK_KeyBinding& oldRoot, QK_KeyBinding& newRoot) {
    for (const QK_KeyBinding* old : oldRoot.ApplicableNodes()) {
        // Matched by name: an action that is missing from the new tree, or does not apply there,
        // loses its registration.
        if (QK_KeyBinding* action = old->fHandler ? FindNode(newRoot, false, old->fActionDescKey) : nullptr)
            action->SetRegistration(old->fHandler, old->fMessage, old->fWantsKeyDown, old->fWantsKeyUp);
    }
}

}  // namespace

std::unique_ptr<QK_KeyBindingManager> QK_KeyBindingManager::sSharedMgr;

bool QK_KeyBindingManager::InitWithProduct(const char* product, const char* path, int version, bool includeMenus,
                                           bool includeTools, bool clearDuplicates) {
    auto manager = std::make_unique<QK_KeyBindingManager>();
    manager->fProductString = product;
    manager->fVersion = version;
    manager->fIncludeMenus = includeMenus;
    manager->fIncludeTools = includeTools;
    manager->fClearDuplicates = clearDuplicates;
    manager->fInitialized = manager->UpdateBindings(path);
    // A failed load also drops the manager that was shared before.
    sSharedMgr = manager->fInitialized ? std::move(manager) : nullptr;
    return sSharedMgr != nullptr;
}

bool QK_KeyBindingManager::UpdateBindings(const char* path) {
    int version = 0;
    std::unique_ptr<QK_KeyBinding> root = RootBindingFromFile(path, fProductString, version);
    // Refused before anything is changed, so the old tree and its key lists stay in use.
    if (!root || version != fVersion)
        return false;
    // Comes before the duplicates, so that an invalid shortcut cannot take its keys from a valid
    // action.
    ClearInvalidBindings(root.get(), false);
    // Has to happen while the old tree is alive; the assignment to fRootBinding destroys it.
    if (fRootBinding)
        CarryRegistrations(*fRootBinding, *root);
    if (QK_KeyBinding::List seen; fClearDuplicates)
        ClearDuplicateBindings(seen, root.get(), false);
    fRootBinding = std::move(root);
    fBindingsPath = QK_Path(path);
    // Until this runs, the key lists still point into the destroyed tree.
    UpdateKeyLists();
    return true;
}

QK_String QK_KeyBindingManager::Description(bool json) const {
    if (!fRootBinding)
        return {};
    if (json)
        return FileText(*fRootBinding, fVersion);
    return QK_String::StringWithFormat("QK_KeyBindingManager <0x%ju> :\nSettings version: %d\n\troot ",
                                       static_cast<uintmax_t>(reinterpret_cast<uintptr_t>(this)), fVersion) +
           fRootBinding->DescriptionWithIndent(0, false);
}

QK_KeyBinding* QK_KeyBindingManager::BindingForAction(const char* action) const {
    return fRootBinding ? BindingForAction(action, *fRootBinding) : nullptr;
}

QK_KeyBinding* QK_KeyBindingManager::BindingForAction(const char* action, QK_KeyBinding& tree) {
    return action ? FindNode(tree, false, action) : nullptr;
}

QK_KeyBinding* QK_KeyBindingManager::BindingForGroup(const char* name, QK_KeyBinding* tree) {
    tree = TreeOrSharedRoot(tree);
    return tree && name ? FindNode(*tree, true, name) : nullptr;
}

QK_KeyBinding* QK_KeyBindingManager::AddGroupBinding(const char* name, const char* product, unsigned platform,
                                                     QK_KeyBinding* parent) {
    parent = TreeOrSharedRoot(parent);
    if (!parent || !name)
        return nullptr;
    QK_KeyBinding* group = parent->AddChild(std::make_unique<QK_KeyBinding>(true));
    group->fGroupNameKey = name;
    group->fGroupName = GroupNameForKey(name);
    group->fPlatform = platform;
    group->fProduct = product;
    // A new node applies nowhere until both calls are made. They compare against fPlatform and
    // fProduct, which must be set first.
    group->SetIsSupportedPlatform(DetectPlatform());
    group->SetIsSupportedProduct(product);
    return group;
}

bool QK_KeyBindingManager::IsBindingAvailable(int key, unsigned modifiers, QK_KeyBinding** conflict) const {
    // The search of the tree sets `conflict` only when it finds one.
    if (conflict)
        *conflict = nullptr;
    // Without a tree no shortcut counts as available.
    return fRootBinding && fRootBinding->IsBindingAvailable(key, modifiers, conflict);
}

void QK_KeyBindingManager::GetBindingsWithKeyAndMods(int key, unsigned modifiers, QK_KeyBinding::List& found) const {
    // The search of the tree appends, so the results of an earlier call must go first.
    found.clear();
    if (fRootBinding)
        fRootBinding->GetBindingsWithKeyAndMods(key, modifiers, found);
}
