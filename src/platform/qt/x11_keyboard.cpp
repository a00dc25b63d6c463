/*
 * Turns on Xkb's detectable auto-repeat for one display connection.
 */
#include "platform/qt/x11_keyboard.h"

#include <X11/XKBlib.h>

void SuppressRepeatedReleases(_XDisplay* display) {
    if (display)
        XkbSetDetectableAutoRepeat(display, True, nullptr);
}
