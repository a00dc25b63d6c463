#pragma once

// Provisional: this holds only what the main window calls.

#include "app/view/plix_tool_view.h"
#include "gui/window/qk_docking_view.h"
#include "gui/window/qk_wnd.h"

class VexoDoc;
class VexoLayer;

class TimelineWnd : public QK_DockingView {
public:
    TimelineWnd(QK_Wnd* owner, VexoDoc*)
        : QK_DockingView("Timeline", QK_Rect(32, 600, 1000, 800), true, WND_PANEL_RESIZABLE, owner, "TimelineWnd"),
          fToolView(new PlixToolView(FOLLOW_LEFT_TOP | FOLLOW_RIGHT)) {
        AddChild(fToolView);
        fToolView->SetShape(Width(), PlixToolView::kHeight);
    }

    PlixToolView* ToolView() const { return fToolView; }
    void SetFrame(int /*frame*/, bool /*playing*/) {}
    void MakeFrameVisible(int /*frame*/, bool) {}
    void RedrawPageTabs() {}
    void FixupScrollbars() {}
    void ZoomIn() {}
    void ZoomOut() {}
    void SetDoc(VexoDoc*) {}
    void AddKey(int /*channelID*/) {}
    void MakeLayerVisible(VexoLayer*) {}
    void UpdatePageTabs() {}
    void UpdateSelChannels() {}
    bool IsDragging() const { return false; }
    /// Msg::RefreshPanels must not go back to the main window.
    void HandleMessage(QK_Message*) override {}

private:
    PlixToolView* fToolView;
};
