#pragma once

#include "base/math/rgb_color.h"
#include "gui/window/qk_wnd.h"

class QK_ScrollingView;
class QKi_ConsoleView;

/// The floating window that shows what scripts print. The first output opens it, and closing it forgets its lines.
/// Install it with `QK_Lua::SetConsole(QK_LuaConsole::AddMessage)`. Main thread only.
class QK_LuaConsole : public QK_Wnd {
public:
    ~QK_LuaConsole() override;

    /// Appends each line of the text, and scrolls to the last once the main thread is back at its events. The same
    /// text in the same colour straight after itself is counted on its last line instead.
    static void AddMessage(const char* text, rgb_color color);
    static void ShutdownConsole();

    void OnCreate() override;
    void GetMinMaxSize(QK_Point* min, QK_Point* max) override;

    const QKi_ConsoleView& View() const { return *fView; }
    /// Where the lines are scrolled to: at the last line only once they have been shown.
    QK_Point ScrollPosition() const;

    static inline QK_LuaConsole* gConsole = nullptr;

private:
    QK_LuaConsole();
    /// Scrolls to the last line and draws the lines, once for all the output since it last ran.
    static void ShowLastLine();

    QK_ScrollingView* fScroller = nullptr;
    QKi_ConsoleView* fView = nullptr;
    bool fShowingPending = false;
};
