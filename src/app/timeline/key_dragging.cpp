// Dragging the selected keys of the page, or of the panel, in time.

#include <algorithm>
#include <cstdint>

#include "app/commands/lock_check.h"
#include "app/messages.h"
#include "app/timeline/timeline_wnd.h"
#include "engine/anim/anim_channel.h"
#include "engine/document/vexo_doc.h"
#include "engine/layer/base/channel_group.h"
#include "engine/layer/base/vexo_layer.h"
#include "engine/layer/group/group_layer.h"
#include "engine/story/plix_utils.h"
#include "engine/vexo_globals.h"

namespace {

/// Moves the selected keys of a channel by `delta` frames, the one ahead first, so that none overtakes another. A
/// key that would reach a neighbour stays, and so does one that would go before `first`, the first frame that the
/// ruler shows in the channel's own frames: there the timeline could not reach it, and it would change that frame.
/// True when there was a selected key.
bool MoveSelectedKeys(AnimChannel& channel, int delta, int64_t first) {
    bool found = false;
    const int count = channel.CountKeys();
    for (int n = 0; n < count; ++n) {
        const int id = delta >= 1 ? count - 1 - n : n;
        if (!channel.IsKeySelectedByID(id))
            continue;
        found = true;
        const int when = channel.GetKeyWhen(id);
        if (delta >= 0 || int64_t{when} + delta >= first)
            channel.SetKeyWhen(id, when + delta);
    }
    return found;
}

/// The layers whose keys move together: the rows of the panel in panel view, else those of the page.
std::vector<VexoLayer*> KeyLayers(VexoDoc* doc) {
    std::vector<VexoLayer*> layers;
    const bool panelView = VexoGlobals::PlixViewMode == PLIX_VIEW_PANEL;
    VexoLayer* group = panelView ? PlixUtils::CurrentPanel(doc) : PlixUtils::CurrentPage(doc);
    if (!group || !group->IsGroupType())
        return layers;
    const auto& children = static_cast<const GroupLayer&>(*group);
    for (int i = children.CountLayers() - 1; i >= (panelView ? 1 : 0); --i)
        layers.push_back(children.Layer(i));
    return layers;
}

/// One undo step for what the drag can change: the one layer with selected keys, or else their group.
void PrepareKeyUndo(VexoDoc* doc) {
    VexoLayer* page = PlixUtils::CurrentPage(doc);
    VexoLayer* panel = VexoGlobals::PlixViewMode == PLIX_VIEW_PANEL ? PlixUtils::CurrentPanel(doc) : nullptr;
    std::vector<VexoLayer*> keyed;
    for (VexoLayer* layer : KeyLayers(doc))
        if (layer->CountSelectedLayerKeys() > 0)
            keyed.push_back(layer);
    if (VexoGlobals::PlixViewMode == PLIX_VIEW_PANEL && !panel) {
        if (page)
            doc->PrepUndo(page, true);
    } else if (keyed.size() == 1) {
        doc->PrepUndo(keyed.front(), true);
    } else if (keyed.empty()) {
        if (page)
            doc->PrepUndo(page, true);
    } else {
        doc->PrepUndo(panel ? panel : page, false);
    }
}

}  // namespace

bool TimelineWnd::MoveLayerKeys(VexoLayer* layer, int delta, bool quiet) {
    bool found = false;
    if (layer) {
        if (layer->IsLocked())
            return false;
        const int all = layer->ChannelAllID();
        VexoLayerChannel info;
        info.noNames = true;
        layer->GetChannelInfo(all, &info, false);
        // The layer's frames run ahead of the document's by its timing offset.
        const int64_t first = int64_t{FirstPickableFrame()} + layer->TotalTimingOffset();
        for (int i = 0; i < info.subChannelCount; ++i)
            if (AnimChannel* channel = layer->Channel(all, i, nullptr, false))
                found = MoveSelectedKeys(*channel, delta, first) || found;
        if (found)
            layer->ClearLayerKeyCount();
        return found;
    }
    if (CheckIfLocked(PlixUtils::CurrentPage(fDoc), !quiet))
        return false;
    AnimChannel* camera[] = {&fDoc->fCameraTrack, &fDoc->fCameraZoom, &fDoc->fCameraRoll, &fDoc->fCameraPanTilt};
    for (AnimChannel* channel : camera)
        found = MoveSelectedKeys(*channel, delta, FirstPickableFrame()) || found;
    if (found)
        fDoc->ClearCameraKeyCount();
    return found;
}

void TimelineWnd::MoveKeys(int from, int to, float /*unused*/) {
    to = std::max(to, 1);
    if (to == from)
        return;
    MakeFrameVisible(to, false);
    if (!fDoc)
        return;
    fKeyDragFrame = to;
    const int cur = fDoc->CurFrame();
    if (std::exchange(fKeyUndoPending, false)) {
        fDoc->SetDirty();
        PrepareKeyUndo(fDoc);
        SendToMainLayer(Msg::RefreshControls);
    }
    const int delta = to - from;
    // A page that may not be changed keeps all its keys, the layers' as well as the camera's.
    const bool pageRefused = CheckIfLocked(PlixUtils::CurrentPage(fDoc), false);
    const bool cameraFound = MoveLayerKeys(nullptr, delta, false);
    bool anyFound = cameraFound;
    VexoLayer* lockedLayer = nullptr;
    if (!pageRefused)
        for (VexoLayer* layer : KeyLayers(fDoc)) {
            if (layer->IsLocked()) {
                lockedLayer = layer;
                continue;
            }
            anyFound = MoveLayerKeys(layer, delta, cameraFound) || anyFound;
            layer->SetCurFrame(0);
            layer->SetCurFrame(cur);
        }
    if (lockedLayer && !anyFound)
        CheckIfLocked(lockedLayer, true);
    Redraw();
    SendToMainLayer(Msg::RedrawViews);
}
