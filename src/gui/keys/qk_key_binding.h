#pragma once

#include <memory>
#include <vector>

#include "base/text/qk_string_list.h"

class QK_Handler;

/// The platforms that a binding applies to. None is all of them.
enum : unsigned { PLATFORM_MAC = 2, PLATFORM_WIN32 = 4, PLATFORM_WIN64 = 8, PLATFORM_LINUX = 16 };

/// What a binding is for, which decides the keys that it may have.
enum : int { BINDING_OTHER = 0, BINDING_MENU = 1, BINDING_TOOL = 2, BINDING_WINDOW = 3 };

/// The names of a tool's action and of its group begin with these.
constexpr const char* kToolActionPrefix = "[TOOL]";
constexpr const char* kToolGroupPrefix = "[TOOLGROUP]";

/// A node of the tree of keyboard shortcuts: an action with its keys, or a group of further nodes.
///
/// A node applies only once both SetIsSupportedProduct and SetIsSupportedPlatform have said so. Searches pass over
/// the nodes that do not, and all that is below them. Keys are lower-case characters or KEY_ codes; 0 is none.
class QK_KeyBinding {
public:
    using List = std::vector<QK_KeyBinding*>;

    /// The tags of the base default and of the user's choice among the entries. Any other tag is a language.
    static constexpr const char* kBaseTag = "EN";
    static constexpr const char* kUserTag = "User";

    explicit QK_KeyBinding(bool isGroup) : fIsGroup(isGroup) {}
    /// Makes the node as new.
    void Init(bool isGroup) { *this = QK_KeyBinding(isGroup); }
    /// Returns the child.
    QK_KeyBinding* AddChild(std::unique_ptr<QK_KeyBinding> child);
    int GetKeyBindingGroup() const;

    /// `product` is a list of words. The first that the node has decides: for it, or after a "-" against it.
    void SetIsSupportedProduct(const QK_String& product);
    void SetIsSupportedPlatform(unsigned platform);
    bool Applies() const { return fProductSupported && fPlatformSupported; }

    /// Gives the user's choice, or else the default of the language, or else the base default. The answer is whether
    /// the user has made a choice, even with `defaultsOnly`.
    bool GetBinding(int& key, unsigned& modifiers, bool defaultsOnly, const QK_String& language) const;
    bool GetUserBinding(int& key, unsigned& modifiers) const { return GetBinding(key, modifiers, false, kBaseTag); }
    /// Records the user's choice, or forgets it when it is the default. fKey and fModifiers are left to the caller.
    void SetCustomBinding(int key, unsigned modifiers);
    /// The effective key and modifiers, in the order in which actions are sorted.
    std::pair<int, unsigned> Shortcut() const { return {fKey, fModifiers}; }
    void SetRegistration(QK_Handler* handler, int message, bool wantsKeyDown, bool wantsKeyUp);

    // Searches of the subtree, this node included, depth first.

    /// Those that apply, groups before their children.
    List ApplicableNodes();
    /// Appends the actions that have a choice of the user's, whether they apply or not.
    static void GetCustomBindings(List& found, QK_KeyBinding* node);
    /// Appends; key 0 finds nothing.
    void GetBindingsWithKeyAndMods(int key, unsigned modifiers, List& found);
    bool IsBindingAvailable(int key, unsigned modifiers, QK_KeyBinding** conflict = nullptr);

    // The words of the file (key_binding_words.cpp)

    static QK_String PlatformString(unsigned platform);
    static unsigned PlatformFromString(const QK_String& words);
    static QK_String KeyCodeToKeyString(int key);
    static int KeyStringToKeyCode(const QK_String& name);
    static QK_String ModifiersToModifiersString(unsigned modifiers);
    static unsigned ModifiersStringToModifiers(const QK_String& words);

    /// The subtree as the text of a file, or else for diagnostics (key_binding_text.cpp). `indent` counts tabs.
    QK_String DescriptionWithIndent(int indent, bool json) const;

    bool fIsGroup;
    QK_String fProduct;  ///< Words; none is every product.
    unsigned fPlatform = 0;
    bool fProductSupported = false;
    bool fPlatformSupported = false;

    // Of an action.
    QK_String fActionDescKey;  ///< Its name: the key of a localised text, or kToolActionPrefix and a tool's name.
    QK_String fActionDesc;
    int fKey = 0;
    unsigned fModifiers = 0;
    /// The entries: each is a tag, a blank, and a key name or modifier words.
    QK_StringList fKeyStrings;
    QK_StringList fModifierStrings;
    bool fIsCustom = false;
    bool fReadOnly = false;  ///< Only carried through the file.
    QK_Handler* fHandler = nullptr;
    int fMessage = 0;
    bool fWantsKeyDown = true;
    bool fWantsKeyUp = false;

    // Of a group.
    QK_String fGroupNameKey;
    QK_String fGroupName;
    std::vector<std::unique_ptr<QK_KeyBinding>> fChildren;
};
