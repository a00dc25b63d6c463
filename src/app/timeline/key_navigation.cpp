// Going from key to key: one search for the six commands.

#include <algorithm>
#include <cstdint>

#include "app/timeline/timeline_wnd.h"
#include "base/math/numeric.h"
#include "engine/document/vexo_doc.h"
#include "engine/layer/base/vexo_layer.h"
#include "engine/layer/group/group_layer.h"
#include "engine/story/plix_utils.h"
#include "engine/vexo_globals.h"

namespace {

/// Further than any frame from the current one.
constexpr int kFarAway = 1000000;

GroupLayer* KeyGroup(const VexoDoc* doc) {
    VexoLayer* group =
        VexoGlobals::PlixViewMode == PLIX_VIEW_PANEL ? PlixUtils::CurrentPanel(doc) : PlixUtils::CurrentPage(doc);
    return group && group->IsGroupType() ? static_cast<GroupLayer*>(group) : nullptr;
}

}  // namespace

int TimelineWnd::KeyFrame(bool next, KeyScope scope) {
    if (!fDoc)
        return -1;
    GroupLayer* group = KeyGroup(fDoc);
    if (scope == KeyScope::SelectedLayers && !group)
        return -1;
    // Document frames of keys are worked out in 64 bits: a layer timed near an end of the frame range has keys
    // beyond the other end, which must not wrap round into the frames nearby.
    const int64_t current = fDoc->CurFrame();
    const int64_t sentinel = next ? current + kFarAway : current - kFarAway;
    int64_t best = sentinel;
    const auto consider = [&](int64_t frame) {
        if (next ? (frame > current && frame < best) : (frame < current && frame > best))
            best = frame;
    };
    if (scope != KeyScope::SelectedLayers)
        for (int i = fDoc->CountCameraKeys() - 1; i >= 0; --i)
            consider(fDoc->GetCameraKeyWhen(i));
    if (scope != KeyScope::Camera && group) {
        const int last = VexoGlobals::PlixViewMode == PLIX_VIEW_PANEL ? 1 : 0;
        for (int i = group->CountLayers() - 1; i >= last; --i) {
            VexoLayer* layer = group->Layer(i);
            if (layer != fDoc->SelLayer() && !layer->SecondarySelection())
                continue;
            const int offset = layer->TotalTimingOffset();
            for (int k = layer->CountLayerKeys() - 1; k >= 0; --k)
                consider(int64_t{layer->GetLayerKeyWhen(k)} - offset);
        }
    }
    if (best == sentinel)
        return -1;
    if (VexoGlobals::PlixViewMode == PLIX_VIEW_PANEL)
        if (const VexoLayer* panel = PlixUtils::CurrentPanel(fDoc))
            best = std::max(best, -int64_t{panel->TotalTimingOffset()});
    return SaturateToInt(std::max<int64_t>(best, 0));
}

int TimelineWnd::GetPrevKeyframe() {
    return KeyFrame(false, KeyScope::Both);
}

int TimelineWnd::GetNextKeyFrame() {
    return KeyFrame(true, KeyScope::Both);
}

int TimelineWnd::GetNextCameraKeyFrame() {
    return KeyFrame(true, KeyScope::Camera);
}

int TimelineWnd::GetPrevCameraKeyFrame() {
    return KeyFrame(false, KeyScope::Camera);
}

int TimelineWnd::GetNextSelObjectKeyFrame() {
    return KeyFrame(true, KeyScope::SelectedLayers);
}

int TimelineWnd::GetPrevSelObjectKeyFrame() {
    return KeyFrame(false, KeyScope::SelectedLayers);
}
