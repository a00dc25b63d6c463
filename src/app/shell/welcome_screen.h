#pragma once

class QK_Wnd;

/// Shows the welcome picture until a click or a key. Returns MSG_OK.
int WelcomeScreen(QK_Wnd* owner);
