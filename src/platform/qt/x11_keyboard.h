#pragma once

// Apart from the Qt code, whose names clash with the macros of Xlib.

struct _XDisplay;

/// Has the X server repeat only the press of a held key. Qt's own guess at which releases are repeats fails when the
/// machine is busy.
void SuppressRepeatedReleases(_XDisplay* display);
