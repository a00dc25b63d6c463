#pragma once

// Apart from the Qt code, whose names clash with the macros of Xlib.

#include <cstdint>

struct _XDisplay;

/// Which of the pointer's buttons are held, followed in the X events as they are read from the server, in order and
/// before Qt has merged any of the moves queued behind them.
class X11HeldButtons {
public:
    /// Without a display only the core protocol's buttons are followed.
    explicit X11HeldButtons(_XDisplay* display);

    /// Takes note of a press or a release of a button that drags, in an xcb event of the core protocol or of the input
    /// extension; a wheel's notches are no drag. True when whether any button is held has changed.
    bool Note(const void* xcbEvent);
    bool AnyHeld() const { return fHeld != 0; }

private:
    int fInputOpcode = -1;  ///< the input extension's major opcode, -1 without it
    uint32_t fHeld = 0;     ///< bit n - 1 for button n
};
