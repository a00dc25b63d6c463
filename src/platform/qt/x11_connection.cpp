#include "platform/qt/x11_connection.h"

#include <X11/Xlib.h>
#include <xcb/xcb.h>

#include <cstdio>

namespace {

void (*gLost)() = nullptr;

/// The X library ends the process once this returns. Its own handler, which this replaces, only said why.
int OnBrokenConnection(Display* display) {
    std::fprintf(stderr, "The connection to the X server \"%s\" broke.\n", DisplayString(display));
    if (gLost)
        gLost();
    return 0;
}

}  // namespace

bool IsBroken(xcb_connection_t* connection) {
    return connection && xcb_connection_has_error(connection) != 0;
}

void BeforeTheX11LibraryEnds(void (*lost)()) {
    gLost = lost;
    XSetIOErrorHandler(OnBrokenConnection);
}
