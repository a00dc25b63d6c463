#pragma once

class QK_Wnd;

/// Shows the version and the credits until a click or a key. With `seconds` above 0 it is the splash screen, which
/// shows neither and also closes by itself. Returns MSG_OK.
int AboutBox(QK_Wnd* owner, int seconds);
