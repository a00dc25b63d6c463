#pragma once

inline constexpr const char* kAppName = "Panelvia";
inline constexpr const char* kAppVersion = "1.3";
inline constexpr const char* kAppBuildNumber = "14633";
inline constexpr const char* kDocumentExtension = ".plix";
/// Ends the heading of every saved document.
inline constexpr const char* kDocumentNotice = "Norvale";
/// The product that shortcut files name.
inline constexpr const char* kKeyBindingProduct = "Pro Panelvia";

// Metadata of a document's first layer: how it was being shown when it was saved.
inline constexpr const char* kViewModeKey = "plix_view_mode";
inline constexpr const char* kCurrentSceneKey = "plix_cur_scene";
