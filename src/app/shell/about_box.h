#pragma once

class QK_Wnd;

/// Shows the version and the credits until a click or a key. With `seconds` above 0 it is the splash screen, which
/// shows neither and also closes by itself. Returns MSG_OK.
int AboutBox(QK_Wnd* owner, int seconds);

/// Shows the splash screen without waiting for it: it is on the screen when this returns, and goes after `seconds`
/// (while events are handled), at a click or a key, or when the returned window is closed, whichever comes first.
QK_Wnd* ShowSplash(QK_Wnd* owner, int seconds);
