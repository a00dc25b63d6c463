/*
 * Decides which shortcuts an action may have, clears those in a tree that break the rules or
 * repeat another, and proposes free ones. Objection holds the rules in order, and IsValidBinding
 * turns its answer into a bool and a localised reason. The clean-up of invalid shortcuts and the
 * suggestions both go through IsValidBinding, so a rule added to Objection reaches them too. Keys
 * are compared as they stand and must already be in lower case.
 */
#include <algorithm>
#include <string_view>

#include "base/text/app_strings.h"
#include "gui/keys/key_names.h"
#include "gui/keys/qk_key_binding_manager.h"

namespace {

constexpr unsigned kShift = MODIFIER_SHIFT;
constexpr unsigned kCommand = MODIFIER_COMMAND;
constexpr unsigned kAlt = MODIFIER_OPTION;

// Matches on the exact set of modifiers: '3' with Shift+Command is reserved, '3' with Command
// alone is not.
struct ReservedShortcut {
    int key;
    unsigned modifiers;
};

// clang-format off
// Shift+Command+T is not among them: it shows the timeline.
constexpr ReservedShortcut kReservedBySystem[] = {
    {KEY_F8, 0}, {KEY_F9, 0}, {KEY_F10, 0}, {KEY_F11, 0}, {KEY_F12, 0},
    {KEY_F5, kCommand}, {'?', kCommand}, {'`', kCommand},
    {'3', kShift | kCommand}, {'4', kShift | kCommand}, {'`', kShift | kCommand}, {'q', kShift | kCommand},
    {'-', kAlt | kCommand}, {'/', kAlt | kCommand}, {'8', kAlt | kCommand}, {'=', kAlt | kCommand},
    {'d', kAlt | kCommand}, {'`', kAlt | kCommand}, {'q', kAlt | kCommand},
};
// clang-format on

/// The key and default of the text that says why not; null for a valid shortcut.
const char* Objection(int key, unsigned modifiers, int groupKind) {
    // Key 0 is no shortcut and breaks no rule, whatever the kind of group.
    if (key == 0)
        return nullptr;
    // The modifiers do not matter here: Command+space is refused as well. The range test relies on
    // the order of the KEY_ codes, so a code placed between the two ends becomes reserved.
    if ((key >= KEY_DOWN && key <= KEY_RETURN) || key == ' ') {
        return "/Strings/KeyBindings/KeysReservedForGeneralUse=The arrows, tab, space, return, enter, tab, delete, "
               "backspace, home, end, page up, page down and escape keys are reserved for general application use";
    }
    // The rules of the group come before the system's list, so a tool with Command+'`' gets the
    // text about Shift.
    if (groupKind == BINDING_TOOL && (modifiers & (kCommand | kAlt)))
        return "/Strings/KeyBindings/ToolKeysMayOnlyUseShift=Tool shortcuts may only include the Shift modifier";
    if (groupKind == BINDING_MENU && !(modifiers & kCommand))
        return "/Strings/KeyBindings/MenuKeysRequireCmdModifier=Menu commands must include the command key modifier";
    if (QK_KeyBindingManager::IsKeyReservedBySystem(key, modifiers)) {
        return "/Strings/KeyBindings/ReservedForUseByTheSystem=The shortcut you entered is reserved for use by the "
               "System";
    }
    if (key == '.' && modifiers == kCommand) {
        return "/Strings/KeyBindings/CommandPeriodIsReserved=Command period is reserved for Cancel buttons and similar "
               "actions in dialogs";
    }
    // Only plain Alt counts, so Alt+Shift+A passes.
    if (key == 'a' && modifiers == kAlt) {
        return "/Strings/KeyBindings/OptionAIsReserved=Alt/Option + A is reserved to trigger alternate buttons in "
               "dialogs, such as an \"Apply\" button";
    }
    return nullptr;
}

// The sets have to meet the rule of their kind, as otherwise Objection would turn down every key
// tried with them.
std::vector<unsigned> ModifiersToSuggest(int groupKind) {
    if (groupKind == BINDING_MENU)
        return {kCommand, kShift | kCommand, kAlt | kCommand};
    if (groupKind == BINDING_TOOL)
        return {0, kShift};
    return {kAlt, kAlt | kShift, kAlt | kShift | kCommand, kAlt | kCommand};
}

}  // namespace

bool QK_KeyBindingManager::IsKeyReservedBySystem(int key, unsigned modifiers) {
    return std::ranges::any_of(kReservedBySystem, [=](const ReservedShortcut& reserved) {
        return reserved.key == key && reserved.modifiers == modifiers;
    });
}

bool QK_KeyBindingManager::IsValidBinding(int key, unsigned modifiers, int groupKind, QK_String* reason) {
    const char* objection = Objection(key, modifiers, groupKind);
    // A valid shortcut leaves the reason as it was, and a caller that needs no text may pass null.
    if (objection && reason)
        *reason = AppString(objection);
    return !objection;
}

bool QK_KeyBindingManager::ClearInvalidBindings(QK_KeyBinding* tree, bool stopAtFirst) {
    bool found = false;
    for (size_t i = 0; tree && i < tree->fChildren.size() && !(found && stopAtFirst); ++i) {
        QK_KeyBinding& child = *tree->fChildren[i];
        if (child.fIsGroup) {
            // A group is entered even when it does not apply itself.
            found |= ClearInvalidBindings(&child, false);
        } else if (child.Applies() && !IsValidBinding(child.fKey, child.fModifiers, child.GetKeyBindingGroup())) {
            // The entries in fKeyStrings stay, so the text written to a file keeps the shortcut.
            child.fKey = 0;
            found = true;
        }
    }
    return found;
}

bool QK_KeyBindingManager::ClearDuplicateBindings(QK_KeyBinding::List& seen, QK_KeyBinding* tree, bool stopAtFirst) {
    if (!tree)
        return false;
    bool found = false;
    for (QK_KeyBinding* action : tree->ApplicableNodes()) {
        if (action->fKey == 0)
            continue;
        // The binary search needs `seen` sorted by Shortcut, so a list that is passed in with
        // entries must be sorted already.
        const auto earlier = std::ranges::lower_bound(seen, action->Shortcut(), {}, &QK_KeyBinding::Shortcut);
        if (earlier == seen.end() || (*earlier)->Shortcut() != action->Shortcut()) {
            seen.insert(earlier, action);
            continue;
        }
        // In this mode the duplicate is reported but not cleared.
        if (stopAtFirst)
            return true;
        found = true;
        // The earlier action keeps the shortcut, unless it has a default and the later one a
        // user's choice. Then the later one takes its place in `seen`, which stays sorted because
        // both have the same shortcut.
        QK_KeyBinding* loser = (*earlier)->fIsCustom && !action->fIsCustom ? std::exchange(*earlier, action) : action;
        // The loser is not in `seen` at this point, so zeroing its shortcut cannot upset the
        // order.
        loser->fKey = 0;
        loser->fModifiers = 0;
    }
    return found;
}

// Suggestions

QK_String QKKeyBindingSuggestion::Description() const {
    // Shift with the key 'g' gives "shift G".
    return QK_KeyBinding::ModifiersToModifiersString(fModifiers) + ' ' + ToAsciiUpper(static_cast<char>(fKey));
}

std::optional<QKKeyBindingSuggestion> QK_KeyBindingManager::ValidatedSuggestion(int key, unsigned modifiers,
                                                                                int groupKind) const {
    // Without a tree IsBindingAvailable answers false, so nothing is suggested.
    if (!IsValidBinding(key, modifiers, groupKind) || !IsBindingAvailable(key, modifiers))
        return std::nullopt;
    return QKKeyBindingSuggestion{key, modifiers};
}

void QK_KeyBindingManager::SuggestKeyBindings(int groupKind, std::vector<QKKeyBindingSuggestion>& suggestions,
                                              int count) const {
    constexpr std::string_view kKeys = "abcdefghijklmnopqrstuvwxyz1234567890";
    // A negative count becomes 0 here; converted to size_t as it is, it would turn into a huge
    // number.
    const size_t wanted = std::max(count, 0);
    suggestions.clear();
    for (const unsigned modifiers : ModifiersToSuggest(groupKind)) {
        // The keys are tried under one set of modifiers before the next set. With a count of 4 the
        // search ends at eight candidates: for menus, Command+A to Command+H if those are free.
        for (size_t i = 0; i < kKeys.size() && suggestions.size() < 2 * wanted; ++i) {
            if (const auto suggestion = ValidatedSuggestion(kKeys[i], modifiers, groupKind))
                suggestions.push_back(*suggestion);
        }
    }
    if (suggestions.size() > wanted)
        suggestions.erase(suggestions.begin(), suggestions.end() - (wanted + 1));
}
