#pragma once

#include "base/math/qk_rect.h"
#include "gui/window/qk_wnd.h"
#include "tests/gui/support/gui_test.h"

/// Waits until the desktop shows the window's content, and the title bar above it, wholly within `screen`; `content`
/// is where the content was last seen, in screen coordinates.
inline bool ShowsWhollyOn(const QK_Wnd& window, const QK_Rect& screen, QK_Rect& content) {
    return WaitFor([&] {
        QK_Point origin;
        window.WndToScreen(origin);
        content = RectAt(origin, window.Bounds().Size());
        return content.top >= screen.top + 10 && screen.Contains(content.LeftTop()) &&
               screen.Contains(content.RightBottom() - QK_Point(1, 1));
    });
}
