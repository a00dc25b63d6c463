#pragma once

#include <string_view>
#include <utility>
#include <vector>

#include "base/io/qk_path.h"

/// One balloon document that the text options offer, and the name that its menu item shows.
struct BalloonStyleEntry {
    QK_Path fPath;
    QK_String fDisplayName;
};

/// The key and display name pairs of a "Styles.txt": "key=Display name" lines; empty lines and those that begin with
/// "#" are skipped, as are lines without "=", without a key or without a name.
std::vector<std::pair<QK_String, QK_String>> ParseBalloonStyleNames(std::string_view text);

/// The balloon documents of the folders in turn, each named by the first unused pair of the folders' "Styles.txt"
/// whose key is its base name, or else by that base name. Empty folders are skipped.
std::vector<BalloonStyleEntry> ListBalloonStyles(const std::vector<QK_Path>& folders);
