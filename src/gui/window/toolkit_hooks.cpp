#include "gui/window/toolkit_hooks.h"

#include <cstdio>

void ShowWarning(const char* headline, const char* text, const char* detail) {
    if (gToolkitHooks.showWarning)
        gToolkitHooks.showWarning(headline, text, detail);
    else
        std::fprintf(stderr, "%s\n%s\n%s\n", headline, text, detail);
}
