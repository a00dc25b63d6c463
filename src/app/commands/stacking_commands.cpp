#include "app/commands/stacking_commands.h"

#include <algorithm>

#include "app/commands/command.h"
#include "app/commands/lock_check.h"
#include "app/commands/undoable_edit.h"
#include "app/commands/window_handlers.h"
#include "app/messages.h"
#include "engine/document/vexo_doc.h"
#include "engine/layer/group/group_layer.h"
#include "engine/story/plix_utils.h"

namespace {

/// Groups that keep their stacking order take it as their drawing order again; those sorted by depth start from it at
/// frame 0, so the frame is reached again as a render of the restacked story reaches it.
constexpr unsigned kAfterRestacking = kRefreshFrame | kRefreshSelection;

/// Takes the child to that index, and leaves the others in their order.
void MoveToIndex(GroupLayer& group, VexoLayer* child, int index) {
    const int from = group.LayerID(child);
    if (index == from)
        return;
    const VexoLayer* neighbor = group.Layer(index);
    group.InsertLayer(group.RemoveLayer(child, false), neighbor, index > from, false);
}

}  // namespace

void MoveLayer(VexoDoc& doc, VexoLayer* layer, int code) {
    GroupLayer* group = layer ? AsGroup(layer->Parent()) : nullptr;
    if (!group || CheckIfLocked(layer, true))
        return;
    // A panel's shape stays at its bottom.
    const bool inPanel = PlixUtils::IsPanel(group);
    const int lowest = inPanel ? 1 : 0;
    const int highest = group->CountLayers() - 1;
    const int index = group->LayerID(layer);
    if ((!inPanel && !PlixUtils::IsPage(group)) || highest <= lowest || index < lowest)
        return;

    {
        const UndoableEdit edit(&doc, UndoStep::Of(group), kAfterRestacking | kRefreshControls);
        const int wanted = code == Msg::BringToFront ? highest
                           : code == Msg::SendToBack ? lowest
                                                     : index + (code == Msg::MoveUp ? 1 : -1);
        MoveToIndex(*group, layer, std::clamp(wanted, lowest, highest));
        doc.FullDepthSortAllGroups();
    }
    AppHost::Current().MakeLayerVisible(layer);
}

void MoveSelectedLayer(CommandContext& context) {
    if (context.Doc())
        MoveLayer(*context.Doc(), context.SelLayer(), context.Code());
}

void ReverseLayerOrder(CommandContext& context) {
    VexoDoc* doc = context.Doc();
    if (!doc || doc->CountSelectedLayers() < 2)
        return;
    std::vector<VexoLayer*> layers = doc->SelectedLayers();
    std::erase_if(layers, [](const VexoLayer* layer) {
        return !layer->Parent() || PlixUtils::IsLayerPanelMask(layer->Parent(), layer);
    });

    const UndoableEdit edit(doc, UndoStep::Around(layers), kAfterRestacking | kAfterValueChange);
    for (auto first = layers.begin(); first != layers.end();) {
        GroupLayer* group = AsGroup((*first)->Parent());
        const auto isSibling = [group](const VexoLayer* layer) { return layer->Parent() == group; };
        const auto end = std::stable_partition(first, layers.end(), isSibling);
        for (auto low = first, high = end - 1; low < high; ++low, --high)
            group->SwapLayer(*low, *high);
        first = end;
    }
    doc->FullDepthSortAllGroups();
}
