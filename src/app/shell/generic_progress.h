#pragma once

#include "gui/window/qk_layer.h"

class QK_ProgressBar;

/// A caption and a progress bar over the middle of a window, for long work on the main thread.
///
/// Make it with new and add it to the window, or show it over a window that holds a pane of the desktop. It deletes
/// itself when it is told that the work is done.
class GenericProgress : public QK_Layer {
public:
    /// With both a `cancelMessage` and a `handler` there is a Cancel button.
    GenericProgress(const char* caption, QK_Wnd* window, int cancelMessage = 0, QK_Handler* handler = nullptr);
    ~GenericProgress() override;

    /// Over the middle of the window that it was made for. It floats in a panel of its own, so that a pane of the
    /// desktop in the window, such as the edit view's, cannot hide it; the window keeps the focus.
    void ShowOver(QK_Wnd* window);

    void UpdateProgress(bool done, float fraction);
    void InitBackground() override;
    void HandleMessage(QK_Message* message) override;

    /// The one that was made last.
    static inline GenericProgress* This = nullptr;

private:
    QK_ProgressBar* fBar;
    float fShownFraction = 0;
    int fCancelMessage;
    QK_Handler* fHandler;
};

/// The progress callback for the engine's long operations. It updates GenericProgress::This, if that is showing.
void GenericProgressProc(bool done, float fraction);
