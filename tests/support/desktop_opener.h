#pragma once

#include <string>
#include <vector>

/// Puts a stand-in for the desktop's opener of files and addresses first on the PATH, for this process and the
/// programs that it starts, so that no test opens a movie player or a browser on the developer's desktop. The
/// stand-in hands web addresses to `$BROWSER` when a test sets one, and logs what it was given.
void InstallDesktopOpenerStandIn(const std::string& folder);

/// What the desktop was asked to open so far, oldest first.
std::vector<std::string> OpenedOnTheDesktop();
