/*
 * Sets a window's transient-for hint on the X server.
 */
#include "platform/qt/x11_owner.h"

#include <X11/Xutil.h>

void SetOwnerOnServer(_XDisplay* display, unsigned long owned, unsigned long owner) {
    if (!display)
        return;
    XSetTransientForHint(display, owned, owner);
    // Xlib buffers requests, so the hint could otherwise wait for a later call.
    XFlush(display);
}
