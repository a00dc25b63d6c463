#pragma once

// Provisional: this holds only what the main window calls.

#include "gui/window/qk_docking_view.h"
#include "gui/window/qk_wnd.h"

class VexoDoc;
class VexoLayer;

class ObjectStopPointDlog : public QK_DockingView {
public:
    ObjectStopPointDlog(VexoDoc*, int /*frame*/, QK_Wnd* owner)
        : QK_DockingView("Object Stop Point", QK_Rect(600, 32, 850, 342), false, WND_PANEL, owner,
                         "ObjectStopPointDlog") {}

    VexoLayer* ShownLayer() const { return nullptr; }
    void EditStopPoint(VexoDoc*, int /*frame*/) {}
    /// Msg::RefreshPanels must not go back to the main window.
    void HandleMessage(QK_Message*) override {}
};
