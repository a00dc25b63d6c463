/*
 * Implements a node of the shortcut tree: whether it applies, which key and modifiers its entries
 * give, and the searches of its subtree. The entries are the stored form, tagged texts such as "EN
 * a" or "User b"; fKey and fModifiers are the effective values that the searches compare.
 * GetBinding reads the entries and SetCustomBinding rewrites the user's, but neither sets the
 * effective values by itself, so the caller has to keep the two in step.
 */
#include "gui/keys/qk_key_binding.h"

#include <optional>

#include "base/text/app_strings.h"

namespace {

/// -1 when no entry has the tag.
int FindEntry(const QK_StringList& entries, const QK_String& tag) {
    for (int index = 0; index < entries.Count(); ++index) {
        // The blank keeps a tag from matching a longer one that begins with it. Of two entries
        // with the same tag the first counts.
        if (QK_String(entries[index]).BeginsWith(tag + ' '))
            return index;
    }
    return -1;
}

QK_String ResolveEntries(const QK_StringList& entries, bool defaultsOnly, const QK_String& language) {
    int index = defaultsOnly ? -1 : FindEntry(entries, QK_KeyBinding::kUserTag);
    if (index < 0)
        index = FindEntry(entries, language);
    if (index < 0)
        index = FindEntry(entries, QK_KeyBinding::kBaseTag);
    // Drops the tag: "EN alt shift" leaves "alt shift".
    return QK_String(entries[index]).RightAfterFirst(' ');
}

/// Without a text, removes the entry.
void SetUserEntry(QK_StringList& entries, const std::optional<QK_String>& text) {
    const int index = FindEntry(entries, QK_KeyBinding::kUserTag);
    if (!text) {
        entries.RemoveAt(index);
        return;
    }
    const QK_String entry = QK_String(QK_KeyBinding::kUserTag) + ' ' + *text;
    // A new choice has to replace the old one; appended after it, it would be hidden, since
    // FindEntry stops at the first.
    if (index < 0)
        entries.Add(entry);
    else
        entries.ReplaceAt(index, entry);
}

bool HasUserEntry(const QK_KeyBinding& action) {
    // An entry in one of the two lists is enough.
    return FindEntry(action.fKeyStrings, QK_KeyBinding::kUserTag) >= 0 ||
           FindEntry(action.fModifierStrings, QK_KeyBinding::kUserTag) >= 0;
}

void CollectApplicable(QK_KeyBinding& node, QK_KeyBinding::List& found) {
    // A node that does not apply hides its children, even those that would apply themselves.
    if (!node.Applies())
        return;
    found.push_back(&node);
    for (const auto& child : node.fChildren)
        CollectApplicable(*child, found);
}

}  // namespace

QK_KeyBinding* QK_KeyBinding::AddChild(std::unique_ptr<QK_KeyBinding> child) {
    // The pointer stays valid when fChildren grows, since the vector moves only the owning
    // pointers.
    return fChildren.emplace_back(std::move(child)).get();
}

int QK_KeyBinding::GetKeyBindingGroup() const {
    // The kind follows from the node's own name, not from the group it is in.
    const QK_String& name = fIsGroup ? fGroupNameKey : fActionDescKey;
    if (name.BeginsWith("/Menus"))
        return BINDING_MENU;
    if (name.BeginsWith(fIsGroup ? kToolGroupPrefix : kToolActionPrefix))
        return BINDING_TOOL;
    return name.BeginsWith("/Windows") || name.BeginsWith("/Dialogs") ? BINDING_WINDOW : BINDING_OTHER;
}

void QK_KeyBinding::SetIsSupportedProduct(const QK_String& product) {
    fProductSupported = product.IsEmpty() || fProduct.IsEmpty();
    if (fProductSupported)
        return;
    const QK_StringList ownWords = fProduct.Split(" ");
    // For a node with "pro lite", the list "-lite pro" stops at "-lite" and the node is not
    // supported; "pro -lite" stops at "pro" and it is. If no word matches, it stays unsupported.
    for (const QK_String& word : product.Split(" ")) {
        const bool negated = word.BeginsWith("-");
        if (ownWords.Contains(negated ? word.RightAfterFirst('-') : word)) {
            fProductSupported = !negated;
            return;
        }
    }
}

void QK_KeyBinding::SetIsSupportedPlatform(unsigned platform) {
    // One common bit is enough: 8 matches a node with 12.
    fPlatformSupported = platform == 0 || fPlatform == 0 || (platform & fPlatform) != 0;
}

void QK_KeyBinding::SetRegistration(QK_Handler* handler, int message, bool wantsKeyDown, bool wantsKeyUp) {
    fHandler = handler;
    fMessage = message;
    fWantsKeyDown = wantsKeyDown;
    fWantsKeyUp = wantsKeyUp;
}

// Entries

bool QK_KeyBinding::GetBinding(int& key, unsigned& modifiers, bool defaultsOnly, const QK_String& language) const {
    // Key and modifiers are resolved apart, so a user's entry for only one of them is combined
    // with a default for the other.
    key = KeyStringToKeyCode(ResolveEntries(fKeyStrings, defaultsOnly, language));
    modifiers = ModifiersStringToModifiers(ResolveEntries(fModifierStrings, defaultsOnly, language));
    return HasUserEntry(*this);
}

void QK_KeyBinding::SetCustomBinding(int key, unsigned modifiers) {
    int defaultKey = 0;
    unsigned defaultModifiers = 0;
    GetBinding(defaultKey, defaultModifiers, true, AppLocale());
    fIsCustom = key != defaultKey || modifiers != defaultModifiers;
    // Both entries are written or removed together. With the default Alt+A, choosing Alt+B adds
    // "User b" and "User alt", and choosing Alt+A again removes them.
    SetUserEntry(fKeyStrings, fIsCustom ? std::optional(KeyCodeToKeyString(key)) : std::nullopt);
    SetUserEntry(fModifierStrings, fIsCustom ? std::optional(ModifiersToModifiersString(modifiers)) : std::nullopt);
}

// Searches

QK_KeyBinding::List QK_KeyBinding::ApplicableNodes() {
    List found;
    CollectApplicable(*this, found);
    return found;
}

void QK_KeyBinding::GetCustomBindings(List& found, QK_KeyBinding* node) {
    if (!node)
        return;
    if (HasUserEntry(*node))
        found.push_back(node);
    for (const auto& child : node->fChildren)
        GetCustomBindings(found, child.get());
}

void QK_KeyBinding::GetBindingsWithKeyAndMods(int key, unsigned modifiers, List& found) {
    // Key 0 would otherwise match the actions without a shortcut.
    if (key == 0 || !Applies())
        return;
    if (!fIsGroup && fKey == key && fModifiers == modifiers)
        found.push_back(this);
    for (const auto& child : fChildren)
        child->GetBindingsWithKeyAndMods(key, modifiers, found);
}

bool QK_KeyBinding::IsBindingAvailable(int key, unsigned modifiers, QK_KeyBinding** conflict) {
    List users;
    GetBindingsWithKeyAndMods(key, modifiers, users);
    // A free shortcut leaves `conflict` as it was, so the caller has to set it beforehand.
    if (conflict && !users.empty())
        *conflict = users.front();
    return users.empty();
}
