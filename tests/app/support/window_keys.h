#pragma once

// Keys for the windows of a program that runs beside the test, on the display that DISPLAY names.

#include <sys/types.h>

#include <string>
#include <vector>

/// The X ids of the shown windows of the program with process id `pid` whose title is exactly `title`, found in one
/// walk of the window tree. Windows that close during the walk, as those of other tests that share the display do, are
/// passed over: a search that stops at the first of them, as xdotool's does with an X error, finds nothing at all,
/// which is no answer about the windows that are still there.
std::vector<std::string> ShownWindowsTitled(pid_t pid, const std::string& title);

/// Presses and releases a key in xdotool's spelling ("Return", "n", "ctrl+q") in the window with that X id, as events
/// sent to that window alone. The server's keyboard is left as it was, so no key stays down there for the windows
/// that come later, whichever window takes the focus meanwhile. xdotool's own "key --window" presses through the
/// keyboard when the window has the focus and sends to the window when it has not, deciding again for every press
/// and release: a press that opens a dialog, which takes the focus, leaves its key and modifiers held down, repeating,
/// and every program started on the display afterwards takes them for the user's. False when the window is gone or
/// the key unknown.
bool SendKeyToWindow(const std::string& window, const std::string& chord);

/// The names of the keys that the server holds down, as a keyboard that nobody touches holds none.
std::vector<std::string> KeysHeldDown();

/// Asks the window manager to close the window with that X id, as a click on its close box does, without the keyboard,
/// whose keys would go to whichever window has the focus. False when the request could not be sent.
bool CloseWithTheCloseBox(const std::string& window);
