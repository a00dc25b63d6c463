#pragma once

#include <functional>

#include "gui/keys/qk_key_binding_manager.h"

/// What the shortcut editor needs of the application. Each may be left empty.
struct KeyBindingHost {
    /// The setting that names the user's file, with its extension; it is empty for the defaults.
    QK_String* fileName = nullptr;
    /// Adds the actions of the tools to a tree that is being upgraded.
    QK_KeyBindingManager::AdjustDefaults adjustDefaults;
    /// The shared tree has changed: the tools read their shortcuts again, and add the actions that it lacks.
    std::function<void()> updateToolBindings;
    /// The user chose another set of shortcuts, and `fileName` names it: the choice is written to the settings at once.
    std::function<void()> keepFileName;
};

inline KeyBindingHost gKeyBindingHost;
