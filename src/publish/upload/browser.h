#pragma once

#include <string>

/// Opens an http or https address in the user's browser: the program that BROWSER names, else the desktop's opener.
/// The address is one argument of the program, never read by a shell. False when nothing could be started.
bool OpenInBrowser(const std::string& address);
