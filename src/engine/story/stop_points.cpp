/*
 * Makes the keys that a group of channels has at one frame agree on their hold. A group is the
 * page's camera channels or the main channels of one layer, so floaters and panel contents are
 * each levelled by themselves. SetHolds does the writing; SyncHolds first works out which hold to
 * write.
 */
#include "engine/story/stop_points.h"

#include <map>

#include "engine/document/vexo_doc.h"
#include "engine/layer/base/vexo_layer.h"
#include "engine/story/plix_utils.h"

namespace {

// Two passes, because the longest hold at a frame is known only once every channel has been read.
// An entry starts at 0: holds of 2, 0 and 5 all become 5, while a frame with no hold above 0 is
// left alone, as when every key there holds kPausePointHold.
void SyncHolds(const std::vector<AnimChannel*>& channels) {
    std::map<int, int> longestHoldAt;
    for (const AnimChannel* channel : channels) {
        for (int id = 0; id < channel->CountKeys(); ++id) {
            InterpSetting interp;
            channel->GetKeyInterpByID(id, interp);
            int& longest = longestHoldAt[channel->GetKeyWhen(id)];
            longest = std::max(longest, interp.hold);
        }
    }
    for (const auto& [frame, hold] : longestHoldAt) {
        if (hold > 0)
            SetHolds(channels, frame, hold);
    }
}

std::vector<AnimChannel*> MainChannels(VexoLayer& layer) {
    const int all = layer.ChannelAllID();
    std::vector<AnimChannel*> channels;
    for (int sub = 0, count = layer.Groups()[all].Count(layer); sub < count; ++sub) {
        // A null channel is left out, since SyncHolds and SetHolds dereference each entry.
        if (AnimChannel* channel = layer.Channel(all, sub, nullptr))
            channels.push_back(channel);
    }
    return channels;
}

}  // namespace

std::vector<AnimChannel*> PageCameraChannels(VexoDoc& doc) {
    return {&doc.fCameraTrack, &doc.fCameraZoom, &doc.fCameraRoll};
}

void SetHolds(const std::vector<AnimChannel*>& channels, int frame, int hold) {
    for (AnimChannel* channel : channels) {
        if (!channel->HasKey(frame))
            continue;
        InterpSetting interp;
        // The key's interpolation is read whole and put back, so that only its hold changes.
        channel->GetKeyInterp(frame, interp);
        interp.hold = hold;
        channel->SetKeyInterp(frame, interp);
    }
}

void PlixUtils::SetCameraPausePoint(VexoDoc* doc, int frame) {
    if (!doc)
        return;
    // The keys come first: SetHolds passes over a channel without a key at the frame.
    for (AnimChannel* channel : PageCameraChannels(*doc))
        channel->AddKey(frame);
    SetHolds(PageCameraChannels(*doc), frame, kPausePointHold);
    doc->ClearCameraKeyCount();
}

void PlixUtils::SyncStopPointHoldValues(VexoDoc* doc, bool camera, bool layers) {
    if (camera && doc)
        SyncHolds(PageCameraChannels(*doc));
    if (!layers)
        return;
    const VexoLayer* page = CurrentPage(doc);
    for (VexoLayer* floater : Floaters(page))
        SyncHolds(MainChannels(*floater));
    for (const VexoLayer* panel : Panels(page)) {
        for (VexoLayer* child : PanelContents(panel))
            SyncHolds(MainChannels(*child));
    }
}
