#pragma once

#include "base/io/qk_path.h"

/// The support files that come with the program, or the sub-folder `name` of them.
QK_Path BuiltInSupportFolder(const char* name = nullptr);
/// The same among the user's own content; empty when the user has no content folder.
QK_Path UserSupportFolder(const char* name = nullptr);

inline constexpr const char* kBrushesFolder = "brushes";
inline constexpr const char* kManualsFolder = "Manuals";
inline constexpr const char* kWordBalloonsFolder = "Word Balloons";
inline constexpr const char* kHTMLStylesFolder = "HTML Export Styles";
inline constexpr const char* kTemplatesFolder = "Templates";
/// Holds the sub-folders "utility", "menu", "tool" and "modules", both among the program's files and the user's.
inline constexpr const char* kScriptsFolder = "scripts";
