/*
 * Switches the stage between the director, camera and panel views. Each handler sets the global
 * mode through EnterMode, then chooses a tool, then lets ShowNewMode refresh the timeline and the
 * stage in the new mode. The camera and panel handlers call RememberIfDirectorView before
 * EnterMode, while PlixViewMode still holds the view being left. ShowPanelView can also refuse,
 * and then sends the message of another view instead.
 */
#include "app/commands/lock_check.h"
#include "app/commands/main_layer_handlers.h"
#include "app/timeline/timeline_wnd.h"
#include "app/view/current_tool.h"
#include "app/view/playback_display.h"
#include "engine/document/vexo_doc.h"
#include "engine/layer/base/vexo_layer.h"
#include "engine/story/plix_utils.h"
#include "engine/vexo_globals.h"

namespace {

/// Of a page: the UUID of the panel that the panel view last showed.
constexpr const char* kLastEditedPanelKey = "last_edited_panel";
constexpr int kCurrentFrame = -1;

// Outside the panel view the selection moves up to the current panel, or to the page when there is
// no panel; entering the panel view leaves it alone. The toolbars are told last, when mode and
// selection are already new.
void EnterMode(CommandContext& context, int mode) {
    MainLayer& layer = MainLayerOf(context);
    layer.Display().StopSoundPreview();
    VexoGlobals::PlixViewMode = mode;
    if (mode != PLIX_VIEW_PANEL && context.Doc())
        context.Doc()->SetSelLayer(context.Panel() ? context.Panel() : context.Page());
    layer.TellToolBars(context.Code());
}

void ShowNewMode(MainLayer& layer) {
    if (TimelineWnd* timeline = layer.Timeline())
        timeline->MakeFrameVisible(kCurrentFrame, false);
    layer.SendMessage(Msg::FrameChanged);
    if (VexoGlobals::PlixViewMode == PLIX_VIEW_PANEL)
        layer.SendMessage(Msg::ResetView);
    layer.SendMessage(Msg::RefreshPanels);
    // Only now does the timeline know its new rows.
    if (TimelineWnd* timeline = layer.Timeline()) {
        timeline->FixupScrollbars();
        layer.SendMessage(Msg::RefreshPanels);
    }
}

/// The page's last edited panel, or else its first. Null when it has none.
VexoLayer* PanelToResume(const VexoLayer* page) {
    // A stored UUID that matches no panel of this page, such as one deleted since, falls through
    // to the first panel.
    const std::vector<VexoLayer*> panels = PlixUtils::Panels(page);
    for (VexoLayer* panel : panels) {
        if (panel->UUIDString() == page->Metadata()->GetString(kLastEditedPanelKey))
            return panel;
    }
    return panels.empty() ? nullptr : panels.front();
}

}  // namespace

void ShowDirectorView(CommandContext& context) {
    EnterMode(context, PLIX_VIEW_DIRECTOR);
    MainLayerOf(context).Tool().RestoreForDirectorView();
    ShowNewMode(MainLayerOf(context));
}

void ShowCameraView(CommandContext& context) {
    MainLayer& layer = MainLayerOf(context);
    layer.Tool().RememberIfDirectorView();
    EnterMode(context, PLIX_VIEW_CAMERA);
    layer.ActivateToolByName("QK_Camera");
    ShowNewMode(layer);
}

void ShowPanelView(CommandContext& context) {
    MainLayer& layer = MainLayerOf(context);
    VexoDoc* doc = context.Doc();
    VexoLayer* panel = context.Panel();
    if (!panel && (panel = PanelToResume(context.Page())))
        doc->SetSelLayer(panel);
    // The mode is still the old one here. From the camera view, a locked panel leads back to the
    // camera view, but a page without panels leads to the director view.
    if (!panel || CheckIfLocked(panel, true)) {
        const bool staysWithCamera = panel && VexoGlobals::PlixViewMode == PLIX_VIEW_CAMERA;
        layer.SendMessage(staysWithCamera ? Msg::CameraView : Msg::DirectorView);
        return;
    }

    layer.Tool().RememberIfDirectorView();
    EnterMode(context, PLIX_VIEW_PANEL);
    // A negative panel frame means that the document stands before the panel begins. With a
    // TimingOffset of -120 the document then moves to frame 120.
    if (PlixUtils::DocFrameToPanelFrame(doc, doc->CurFrame()) < 0)
        doc->SetCurFrame(-panel->TimingOffset());
    if (VexoLayer* page = context.Page())
        page->Metadata()->Set(kLastEditedPanelKey, panel->UUID());
    layer.ActivateToolByName("QK_Move");
    ShowNewMode(layer);
}
