#pragma once

#include <string>

/// Removes the folders that publishing left in the temporary folder `temporary` when the program ended before it
/// could remove them itself. Only folders that are plainly a publish's own go: named as a publish names its folder,
/// a folder rather than a link, the user's own and closed to everyone else, and unchanged for a day, so that a publish
/// of another copy of the program that still runs keeps its folder.
void RemoveLeftPublishFolders(const std::string& temporary);

/// "PanelviaTemp-" followed by a UUID in capitals, as a publish names its folder.
bool IsPublishFolderName(const std::string& name);
