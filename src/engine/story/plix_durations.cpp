#include <algorithm>

#include "engine/document/vexo_doc.h"
#include "engine/layer/group/group_layer.h"
#include "engine/story/plix_utils.h"
#include "engine/story/shown_page.h"
#include "engine/story/story_settings.h"
#include "engine/vexo_globals.h"

namespace {

constexpr int kSecondWithoutDocument = 24;

int OneSecond(const VexoDoc* doc) {
    return doc ? RoundToInt(doc->Fps()) : kSecondWithoutDocument;
}

/// How long a layer without animation lasts.
int StillDuration(const VexoDoc* doc) {
    const bool hasLayers = doc && doc->CountLayers() > 0;
    return hasLayers ? doc->Layer(0)->Metadata()->GetOr(kDefaultPanelDurationKey, OneSecond(doc)) : OneSecond(doc);
}

int Shifted(int duration, int64_t frames) {
    return duration > 0 ? SaturateToInt(duration + frames) : 0;
}

/// The last frame at which something in a panel moves or plays.
int ContentDuration(const VexoLayer& panel) {
    int duration = 0;
    for (const auto& child : panel.Children()) {
        duration = std::max({duration, Shifted(child->AnimDuration(), panel.TotalTimingOffset()),
                             Shifted(child->LayerDuration(), -int64_t{child->TimingOffset()})});
    }
    return duration;
}

/// The duration set under `key`; else the longest of what the layer holds and its own moves; else the default.
int Duration(VexoLayer& layer, const char* key, bool ignoreOpacity) {
    if (const int fixed = layer.Metadata()->GetInt(key); fixed > 0)
        return std::min(fixed, kLongestDuration);
    const int content = PlixUtils::IsPanel(&layer) ? ContentDuration(layer) : layer.LayerDuration();
    const int duration =
        std::max({content, layer.fTranslation.Duration(), layer.fScale.Duration(), layer.fRotationZ.Duration(),
                  layer.fVisibility.Duration(), ignoreOpacity ? 0 : layer.fAlpha.Duration()});
    return std::min(duration > 0 ? duration : StillDuration(layer.Doc()), kLongestDuration);
}

/// A page's fixed length; else the longest of its children, each from where it starts, and of the camera's moves.
int PageLength(VexoLayer& page, const AnimChannel& track, const AnimChannel& zoom, const AnimChannel& roll) {
    if (const int fixed = page.Metadata()->GetInt(kPageDurationKey); fixed > 0)
        return std::min(fixed, kLongestDuration);
    int duration = std::max({track.Duration(), zoom.Duration(), roll.Duration()});
    for (const auto& child : page.Children())
        duration =
            std::max(duration, SaturateToInt(int64_t{PlixUtils::LayerDuration(child.get())} - child->TimingOffset()));
    return duration > 0 ? std::min(duration, kLongestDuration) : OneSecond(page.Doc());
}

}  // namespace

int PlixUtils::PageDuration(VexoLayer* page) {
    if (!IsPage(page))
        return 0;
    const GroupLayer& group = *AsGroup(page);
    return PageLength(*page, group.fCameraTrack, group.fCameraZoom, group.fCameraRoll);
}

int ShownPageDuration(VexoLayer* page) {
    VexoDoc* doc = PlixUtils::IsPage(page) ? page->Doc() : nullptr;
    // The page shown moves with the document's camera; its own channels keep the moves it had when it was last left
    // or saved, so a camera key beyond its end would not lengthen it until then, while an export would show it. While
    // the pages are laid out end to end (each then starts later than frame 0), the camera holds them all, each saved.
    if (!doc || page != PlixUtils::CurrentPage(doc) || page->TimingOffset() != 0)
        return PlixUtils::PageDuration(page);
    return PageLength(*page, doc->fCameraTrack, doc->fCameraZoom, doc->fCameraRoll);
}

int PlixUtils::PanelDuration(VexoLayer* panel, bool ignoreOpacity) {
    return IsPanel(panel) ? Duration(*panel, kPanelDurationKey, ignoreOpacity) : 0;
}

int PlixUtils::FloaterDuration(VexoLayer* floater, bool ignoreOpacity) {
    return IsFloater(floater) ? Duration(*floater, kFloaterDurationKey, ignoreOpacity) : 0;
}

int PlixUtils::LayerDuration(VexoLayer* layer, bool ignoreOpacity) {
    if (IsPage(layer))
        return PageDuration(layer);
    if (IsPanel(layer))
        return PanelDuration(layer, ignoreOpacity);
    if (IsFloater(layer))
        return FloaterDuration(layer, ignoreOpacity);
    return layer ? Duration(*layer, kLayerDurationKey, ignoreOpacity) : 0;
}

void PlixUtils::SetPageDuration(VexoLayer* page, int frames) {
    if (IsPage(page))
        page->Metadata()->Set(kPageDurationKey, frames);
}

void PlixUtils::SetPanelDuration(VexoLayer* panel, int frames) {
    if (IsPanel(panel))
        panel->Metadata()->Set(kPanelDurationKey, frames);
}

void PlixUtils::SetFloaterDuration(VexoLayer* floater, int frames) {
    if (IsFloater(floater))
        floater->Metadata()->Set(kFloaterDurationKey, frames);
}

void PlixUtils::UpdateDocumentDuration(VexoDoc* doc) {
    if (!doc || VexoGlobals::PlixViewMode == PLIX_VIEW_PANEL)
        return;
    doc->SetEndFrame(ShownPageDuration(CurrentPage(doc)));
}
