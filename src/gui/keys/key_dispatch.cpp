/*
 * Connects actions to handlers and sends a handler its message when a shortcut is pressed or
 * released. Registrations live on the nodes of the tree; UpdateKeyLists gathers the usable ones
 * into two lists sorted by shortcut, and Dispatch searches those. The lists hold plain pointers
 * into the tree, so they must be rebuilt after a change to a key, a registration or the tree
 * itself, before the next key event.
 */
#include <algorithm>

#include "base/message/qk_handler.h"
#include "base/message/qk_message.h"
#include "base/result_codes.h"
#include "gui/keys/key_names.h"
#include "gui/keys/qk_key_binding_manager.h"

namespace {

void ForgetHandler(QK_KeyBinding& node, const QK_Handler* handler) {
    if (node.fHandler == handler)
        node.SetRegistration(nullptr, 0, false, false);
    for (const auto& child : node.fChildren)
        ForgetHandler(*child, handler);
}

}  // namespace

int QK_KeyBindingManager::RegisterBinding(const char* action, QK_Handler* handler, int message, bool wantsKeyDown,
                                          bool wantsKeyUp) {
    QK_KeyBinding* binding = BindingForAction(action);
    if (!binding)
        return kResultNoSuchAction;
    binding->SetRegistration(handler, message, wantsKeyDown, wantsKeyUp);
    // While the lists are deferred, the caller has to run UpdateKeyLists once its registrations
    // are done.
    if (!fDeferKeyLists)
        UpdateKeyLists();
    return kResultOk;
}

void QK_KeyBindingManager::UnregisterBinding(const char* action, QK_Handler*) {
    RegisterBinding(action, nullptr, 0, false, false);
}

void QK_KeyBindingManager::UnregisterHandler(QK_Handler* handler) {
    // A null handler is kept out because it would match the nodes that have none.
    if (fRootBinding && handler)
        ForgetHandler(*fRootBinding, handler);
    UpdateKeyLists();
}

void QK_KeyBindingManager::AddToKeyLists(QK_KeyBinding& node) {
    // Leaving out a group drops its whole subtree.
    const bool leftOut = (!fIncludeMenus && node.fGroupNameKey.BeginsWith("/Menus/")) ||
                         (!fIncludeTools && node.fGroupNameKey.BeginsWith(kToolGroupPrefix));
    if (!node.Applies() || leftOut)
        return;
    if (node.fKey != 0 && node.fHandler && (node.fWantsKeyDown || node.fWantsKeyUp))
        (node.fWantsKeyDown ? fKeyDownList : fKeyUpList).push_back(&node);
    for (const auto& child : node.fChildren)
        AddToKeyLists(*child);
}

void QK_KeyBindingManager::UpdateKeyLists() {
    fKeyDownList.clear();
    fKeyUpList.clear();
    if (fRootBinding)
        AddToKeyLists(*fRootBinding);
    // Stable, so among equal shortcuts the first in the tree stays first, and that is the one
    // lower_bound finds.
    std::ranges::stable_sort(fKeyDownList, {}, &QK_KeyBinding::Shortcut);
    std::ranges::stable_sort(fKeyUpList, {}, &QK_KeyBinding::Shortcut);
}

bool QK_KeyBindingManager::Dispatch(const QK_KeyBinding::List& list, int key, unsigned modifiers) const {
    const std::pair shortcut(LowerCaseKey(key), modifiers);
    const auto found = std::ranges::lower_bound(list, shortcut, {}, &QK_KeyBinding::Shortcut);
    if (!fInitialized || found == list.end())
        return false;
    const QK_KeyBinding& action = **found;
    // lower_bound gives the first entry not below the shortcut, which may be a different one. The
    // handler can be gone if the lists were deferred.
    if (action.Shortcut() != shortcut || !action.fHandler || action.fMessage == 0)
        return false;
    QK_Message message(action.fMessage);
    // A handler could cause the lists to be rebuilt, so `action` is not used after this call.
    action.fHandler->HandleMessage(&message);
    return true;
}

bool QK_KeyBindingManager::ProcessKeyDown(int key, unsigned modifiers) {
    return Dispatch(fKeyDownList, key, modifiers);
}

bool QK_KeyBindingManager::ProcessKeyUp(int key, unsigned modifiers) {
    return Dispatch(fKeyUpList, key, modifiers);
}
