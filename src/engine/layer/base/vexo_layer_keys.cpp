/*
 * Adds, copies, clears and counts keys over all the channels of a layer and, on request, its
 * children. Edits reach the channels through ForEachChannel and turn document frames into layer
 * frames first. The layer's own row of keys, fLayerKeys, is a summary gathered by CountLayerKeys
 * from the summed channels. It is not updated by each edit, so it has to be cleared to be gathered
 * again.
 */
#include <algorithm>
#include <unordered_set>

#include "engine/document/vexo_doc.h"
#include "engine/layer/base/typed_channel.h"
#include "engine/layer/base/vexo_layer.h"

namespace {

/// The groups that get a key even when only animated channels are to have one.
bool IsAlwaysKeyed(int groupID) {
    return groupID == CHANNEL_LAYER_T || groupID == CHANNEL_LAYER_S || groupID == CHANNEL_LAYER_ROT_Z ||
           groupID == CHANNEL_POINT || groupID == CHANNEL_BONE;
}

// An empty span turns the caller's loop over children into nothing when it should not recurse.
LayerSpan ChildrenIf(bool recurse, const VexoLayer& layer) {
    return recurse ? layer.Children() : LayerSpan();
}

bool IsNearZero(float value) {
    return std::abs(value) <= kEpsilon;
}
bool IsNearZero(QK_Vector2 value) {
    return IsNearZero(value.x) && IsNearZero(value.y);
}
bool IsNearZero(QK_Vector3 value) {
    return IsNearZero(value.XY()) && IsNearZero(value.z);
}

// Two keys count as movement even if both hold zero, since values between keys are not examined.
template <class Channel>
bool StaysAtZero(const Channel& channel) {
    return channel.CountKeys() <= 1 && IsNearZero(channel.GetValue(0));
}

}  // namespace

// The longest channel, less the timing offset: 120 frames with an offset of 20 give 100. A
// duration of 0 stays 0 whatever the offset, and 64 bits keep the subtraction from overflowing.
int VexoLayer::AnimDuration() {
    int duration = 0;
    ForEachChannel([&](AnimChannel& channel, int, int) { duration = std::max(duration, channel.Duration()); });
    return duration == 0 ? 0 : SaturateToInt(int64_t{duration} - TotalTimingOffset());
}

// Parents have to qualify as well. The camera's pan and tilt count only in a document that allows
// 3D, and rotation about Z does not matter.
bool VexoLayer::OptimizedForSWF() {
    return (!fDoc || !fDoc->Allow3D() || StaysAtZero(fDoc->fCameraPanTilt)) &&
           (!fParent || fParent->OptimizedForSWF()) && StaysAtZero(fRotationX) && StaysAtZero(fRotationY) &&
           StaysAtZero(fShear);
}

void VexoLayer::AddKey(int frame, bool recurse, bool onlyAnimated) {
    const int layerFrame = DocToLayerFrame(frame);
    ForEachChannel([&](AnimChannel& channel, int groupID, int) {
        // Copying a frame onto itself sets a key there with the value the channel already has.
        if (!onlyAnimated || channel.CountKeys() > 1 || IsAlwaysKeyed(groupID))
            CopyChannelValue(channel, layerFrame, layerFrame);
    });
    // Children get the document frame, because each converts it with its own timing.
    for (const auto& child : ChildrenIf(recurse, *this))
        child->AddKey(frame, true, onlyAnimated);
}

void VexoLayer::DeleteKeysAtFrame(bool recurse, int frame) {
    const int layerFrame = DocToLayerFrame(frame);
    ForEachChannel([=](AnimChannel& channel, int, int) { channel.DeleteKey(layerFrame); });
    for (const auto& child : ChildrenIf(recurse, *this))
        child->DeleteKeysAtFrame(true, frame);
}

// Reevaluates once, after the keys are gone from the whole tree.
void VexoLayer::DeleteFrame(int frame, bool recurse) {
    DeleteKeysAtFrame(recurse, frame);
    Reevaluate();
}

void VexoLayer::CopyFrame(int from, int to, bool recurse) {
    // A channel can stand in several groups, and a second copy would read what the first has changed.
    std::unordered_set<AnimChannel*> copied;
    ForEachChannel([&](AnimChannel& channel, int, int) {
        if (copied.insert(&channel).second)
            CopyChannel(&channel, from, to);
    });
    for (const auto& child : ChildrenIf(recurse, *this))
        child->CopyFrame(from, to, true);
    Reevaluate();
}

void VexoLayer::CopyChannel(AnimChannel* channel, int from, int to) {
    if (channel->ChannelType() != CHANNEL_COLOR)
        return CopyChannelValue(*channel, DocToLayerFrame(from), DocToLayerFrame(to));
    auto& color = static_cast<AnimColor&>(*channel);
    // Read and written as a plain colour struct. The cast relies on CHANNEL_COLOR being reported
    // by AnimColor channels alone.
    color.SetValue(DocToLayerFrame(to), color.GetValue(DocToLayerFrame(from)).AsColorStruct());
}

/// Leaves the frame and comes back, so that nothing keeps a value from before a change of keys.
void VexoLayer::Reevaluate() {
    const int docFrame = CurDocFrame();
    // At frame 12 this goes to 13 and back. The sum is made in 64 bits, so the last possible frame
    // does not overflow.
    SetCurFrame(SaturateToInt(docFrame + int64_t{1}));
    SetCurFrame(docFrame);
}

void VexoLayer::ClearAnimation(bool recurse, int frame, bool before) {
    const int layerFrame = DocToLayerFrame(frame);
    ForEachChannel([=](AnimChannel& channel, int, int) {
        if (before)
            channel.ClearBefore(layerFrame);
        else
            channel.ClearAfter(layerFrame);
    });
    for (const auto& child : ChildrenIf(recurse, *this))
        child->ClearAnimation(true, frame, before);
    // The summary may still list removed keys, so it is emptied; each child does the same for its
    // own.
    ClearLayerKeyCount();
}

void VexoLayer::ResetAnimation(bool recurse, bool onlyAnimated) {
    ForEachChannel([&](AnimChannel& channel, int, int) {
        if (!onlyAnimated || channel.CountKeys() > 1)
            channel.Reset(fCurFrame);
    });
    for (const auto& child : ChildrenIf(recurse, *this))
        child->ResetAnimation(true, onlyAnimated);
}

void VexoLayer::ClearLayerKeyCount() {
    fLayerKeys.Clear(0);
    fLayerKeys.DeselectKeys();
}

int VexoLayer::CountLayerKeys() {
    // More than one key means the summary is already gathered. With none or one it is gathered
    // again on each call, which is how ClearLayerKeyCount triggers a refresh.
    if (fLayerKeys.CountKeys() > 1)
        return fLayerKeys.CountKeys();
    ForEachSummedChannel([this](AnimChannel& channel) {
        for (int id = 0; id < channel.CountKeys(); ++id) {
            const int frame = channel.GetKeyWhen(id);
            // Keys at 0 and 10 in one channel and 0 and 24 in another give 0, 10 and 24, so 3. A
            // frame is selected if a key there is selected in at least one channel.
            if (!fLayerKeys.HasKey(frame))
                fLayerKeys.SetValue(frame, 0);
            if (channel.IsKeySelectedByID(id))
                fLayerKeys.SetKeySelected(frame, true);
        }
    });
    return fLayerKeys.CountKeys();
}

// Reads the summary as it stands, so CountLayerKeys has to be called first; an n out of range
// gives -1.
int VexoLayer::GetLayerKeyWhen(int n) const {
    return n >= 0 && n < fLayerKeys.CountKeys() ? fLayerKeys.GetKeyWhen(n) : -1;
}

int VexoLayer::CountSelectedLayerKeys() const {
    int count = 0;
    for (int n = 0; n < fLayerKeys.CountKeys(); ++n)
        count += fLayerKeys.IsKeySelectedByID(n);
    return count;
}

// Takes a layer frame, as stored in the keys, and does not convert it. Channels and summary are
// changed together to stay in step.
void VexoLayer::SelectLayerKey(int frame, bool select) {
    ForEachSummedChannel([=](AnimChannel& channel) { channel.SetKeySelected(frame, select); });
    fLayerKeys.SetKeySelected(frame, select);
}

bool VexoLayer::IsLayerKeySelected(int frame) const {
    return fLayerKeys.HasKey(frame) && fLayerKeys.IsKeySelected(frame);
}

bool VexoLayer::IsLayerKeySelectedByID(int n) const {
    return n >= 0 && n < fLayerKeys.CountKeys() && fLayerKeys.IsKeySelectedByID(n);
}

void VexoLayer::DeselectAllLayerKeys() {
    ForEachSummedChannel([](AnimChannel& channel) { channel.DeselectKeys(); });
    fLayerKeys.DeselectKeys();
}

void VexoLayer::DeleteSelectedLayerKeys() {
    ForEachSummedChannel([](AnimChannel& channel) {
        // Runs backwards, since deleting key 3 would move key 4 into its place and a forward loop
        // would skip it.
        for (int id = channel.CountKeys() - 1; id >= 0; --id) {
            if (channel.IsKeySelectedByID(id))
                channel.DeleteKeyByID(id);
        }
    });
    ClearLayerKeyCount();
}
