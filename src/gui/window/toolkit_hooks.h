#pragma once

#include <functional>
#include <memory>

#include "base/math/qk_point.h"

class QK_Wnd;

/// What a view needs of its tooltip.
class QK_ViewToolTip {
public:
    virtual ~QK_ViewToolTip() = default;
    /// `where` is the pointer in the window's coordinates; a `maxWidth` of -1 means no wrapping.
    virtual void Go(QK_Wnd* window, QK_Point where, const char* text, bool freeFloating, int maxWidth) = 0;
};

/// What windows and views ask of the things that are built on them. Each may be left empty.
struct ToolkitHooks {
    std::function<std::unique_ptr<QK_ViewToolTip>()> makeToolTip;
    /// Every move of the pointer and every key, in any window, before it is handled: they take a tooltip away.
    std::function<void(QK_Point onScreen)> pointerMoved;
    std::function<void()> keyPressed;
    /// A modal warning with an OK button. Without it or a desktop, warnings go to standard error.
    std::function<void(const char* headline, const char* text, const char* detail)> showWarning;
    /// Called when quitting has been agreed to.
    std::function<void()> closeScriptConsole;
};

inline ToolkitHooks gToolkitHooks;

/// Shows a warning through the hook.
void ShowWarning(const char* headline, const char* text, const char* detail);
