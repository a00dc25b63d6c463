#pragma once

#include "gui/window/qk_wnd.h"

class QK_DynamicText;
class QK_ProgressBar;

/// A small window that shows the progress of long work. Whoever does the work closes it.
class QK_ProgressWnd : public QK_Wnd {
public:
    /// With a `cancelMessage` there is a button that sends it to `handler`, or without one to the owner.
    QK_ProgressWnd(const char* title, QK_Wnd* owner, bool withActionText = false, int cancelMessage = 0,
                   const char* cancelLabel = nullptr, QK_Handler* handler = nullptr);

    void Go();
    /// From 0 to 1. It reaches the screen at once, even while the main thread is busy.
    void SetValue(float fraction);
    float Value() const;
    void SetActionMessage(const char* text);
    const char* ActionMessage() const;

    void HandleMessage(QK_Message* message) override;

private:
    QK_DynamicText* fActionText = nullptr;
    QK_ProgressBar* fBar;
    int fCancelMessage;
    QK_Handler* fHandler;
};

/// A small window with a spinner over a line of text. Whoever does the work closes it.
class QK_SpinnerWnd : public QK_Wnd {
public:
    QK_SpinnerWnd(const char* title, const char* text, QK_Wnd* owner, unsigned kind = WND_DIALOG);

    void Go();
};
