#pragma once

#include <vector>

#include "base/text/qk_string.h"
#include "gui/widgets/widget_timer.h"
#include "gui/window/qk_layer.h"
#include "gui/window/toolkit_hooks.h"

/// The note that explains what is under the pointer. Its view calls Go at every move; it comes up once the pointer
/// rests, and goes after a while, or when the pointer moves on, clicks or types.
class QK_ToolTip : public QK_Layer, public QK_ViewToolTip {
public:
    QK_ToolTip() = default;
    ~QK_ToolTip() override { RemoveMe(true); }

    void SetShowDelay(float seconds) { fShowDelay = seconds; }
    /// `where` is the pointer in the window's coordinates. A text wider than a `maxWidth` above 32 is wrapped.
    void Go(QK_Wnd* window, QK_Point where, const char* text, bool freeFloating = true, int maxWidth = -1) override;
    void Stop() { RemoveMe(false); }
    /// Unless this is `final`, the tooltip stays away from the same spot for a second.
    void RemoveMe(bool final);
    bool IsShowing() const { return Window() != nullptr; }
    const std::vector<QK_String>& Lines() const { return fLines; }

    static void DisableAllTooltips(bool disable);
    /// Windows report all moves, as a floating tooltip hears only of those over itself.
    static void PointerMoved(QK_Point onScreen);
    /// Only one is up at a time.
    static inline QK_ToolTip* gCurrentToolTip = nullptr;
    static inline bool gToolTipsDisabled = false;

    void HandleMessage(QK_Message* message) override;
    void OnMouseDown(QK_Point where, unsigned button, unsigned modifiers, QK_Message* message) override;
    void OnMouseDownOutside(QK_Point, unsigned, unsigned, QK_Message*) override { Stop(); }
    void OnMouseMove(QK_Point where, unsigned modifiers, QK_Message* message) override;
    void OnMouseUp(QK_Point where, unsigned button, unsigned modifiers, QK_Message* message) override;
    void OnMouseExitedWnd() override;
    void OnKeyDown(int key, unsigned modifiers, int rawKey) override;
    void InitBackground() override;
    bool IsModal() override { return false; }
    bool HasOwner() override { return true; }

private:
    using ButtonEvent = void (QK_Wnd::*)(QK_Point, unsigned, unsigned, QK_Message*);

    bool IsNearAnchor(QK_Point onScreen, int distance) const;
    QK_Point ToScreen(QK_Point where) const;
    void BreakIntoLines(int maxWidth);
    QK_Rect FrameFor(QK_Point pointer) const;
    bool MayShow() const;
    void Show();
    void Leave();
    void PassToWindow(ButtonEvent event, QK_Point where, unsigned button, unsigned modifiers, QK_Message* message);

    WeakPtr<QK_Wnd> fHost;
    QK_Point fAnchor;  ///< The pointer at the last Go, in screen coordinates.
    QK_String fText;
    std::vector<QK_String> fLines;
    QK_Rect fPlace;  ///< In the host's coordinates.
    float fShowDelay = 0.75f;
    bool fFreeFloating = true;
    bool fQuiet = false;
    WidgetTimer fShowTimer{this, MSG_TIMER};  ///< It also ends the quiet second.
    WidgetTimer fHideTimer{this, MSG_SECOND_TIMER};
};
