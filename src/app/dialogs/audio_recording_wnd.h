#pragma once

// Provisional: this holds only what the main window calls.

#include "gui/window/qk_wnd.h"

class VexoDoc;

class AudioRecordingWnd : public QK_Wnd {
public:
    explicit AudioRecordingWnd(QK_Wnd* owner)
        : QK_Wnd("Audio Recording", QK_Rect(32, 32, 287, 159), false, WND_PANEL, owner) {
        Show();
    }

    bool IsControllingTime() const { return false; }
    int CurrentPlaybackFrame(VexoDoc*, float /*fps*/) { return 0; }
    /// Msg::RefreshPanels must not go back to the main window.
    void HandleMessage(QK_Message*) override {}
};
