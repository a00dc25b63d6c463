#include "gui/window/qk_screen.h"

#include "gui/window/qk_wnd.h"
#include "platform/desktop.h"

namespace {

QK_Rect WithOuterEdges(const QK_Rect& rect) {
    return {rect.left, rect.top, rect.right + 1, rect.bottom + 1};
}

QKScreenInfo MainScreen() {
    QKScreenInfo info;
    QK_Screen::ScreenInfoAtIndex(0, info);
    return info;
}

}  // namespace

int QK_Screen::ScreenCount() {
    return static_cast<int>(Desktop::Screens().size());
}

bool QK_Screen::ScreenInfoAtIndex(int index, QKScreenInfo& info) {
    const auto screens = Desktop::Screens();
    if (index < 0 || index >= static_cast<int>(screens.size()))
        return false;
    info = {.fFrame = WithOuterEdges(screens[index].frame),
            .fSafeFrame = WithOuterEdges(screens[index].usableFrame),
            .fIsMain = index == 0,
            .fValid = true};
    return true;
}

bool QK_Screen::ScreenInfoAtPoint(QK_Point point, QKScreenInfo& info) {
    // By the true frames: the wider ones overlap, and would give a window at the edge of a screen to its neighbour.
    const auto screens = Desktop::Screens();
    for (size_t index = 0; index < screens.size(); ++index) {
        if (screens[index].frame.Contains(point))
            return ScreenInfoAtIndex(static_cast<int>(index), info);
    }
    return false;
}

bool QK_Screen::ScreenInfoForWnd(const QK_Wnd* window, QKScreenInfo& info) {
    if (!window)
        return false;
    QK_Point origin;
    window->WndToScreen(origin);
    return ScreenInfoAtPoint(origin, info);
}

QK_Rect QK_Screen::MainScreenBounds() {
    return MainScreen().fFrame;
}

QK_Rect QK_Screen::MainScreenSafeBounds() {
    return MainScreen().fSafeFrame;
}

int QK_Screen::MainScreenHeight() {
    return MainScreenBounds().Height() - 1;
}

QK_Rect QK_Screen::Bounds() {
    QK_Rect all = MainScreenBounds();
    for (const Desktop::Screen& screen : Desktop::Screens())
        all.Accumulate(WithOuterEdges(screen.frame));
    return all;
}
