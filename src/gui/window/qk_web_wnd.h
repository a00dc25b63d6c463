#pragma once

#include "gui/window/qk_wnd.h"

/// A window that holds nothing but a web page. It posts NOTIFY_WEB_WINDOW_CLOSED as it closes.
class QK_WebWnd : public QK_Wnd {
public:
    QK_WebWnd(const char* title, const char* url, QK_Rect rect, bool resizable, unsigned kind, QK_Wnd* owner);

    /// Shows the window in the middle of its owner's screen.
    void Go();
    void OnClose() override;
};
