/*
 * Sends a warning to the hook if the desktop is running, or else to standard error, where no text
 * may be null.
 */
#include "gui/window/toolkit_hooks.h"

#include <cstdio>

#include "platform/desktop.h"

void ShowWarning(const char* headline, const char* text, const char* detail) {
    if (gToolkitHooks.showWarning && Desktop::IsRunning())
        gToolkitHooks.showWarning(headline, text, detail);
    else
        std::fprintf(stderr, "%s\n%s\n%s\n", headline, text, detail);
}
