#pragma once

#include "base/message/qk_handler.h"
#include "gui/window/framework_messages.h"
#include "gui/window/weak_ptr.h"

class QK_Wnd;

/// A repeating timer that ends with its owner, or with its window. Ticks go straight to the owner's HandleMessage: a
/// widget's SendMessage would hand them to its handler.
class WidgetTimer : private QK_Handler {
public:
    explicit WidgetTimer(QK_Handler* owner, int what = MSG_TIMER) : fOwner(owner), fWhat(what) {}
    WidgetTimer(const WidgetTimer&) = delete;
    WidgetTimer& operator=(const WidgetTimer&) = delete;
    ~WidgetTimer() override { Stop(); }

    /// Starts afresh. False without a window, or when that has no timer to give.
    bool Start(QK_Wnd* window, float seconds);
    void Stop();
    bool IsRunning() const { return fID != 0 && fWindow; }

private:
    void HandleMessage(QK_Message* message) override { fOwner->HandleMessage(message); }

    QK_Handler* fOwner;
    int fWhat;
    WeakPtr<QK_Wnd> fWindow;
    unsigned fID = 0;
};
