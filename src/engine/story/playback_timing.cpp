#include "engine/story/playback_timing.h"

#include <algorithm>

#include "engine/document/vexo_doc.h"
#include "engine/layer/switch/switch_layer.h"

namespace {

/// A transition longer than its page takes the whole page: it would otherwise begin before the page does, so that the
/// page never showed alone and its first frame jumped into the middle of the transition.
InterpSetting TransitionOf(const VexoLayer& page, int duration) {
    InterpSetting interp;
    const int transition = page.Metadata()->GetOr(kTransitionKey, kPageTransitionCut);
    if (transition != kPageTransitionCut) {
        interp.interpMode = transition;
        interp.hold = std::min(page.Metadata()->GetOr(kTransitionDurationKey, kDefaultTransitionDuration), duration);
    }
    return interp;
}

/// Copies a page's moves to its stretch of the timeline, cutting off those that outlast it.
template <class Channel>
void PlaceMoves(const Channel& moves, int start, int duration, Channel& camera) {
    for (int id = moves.CountKeys() - 1; id >= 0; --id) {
        const int pageFrame = std::min(moves.GetKeyWhen(id), duration);
        InterpSetting interp;
        moves.GetKeyInterp(pageFrame, interp);
        camera.SetValue(start + pageFrame, moves.GetValue(pageFrame));
        camera.SetKeyInterp(start + pageFrame, interp);
    }
    // While the page is edited its camera rests at its first key until then; it must not glide over from where the
    // page before left it. A linear key of the same value holds the camera still up to that first key.
    if (!moves.HasKey(0)) {
        InterpSetting hold;
        hold.interpMode = INTERP_LINEAR;
        camera.SetValue(start, moves.GetValue(0));
        camera.SetKeyInterp(start, hold);
    }
    // Without this key the camera would set off toward the next page.
    const int lastFrame = start + duration - 1;
    camera.SetValue(lastFrame, camera.GetValue(lastFrame));
}

void ClearTimeline(VexoDoc& doc, SwitchLayer& pages) {
    doc.fCameraTrack.Clear(0);
    doc.fCameraZoom.Clear(0);
    doc.fCameraRoll.Clear(0);
    doc.ClearCameraKeyCount();
    pages.SwitchValues()->Clear(0);
    pages.SwitchValues()->SetCurFrame(pages.CurFrame());
}

}  // namespace

void PlixUtils::BeginPlaybackTiming(VexoDoc* doc) {
    SwitchLayer* pages = PageSwitch(doc);
    if (!pages)
        return;
    SavePageCameraMoves(doc, CurrentPage(doc));
    ClearTimeline(*doc, *pages);

    int start = 1;
    for (const auto& page : pages->Children()) {
        if (!page->IsVisible())
            continue;
        const int duration = std::clamp(PageDuration(page.get()), 0, INT_MAX - start);
        pages->SetValue(start, page->Name());
        pages->SwitchValues()->SetKeyInterp(pages->DocToLayerFrame(start), TransitionOf(*page, duration));
        page->SetTimingOffset(-start);
        if (const GroupLayer* group = AsGroup(page.get())) {
            PlaceMoves(group->fCameraTrack, start, duration, doc->fCameraTrack);
            PlaceMoves(group->fCameraZoom, start, duration, doc->fCameraZoom);
            PlaceMoves(group->fCameraRoll, start, duration, doc->fCameraRoll);
        }
        start += duration;
    }
    doc->SetStartFrame(1);
    doc->SetEndFrame(start);
    SyncStopPointHoldValues(doc, true, false);
}

void PlixUtils::EndPlaybackTiming(VexoDoc* doc) {
    SwitchLayer* pages = PageSwitch(doc);
    if (!pages)
        return;
    ClearTimeline(*doc, *pages);
    for (const auto& page : pages->Children())
        page->SetTimingOffset(0);
    doc->SetStartFrame(1);
    doc->SetEndFrame(PageDuration(CurrentPage(doc)));
    RestorePageCameraMoves(doc, CurrentPage(doc));
}
