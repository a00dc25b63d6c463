/*
 * Multiplies the opacities of a layer and the groups around it, and keeps two marks for each
 * thread. Scope objects set a mark, remember the one before and put it back, so they must end in
 * the reverse order of their making, on the same thread.
 */
#include "engine/layer/base/opacity_around.h"

#include "engine/layer/base/layer_placement.h"
#include "engine/layer/base/vexo_layer.h"
#include "engine/layer/group/group_layer.h"

namespace {

/// The innermost group whose picture is being drawn apart on this thread.
thread_local const VexoLayer* gTaken = nullptr;
/// The layer that masks wherever it covers, on this thread.
thread_local const VexoLayer* gMaskedWhole = nullptr;

}  // namespace

float OpacityAround(const VexoLayer& layer, const VexoDoc* doc) {
    float opacity = 1;
    // The walk stops before the group drawn apart, so its opacity and those further out are not
    // counted here. Two groups at 0.5 inside it give 0.25.
    for (const VexoLayer* group = layer.Parent();
         group && group != gTaken && !LayerPlacement::IsPanelInPanelView(*group, doc); group = group->Parent())
        opacity *= group->fAlpha.value;
    return opacity;
}

float OpacityInMask(const VexoLayer& layer) {
    float opacity = layer.fAlpha.value;
    for (const VexoLayer* group = layer.Parent();
         group && static_cast<const GroupLayer*>(group)->GetGroupMask() == GROUP_MASK_NONE; group = group->Parent())
        opacity *= group->fAlpha.value;
    return opacity;
}

OpacityTakenBy::OpacityTakenBy(const VexoLayer& group) : fOuter(gTaken) {
    gTaken = &group;
}

OpacityTakenBy::~OpacityTakenBy() {
    gTaken = fOuter;
}

MaskedWholeBy::MaskedWholeBy(const VexoLayer& maskArt) : fOuter(gMaskedWhole) {
    gMaskedWhole = &maskArt;
}

MaskedWholeBy::~MaskedWholeBy() {
    gMaskedWhole = fOuter;
}

bool MaskedWholeBy::Masks(const VexoLayer& layer) {
    return gMaskedWhole == &layer;
}
