#pragma once

// What the X library offers of the state of the connection to the display.

struct xcb_connection_t;

/// Whether the connection has broken, as when the server went away or the window manager had it closed. A null
/// connection has not.
bool IsBroken(xcb_connection_t* connection);

/// The X library ends the process when it finds the connection broken: `lost` runs first, on the thread that found it.
void BeforeTheX11LibraryEnds(void (*lost)());
