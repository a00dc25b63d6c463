#pragma once

#include "base/app_identity.h"

inline constexpr const char* kDocumentExtension = ".plix";
/// Ends the heading of every saved document.
inline constexpr const char* kDocumentNotice = "Norvale";
/// The product that shortcut files name.
inline constexpr const char* kKeyBindingProduct = "Pro Panelvia";

// Metadata of a document's first layer: how it was being shown when it was saved.
inline constexpr const char* kViewModeKey = "plix_view_mode";
inline constexpr const char* kCurrentSceneKey = "plix_cur_scene";

/// The preference behind "Automatically check for updates", false when missing: the launch asks the update feed only
/// while it is set.
inline constexpr const char* kAutomaticUpdatesKey = "AutomaticallyCheckForUpdates";
/// True: the updates are looked for on the support host's private feed in place of the public one.
inline constexpr const char* kPrivateUpdateFeedKey = "EnablePrivateUpdateFeed";
