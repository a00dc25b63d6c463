/*
 * Supplies the Images menu, whose commands resize or centre the selected layers. Each handler
 * builds an UndoableEdit before it changes anything and keeps it to the end of the function, so
 * the edit spans all the changes as one step.
 */
#include "app/commands/command_conditions.h"
#include "app/commands/command_table.h"
#include "app/commands/lock_check.h"
#include "app/commands/undoable_edit.h"
#include "app/messages.h"
#include "engine/document/vexo_doc.h"
#include "engine/layer/image/image_layer.h"
#include "engine/story/plix_utils.h"

namespace {

void RevertLayerToOriginalSize(CommandContext& context) {
    VexoDoc* doc = context.Doc();
    if (!context.SelLayer())
        return;
    // Inside a panel the layers' keys are shifted by the panel's timing offset. With the document
    // at frame 10 and an offset of 5, the scale is written at frame 15.
    const int frame = doc->CurFrame() + (context.Panel() ? context.Panel()->TimingOffset() : 0);
    const std::vector<VexoLayer*> layers = doc->SelectedLayers();
    const UndoableEdit edit(doc, UndoStep::Around(layers), kAfterKeyChange);
    for (VexoLayer* layer : layers) {
        // Only width and height return to 1. The depth scale is read at the same frame and written
        // back unchanged.
        if (!CheckIfLocked(layer, true))
            layer->fScale.SetValue(frame, QK_Vector3(1, 1, layer->fScale.GetValue(frame).z));
    }
}

void SizeImageToPanel(CommandContext& context) {
    VexoDoc* doc = context.Doc();
    VexoLayer* panel = context.Panel();
    if (!panel)
        return;
    const std::vector<VexoLayer*> layers = doc->SelectedLayers();
    const UndoableEdit edit(doc, UndoStep::Around(layers), kRefreshViews);
    for (VexoLayer* layer : layers) {
        // The type test is what makes the cast valid. Selected layers of other kinds are passed
        // over.
        if (layer->LayerType() == LT_IMAGE)
            PlixUtils::FitImageToPanel(static_cast<ImageLayer*>(layer), panel, doc->CurFrame() + panel->TimingOffset());
    }
}

void CenterInPanel(CommandContext& context) {
    VexoLayer* panel = context.Panel();
    if (!panel)
        return;
    // The undo step is taken of the panel as a whole, not of the selected layers one by one.
    const UndoableEdit edit(context.Doc(), UndoStep::Of(panel), kRefreshViews);
    PlixUtils::CenterSelectionInPanel(panel, context.Doc()->CurFrame());
}

// HasPanel comes first, so the selection is searched for images only once it has passed.
bool HasImageInPanel(AppHost& host) {
    return HasPanel(host) && PlixUtils::SelectionContainsImages(host.Doc());
}

constexpr Command kImagesMenu[] = {
    {Msg::RevertImageSize,
     "/Menus/Images/RevertImageSize=Revert to Original Size",
     {},
     HasSelectedLayer,
     RevertLayerToOriginalSize},
    {Msg::FitImageToPanel, "/Menus/Images/FitImagetoPanel=Fit Image to Panel", {}, HasImageInPanel, SizeImageToPanel},
    {Msg::CenterInPanel, "/Menus/Images/CenterInPanel=Center in Panel ", {}, HasPanel, CenterInPanel},
};

}  // namespace

CommandList ImagesMenuCommands() {
    return kImagesMenu;
}
