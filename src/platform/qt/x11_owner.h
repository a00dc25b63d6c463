#pragma once

// Apart from the Qt code, whose names clash with the macros of Xlib.

struct _XDisplay;

/// Tells the window manager that the window `owned` belongs to `owner`, which it keeps it above.
void SetOwnerOnServer(_XDisplay* display, unsigned long owned, unsigned long owner);
