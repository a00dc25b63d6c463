#pragma once

// Provisional: this holds only what the main window calls.

#include "gui/window/qk_wnd.h"

class VexoDoc;

class RenderWnd : public QK_Wnd {
public:
    RenderWnd(VexoDoc*, bool /*render*/, QK_Wnd* owner)
        : QK_Wnd("Render", QK_Rect(0, 0, 319, 239), true, WND_DOCUMENT, owner) {}

    /// Whether there is a picture to save.
    bool IsFinished() const { return false; }
};
