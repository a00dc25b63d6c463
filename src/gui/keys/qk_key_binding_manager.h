#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "base/io/qk_path.h"
#include "gui/keys/qk_key_binding.h"

/// A shortcut that is free to be taken.
struct QKKeyBindingSuggestion {
    int fKey = 0;
    unsigned fModifiers = 0;

    /// As "cmd-ctrl A".
    QK_String Description() const;
};

/// The keyboard shortcuts of the process: loads their tree, turns keys into messages for the handlers that have
/// registered for its actions, and checks and upgrades the user's files. It shows no alerts. For the main thread only.
class QK_KeyBindingManager {
public:
    /// Besides those of base/result_codes.h.
    static constexpr int kResultNoSuchAction = -4;
    static constexpr int kResultDamagedFile = -10;
    /// Given the tree of the defaults and the product, adds what the program knows only when it runs.
    using AdjustDefaults = std::function<void(QK_KeyBinding* root, const char* product)>;

    // The tree (qk_key_binding_manager.cpp)

    /// Replaces the shared manager; with none when the file does not load.
    static bool InitWithProduct(const char* product, const char* path, int version, bool includeMenus,
                                bool includeTools, bool clearDuplicates);
    static QK_KeyBindingManager* SharedMgr() { return sSharedMgr.get(); }
    /// Files that name a platform call this one "mac".
    static int DetectPlatform() { return PLATFORM_MAC; }

    /// Loads another tree, and carries the registrations over. Nothing changes when the file does not read or has
    /// another version; otherwise the old nodes are gone.
    bool UpdateBindings(const char* path);
    /// The text of the file, or else one for diagnostics.
    QK_String Description(bool json) const;

    // Each gives null when there is none. A null tree or parent is the shared manager's root.
    QK_KeyBinding* BindingForAction(const char* action) const;
    static QK_KeyBinding* BindingForAction(const char* action, QK_KeyBinding& tree);
    static QK_KeyBinding* BindingForGroup(const char* name, QK_KeyBinding* tree = nullptr);
    static QK_KeyBinding* AddGroupBinding(const char* name, const char* product, unsigned platform,
                                          QK_KeyBinding* parent = nullptr);
    bool IsBindingAvailable(int key, unsigned modifiers, QK_KeyBinding** conflict = nullptr) const;
    /// Empties the list first.
    void GetBindingsWithKeyAndMods(int key, unsigned modifiers, QK_KeyBinding::List& found) const;

    // Keys and their handlers (key_dispatch.cpp)

    /// kResultOk or kResultNoSuchAction. An action that wants both gets only presses.
    int RegisterBinding(const char* action, QK_Handler* handler, int message, bool wantsKeyDown, bool wantsKeyUp);
    void UnregisterBinding(const char* action, QK_Handler* handler);
    /// A handler must call this before it is destroyed.
    void UnregisterHandler(QK_Handler* handler);
    void UpdateKeyLists();
    /// After the keys of actions have been changed in place.
    void KeyListsChanged() { UpdateKeyLists(); }
    /// True when a handler has been given its message.
    bool ProcessKeyDown(int key, unsigned modifiers);
    bool ProcessKeyUp(int key, unsigned modifiers);

    // What may be a shortcut (key_binding_rules.cpp). `groupKind` is a BINDING_ constant.

    /// `reason` gets a text for the user.
    static bool IsValidBinding(int key, unsigned modifiers, int groupKind, QK_String* reason = nullptr);
    static bool IsKeyReservedBySystem(int key, unsigned modifiers);
    /// Both take the keys from the actions at fault, and answer whether there were any. Of two duplicates a default
    /// wins over the user's choice, and otherwise the first.
    static bool ClearInvalidBindings(QK_KeyBinding* tree, bool stopAtFirst);
    static bool ClearDuplicateBindings(QK_KeyBinding::List& seen, QK_KeyBinding* tree, bool stopAtFirst);
    /// Gives up to `count` + 1.
    void SuggestKeyBindings(int groupKind, std::vector<QKKeyBindingSuggestion>& suggestions, int count) const;
    std::optional<QKKeyBindingSuggestion> ValidatedSuggestion(int key, unsigned modifiers, int groupKind) const;

    // Files (key_binding_files.cpp)

    /// Null when the file does not read.
    static std::unique_ptr<QK_KeyBinding> RootBindingFromFile(const char* path, const char* product, int& version);
    /// From the first bytes alone; 0 when they do not tell.
    static int GetBindingsVersion(const char* path);
    /// kResultOk, kResultBadArgument without a path, kResultNotOpened without a file, or kResultDamagedFile.
    static int BindingsFileRequiresUpdate(const char* path, int version, const char* product, bool& needsUpdate,
                                          bool checkDuplicates);
    /// Rewrites a user's file of another version as the defaults with those of the user's choices that are still
    /// free, and keeps the old text beside it. After a failure the file is as it was.
    static bool UpdateBindingsFileToCurrentVersion(const char* userPath, const char* defaultPath, const char* product,
                                                   const AdjustDefaults& adjust = nullptr);
    /// Renames the file out of the way.
    static void ObsoleteBindingsFile(const char* path);

    QK_String fProductString;
    QK_Path fBindingsPath;
    std::unique_ptr<QK_KeyBinding> fRootBinding;
    int fVersion = 0;
    int fRunningPlatform = DetectPlatform();
    /// Set it around a batch of registrations, and call UpdateKeyLists after them.
    bool fDeferKeyLists = false;
    /// Whether the actions of menus and of tools are dispatched here.
    bool fIncludeMenus = false;
    bool fIncludeTools = false;
    bool fClearDuplicates = true;
    /// Keys are dispatched only while it is set.
    bool fInitialized = false;

    static std::unique_ptr<QK_KeyBindingManager> sSharedMgr;

private:
    static QK_String FileText(const QK_KeyBinding& root, int version);
    void AddToKeyLists(QK_KeyBinding& node);
    bool Dispatch(const QK_KeyBinding::List& list, int key, unsigned modifiers) const;

    // Sorted by key, and then by modifiers.
    QK_KeyBinding::List fKeyDownList;
    QK_KeyBinding::List fKeyUpList;
};
