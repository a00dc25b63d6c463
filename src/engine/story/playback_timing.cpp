#include "engine/story/playback_timing.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/anim/value_traits.h"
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

/// Whether two values of a channel are the same to within the rounding that a curve meets further along the
/// timeline, so that a page whose curve is kept gets no keys for that rounding. A value that is not a number matches
/// only another such, so that a key of it is not made again and again.
template <class Value>
bool CloseEnough(const Value& laidOut, const Value& own) {
    constexpr float kRelativeTolerance = 1e-5f;
    const auto a = ValueTraits<Value>::Split(laidOut);
    const auto b = ValueTraits<Value>::Split(own);
    for (size_t c = 0; c < a.size(); ++c) {
        const float scale = std::max({1.0f, std::fabs(a[c]), std::fabs(b[c])});
        const bool same = a[c] == b[c] || (std::isnan(a[c]) && std::isnan(b[c])) ||
                          std::fabs(a[c] - b[c]) <= kRelativeTolerance * scale;
        if (!same)
            return false;
    }
    return true;
}

/// The page's moves as the timeline plays them: with the holds that the stop points of the laid-out camera share.
template <class Channel>
Channel MovesWithSharedHolds(const Channel& moves, int start, int duration, const Channel& camera) {
    Channel shared = moves;
    for (int id = 0; id < shared.CountKeys(); ++id) {
        const int pageFrame = shared.GetKeyWhen(id);
        if (pageFrame >= duration || !camera.HasKey(start + pageFrame))
            continue;
        InterpSetting placed;
        InterpSetting own;
        camera.GetKeyInterp(start + pageFrame, placed);
        shared.GetKeyInterpByID(id, own);
        own.hold = placed.hold;
        shared.SetKeyInterpByID(id, own);
    }
    return shared;
}

/// Once placed, a page's curve can differ from the one its page shows while edited: a key past the page's end stands
/// at the end with another curve leading to it, a smooth curve takes its slopes from keys of the pages beside, noise
/// draws on all the keys of the channel, and a cycle goes back to a frame of the timeline. Each frame of the page that
/// the camera would show otherwise gets a linear key of the page's own value; a frame on a key shows just its value,
/// and a key changes the curves next to it, so this goes on until every frame of the page agrees. A page whose curve
/// agrees keeps its keys as placed.
template <class Channel>
void KeepPageCurve(const Channel& moves, int start, int duration, Channel& camera) {
    const Channel own = MovesWithSharedHolds(moves, start, duration, camera);
    InterpSetting linear;
    linear.interpMode = INTERP_LINEAR;
    linear.interval = 1;
    std::vector<int> astray;
    do {
        astray.clear();
        for (int pageFrame = 0; pageFrame < duration; ++pageFrame)
            if (!CloseEnough(camera.GetValue(start + pageFrame), own.GetValue(pageFrame)))
                astray.push_back(pageFrame);
        for (const int pageFrame : astray) {
            const bool keyed = camera.HasKey(start + pageFrame);
            camera.SetValue(start + pageFrame, own.GetValue(pageFrame));
            if (!keyed)
                camera.SetKeyInterp(start + pageFrame, linear);
        }
    } while (!astray.empty());
}

/// Where one visible page lies on the timeline.
struct PlacedPage {
    const GroupLayer* fPage;
    int fStart;
    int fDuration;
};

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
    // The range is the user's, saved with the story: the layout borrows it.
    if (!doc->RangeBeforeLayout())
        doc->SetRangeBeforeLayout(std::pair(doc->StartFrame(), doc->EndFrameValue()));

    int start = 1;
    std::vector<PlacedPage> placed;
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
            placed.push_back({group, start, duration});
        }
        start += duration;
    }
    doc->SetStartFrame(1);
    doc->SetEndFrame(start);
    SyncStopPointHoldValues(doc, true, false);
    for (const PlacedPage& page : placed) {
        KeepPageCurve(page.fPage->fCameraTrack, page.fStart, page.fDuration, doc->fCameraTrack);
        KeepPageCurve(page.fPage->fCameraZoom, page.fStart, page.fDuration, doc->fCameraZoom);
        KeepPageCurve(page.fPage->fCameraRoll, page.fStart, page.fDuration, doc->fCameraRoll);
    }
    doc->ClearCameraKeyCount();
}

void PlixUtils::EndPlaybackTiming(VexoDoc* doc) {
    SwitchLayer* pages = PageSwitch(doc);
    if (!pages)
        return;
    ClearTimeline(*doc, *pages);
    for (const auto& page : pages->Children())
        page->SetTimingOffset(0);
    if (const auto range = doc->RangeBeforeLayout()) {
        doc->SetStartFrame(range->first);
        doc->SetEndFrame(range->second);
        doc->SetRangeBeforeLayout(std::nullopt);
    } else {
        doc->SetStartFrame(1);
        doc->SetEndFrame(PageDuration(CurrentPage(doc)));
    }
    RestorePageCameraMoves(doc, CurrentPage(doc));
}
