/*
 * Reads and writes the settings that pages, panels and other layers keep in their metadata, with a
 * fallback for page settings that are not stored. Some settings also reach into the animation:
 * making a panel not animatable removes its later transform keys, and making a layer immune to the
 * auto camera resets its opacity. Keyframe synchronization uses these settings to decide whether a
 * frame gets keys on several channels at once.
 */
#include "engine/document/vexo_doc.h"
#include "engine/layer/base/vexo_layer.h"
#include "engine/story/plix_utils.h"
#include "engine/vexo_globals.h"

namespace {

// The fallback is returned but not stored, both for a missing key and for a layer that is not a
// page.
template <class Value>
Value PageSetting(const VexoLayer* page, const char* key, Value fallback) {
    return PlixUtils::IsPage(page) ? page->Metadata()->GetOr(key, fallback) : fallback;
}

void SetPageSetting(VexoLayer* page, const char* key, auto value) {
    if (PlixUtils::IsPage(page))
        page->Metadata()->Set(key, value);
}

void AddKeys(int frame, auto&... channels) {
    (channels.AddKey(frame), ...);
}

// Keys after frame 0 go first; the current frame is then set again so that each channel's value
// comes from the keys that are left.
void KeepOnlyRestKeys(auto&... channels) {
    (channels.ClearAfter(0), ...);
    (channels.SetCurFrame(channels.CurFrame()), ...);
}

}  // namespace

bool PlixUtils::IsPageInPresentationMode(const VexoLayer* page) {
    return PageSetting(page, kPresentationModeKey, false);
}

void PlixUtils::SetPagePresentationMode(VexoLayer* page, bool on) {
    SetPageSetting(page, kPresentationModeKey, on);
}

int PlixUtils::PageEnding(const VexoLayer* page) {
    // The type is given as int so that the constant's own type does not decide how the value is
    // read.
    return PageSetting<int>(page, kPageEndingKey, kPageEndingContinue);
}

void PlixUtils::SetPageEnding(VexoLayer* page, int ending) {
    SetPageSetting(page, kPageEndingKey, ending);
}

rgb_color PlixUtils::PageBackgroundColor(const VexoLayer* page) {
    // The global colour is read on each call, so a page without a stored colour follows its
    // changes.
    return PageSetting(page, kPageBackgroundColorKey, VexoGlobals::ProjBackCol);
}

void PlixUtils::SetPageBackgroundColor(VexoLayer* page, rgb_color color) {
    SetPageSetting(page, kPageBackgroundColorKey, color);
}

bool PlixUtils::IsAnimatable(const VexoLayer* layer) {
    // Presentation mode on the parent page overrules a panel's own flag. Layers other than panels
    // need no flag.
    if (!layer || IsPageInPresentationMode(layer->Parent()))
        return false;
    return !IsPanel(layer) || layer->Metadata()->GetBool(kAnimatablePanelKey);
}

void PlixUtils::SetAnimatable(VexoLayer* panel, bool on) {
    if (!IsPanel(panel))
        return;
    panel->Metadata()->Set(kAnimatablePanelKey, on);
    if (!on)
        KeepOnlyRestKeys(panel->fTranslation, panel->fScale, panel->fRotationX, panel->fRotationY, panel->fRotationZ);
}

bool PlixUtils::IsImmuneToAutoCamera(const VexoLayer* layer) {
    return layer && layer->Metadata()->GetBool(kIgnoreAutoCameraKey);
}

void PlixUtils::SetImmuneToAutoCamera(VexoLayer* layer, bool on) {
    if (!layer)
        return;
    // Done just on the change from off to on: the opacity becomes a single key of 1 at frame 0.
    // Repeating the call leaves later opacity keys alone, and turning the setting off does not
    // bring the old ones back.
    if (on && !IsImmuneToAutoCamera(layer)) {
        layer->fAlpha.Clear(0);
        layer->fAlpha.SetValue(0, 1);
        layer->fAlpha.SetCurFrame(layer->CurFrame());
    }
    layer->Metadata()->Set(kIgnoreAutoCameraKey, on);
}

bool PlixUtils::IsKeyframeSynchronizationOn(VexoLayer* layer) {
    // Asking is enough to store the global default in the layer, so later changes of the global no
    // longer affect it.
    if (layer && !layer->Metadata()->HasKey(kKeyframeSynchronizationKey))
        SetKeyframeSynchronization(layer, VexoGlobals::KeyframeSynchronization);
    return layer && layer->Metadata()->GetBool(kKeyframeSynchronizationKey);
}

void PlixUtils::SetKeyframeSynchronization(VexoLayer* layer, bool on) {
    if (layer)
        layer->Metadata()->Set(kKeyframeSynchronizationKey, on);
}

void PlixUtils::SynchronizeKeyframes(int frame, VexoLayer* layer) {
    if (!IsKeyframeSynchronizationOn(layer))
        return;
    const int layerFrame = layer->DocToLayerFrame(frame);
    // Frame 0 holds the rest position, so even a panel that is not animatable gets keys there, but
    // none at frame 12, say.
    if (layerFrame != 0 && !IsAnimatable(layer))
        return;
    // A page's camera moves are keyed in the document's channels, hence at the document frame and
    // not the layer frame.
    if (!IsPage(layer))
        AddKeys(layerFrame, layer->fTranslation, layer->fScale, layer->fRotationZ, layer->fAlpha, layer->fBlur);
    else if (VexoDoc* doc = layer->Doc())
        AddKeys(frame, doc->fCameraTrack, doc->fCameraZoom, doc->fCameraRoll);
}
