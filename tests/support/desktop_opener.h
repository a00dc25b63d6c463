#pragma once

#include <string>
#include <vector>

/// Puts a stand-in for the desktop's opener of files and addresses first on the PATH, for this process and the
/// programs that it starts, so that no test opens a movie player or a browser on the developer's desktop. The
/// stand-in hands web addresses to `$BROWSER` when a test sets one, and logs what it was given.
void InstallDesktopOpenerStandIn(const std::string& folder);

/// What the desktop was asked to open so far, oldest first.
std::vector<std::string> OpenedOnTheDesktop();

/// From now on the stand-in ends with that status once it has logged a file, as the real opener ends with 3 where no
/// program opens files of its kind. 0 is success again.
void SetDesktopOpenerStatus(int status);
