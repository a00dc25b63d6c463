/*
 * Carries out the animation commands: adding stop points, clearing animation, touring the page
 * with the camera, and two that run a dialog. The commands that edit directly hold an UndoableEdit
 * while they change the document, and those that test it leave everything untouched when it is
 * false. The dialog commands hold none and ask for the refresh themselves.
 */
#include "app/commands/command.h"
#include "app/commands/lock_check.h"
#include "app/commands/undoable_edit.h"
#include "app/commands/window_handlers.h"
#include "app/dialogs/shake_dlog.h"
#include "app/dialogs/visibility_dlog.h"
#include "app/messages.h"
#include "engine/document/vexo_doc.h"
#include "engine/layer/group/group_layer.h"
#include "engine/story/plix_utils.h"
#include "engine/vexo_globals.h"

namespace {

/// The panel view shows a panel's own time, in which the page and the camera have no part.
bool CanEditPageTime(const CommandContext& context) {
    return context.SelLayer() && VexoGlobals::PlixViewMode != PLIX_VIEW_PANEL;
}

}  // namespace

void RunAutoCamera(CommandContext& context) {
    const UndoableEdit edit(context.Doc(), context.Page(), kAfterValueChange);
    if (!edit)
        return;
    // One handler serves four menu commands. AutoCameraAll matches none of these codes, so it
    // leaves all three flags false.
    const PlixAutoCameraSettings settings{.fSelectedOnly = context.Code() == Msg::AutoCameraSelected,
                                          .fTargetsOnly = context.Code() == Msg::AutoCameraTargets,
                                          .fPausePoints = context.Code() == Msg::AutoCameraPausePoints};
    PlixUtils::AutoCamera(context.Doc(), context.Page(), settings, context.Doc()->CurFrame());
    // The tour sets how long the page lasts, which the timeline shows at once.
    PlixUtils::UpdateDocumentDuration(context.Doc());
}

void AddObjectStopPoint(CommandContext& context) {
    VexoDoc* doc = context.Doc();
    const UndoableEdit edit(doc, context.SelLayer(), UndoStep::OfSelectedLayersAlone(), kAfterKeyChange);
    if (!edit)
        return;
    for (VexoLayer* layer : doc->SelectedLayers()) {
        // Skipped one by one, so a mixed selection still gets keys on the layers that can take
        // them.
        if (PlixUtils::IsPage(layer) || !PlixUtils::IsAnimatable(layer))
            continue;
        // The layer's channel is keyed in the layer's own time, hence the conversion, while
        // SynchronizeKeyframes is given the document's frame.
        layer->fTranslation.AddKey(layer->DocToLayerFrame(doc->CurFrame()));
        PlixUtils::SynchronizeKeyframes(doc->CurFrame(), layer);
    }
}

void AddCameraStopPoint(CommandContext& context) {
    if (!CanEditPageTime(context))
        return;
    VexoDoc* doc = context.Doc();
    const UndoableEdit edit(doc, context.Page(), UndoStep::OfLayerAlone(context.SelLayer()), kAfterKeyChange);
    if (!edit)
        return;
    // Both camera commands arrive here. A pause point ends at this branch and adds no keys to the
    // tracks below.
    if (context.Code() == Msg::AddCameraPausePoint) {
        PlixUtils::SetCameraPausePoint(doc, doc->CurFrame());
        return;
    }
    // The camera's channels belong to the document and take its frame unconverted. Track, roll and
    // zoom are keyed together, so that all three are fixed at the same frame.
    doc->fCameraTrack.AddKey(doc->CurFrame());
    doc->fCameraRoll.AddKey(doc->CurFrame());
    doc->fCameraZoom.AddKey(doc->CurFrame());
}

void ClearPanelAnimation(CommandContext& context) {
    VexoLayer* panel = context.Panel();
    const UndoableEdit edit(context.Doc(), panel, kAfterKeyChange);
    if (!edit)
        return;
    // The panel's own animation is not touched; the call goes to its children, with frame 0 where
    // the commands that clear after a frame pass the current one.
    for (const auto& child : panel->Children())
        child->ClearAnimation(true, 0, false);
}

void ClearSceneAfterFrame(CommandContext& context) {
    if (!CanEditPageTime(context))
        return;
    const UndoableEdit edit(context.Doc(), context.Page(), kAfterKeyChange);
    if (edit)
        context.Page()->ClearAnimation(true, context.Doc()->CurFrame(), false);
}

void ClearObjectAfterFrame(CommandContext& context) {
    VexoDoc* doc = context.Doc();
    if (!context.SelLayer())
        return;
    const UndoableEdit edit(doc, UndoStep::OfSelection(), kAfterKeyChange);
    for (VexoLayer* layer : doc->SelectedLayers()) {
        // Pages and locked layers are passed over without ending the loop. The first argument is
        // false for a panel and true for other layers.
        if (!PlixUtils::IsPage(layer) && !CheckIfLocked(layer, false))
            layer->ClearAnimation(!PlixUtils::IsPanel(layer), doc->CurFrame(), false);
    }
}

void ClearCameraAfterFrame(CommandContext& context) {
    if (!CanEditPageTime(context))
        return;
    VexoDoc* doc = context.Doc();
    const UndoableEdit edit(doc, UndoStep::OfLayerAlone(context.SelLayer()), kAfterKeyChange);
    // These channels are the document's, so the selected layer serves only the undo step and the
    // check above, and the frame needs no conversion.
    AnimChannel* const channels[] = {&doc->fCameraTrack, &doc->fCameraZoom, &doc->fCameraRoll, &doc->fCameraPanTilt};
    for (AnimChannel* channel : channels)
        channel->ClearAfter(doc->CurFrame());
}

void ShakeObject(CommandContext& context) {
    if (!context.Doc())
        return;
    (new ShakeDlog(context.Doc(), context.fHost.Window()))->DoModal();
    // No UndoableEdit ends here to bring the views up to date, so the refresh is requested once
    // the dialog has returned.
    RefreshAfterEdit(context.Doc(), kAfterValueChange);
}

void SequenceVisibility(CommandContext& context) {
    if (!context.Doc())
        return;
    (new VisibilityDlog(context.Doc(), context.fHost.Window()))->DoModal();
    // Done before the refresh, so that the views are brought up to date with the new length.
    PlixUtils::UpdateDocumentDuration(context.Doc());
    RefreshAfterEdit(context.Doc(), kAfterValueChange);
}
