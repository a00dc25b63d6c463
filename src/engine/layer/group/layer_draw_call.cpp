#include "engine/layer/group/layer_draw_call.h"

#include <algorithm>

#include "engine/document/vexo_doc.h"
#include "engine/draw/x_graphics.h"
#include "engine/layer/base/layer_placement.h"
#include "engine/layer/group/group_layer.h"
#include "engine/vexo_globals.h"

bool LayerDrawCall::Admits(const VexoLayer& layer) const {
    const bool forOutput = fMode->fType == kDrawShapesOnly || fMode->fType == kDrawNothing;
    return forOutput ? !layer.IsEditOnly() : !layer.IsRenderOnly() || &layer == fCurrent;
}

namespace {

void MoveOnTo(VexoLayerDrawMode& mode, int type) {
    if (mode.fType != kDrawShapesOnly && !mode.IsOnionSkin())
        mode.fType = type;
}

}  // namespace

void LayerDrawCall::DrawChild(VexoLayer& child, bool asCurrent) const {
    const auto moveOnTo = [this](int type) { MoveOnTo(*fMode, type); };
    if ((asCurrent || &child == fCurrent) && !child.IsGroupType())
        moveOnTo(kDrawCurrent);
    if (child.IsFullyVisible(fDoc, fMode->fType == kDrawNothing, false, -1) && Admits(child))
        Draw(child);
    if (&child == fCurrent)
        moveOnTo(kDrawAboveCurrent);
}

void LayerDrawCall::PassOver(const VexoLayer& group) const {
    for (const VexoLayer* layer = fCurrent; layer; layer = layer->Parent()) {
        if (layer == &group && layer != fCurrent) {
            MoveOnTo(*fMode, kDrawAboveCurrent);
            return;
        }
    }
}

void LayerDrawCall::DrawOverlayIn(VexoLayer& child) const {
    if (&child == fCurrent || child.IsGroupType())
        Draw(child);
}

void LayerDrawCall::DrawOrigin(const VexoLayer& layer) const {
    const bool smoothing = fGraphics->Smoothing();
    fGraphics->SetSmoothing(true);
    fGraphics->SetColor(VexoGlobals::InacCol);
    fGraphics->DrawAxis(layer.Origin().x, layer.Origin().y);
    fGraphics->SetSmoothing(smoothing);
}

OnionSkinScope::OnionSkinScope(const LayerDrawCall& call, const VexoLayer& group)
    : fMode(*call.fMode), fType(call.fMode->fType) {
    if (fType == kDrawOnionSkinOfOthers && call.fCurrent == &group)
        fMode.fType = kDrawOnionSkin;
}

OnionSkinScope::~OnionSkinScope() {
    if (fMode.fType == kDrawOnionSkin)
        fMode.fType = fType;
}

namespace {

/// Whether a layer is a group that has a mask, or with `masked` false, a group that has none.
bool IsGroupWithMask(const VexoLayer& layer, bool masked) {
    return (layer.LayerType() == LT_GROUP || layer.LayerType() == LT_BONE) &&
           (static_cast<const GroupLayer&>(layer).GetGroupMask() != GROUP_MASK_NONE) == masked;
}

/// The mode of a group that no masked group holds.
constexpr int kNoMaskAround = -1;

/// The masking mode by which the output composites a group into the nearest masked group around it: its own, or that
/// of the outermost of the groups without a mask between them.
int ModeInMaskAround(const GroupLayer& group) {
    const VexoLayer* layer = &group;
    while (layer->Parent() && IsGroupWithMask(*layer->Parent(), false))
        layer = layer->Parent();
    return layer->Parent() && IsGroupWithMask(*layer->Parent(), true) ? layer->MaskingMode() : kNoMaskAround;
}

/// Whether a group, as one of the children of a masked group, is shown whole, without that group's mask.
bool IsShownUnmasked(const GroupLayer& group) {
    const int mode = ModeInMaskAround(group);
    return mode == MM_NOTMASKED || mode == MM_ADD_MASK || mode == MM_SUB_MASK || mode == MM_CLEAR_ADD_MASK;
}

/// Whether a group is one of the mask's invisible shapes in the masked group around it: the output composites
/// nothing of it.
bool IsUnseenInParent(const GroupLayer& group) {
    const int mode = ModeInMaskAround(group);
    return mode == MM_ADD_MASK_INVIS || mode == MM_SUB_MASK_INVIS || mode == MM_CLEAR_ADD_MASK_INVIS;
}

}  // namespace

GroupMaskScope::GroupMaskScope(const LayerDrawCall& call, const GroupLayer& group) {
    const int mask = group.GetGroupMask();
    if (mask == GROUP_MASK_NONE) {
        // The output clears the mask around once for the group's whole picture, which its layers then add to.
        const int mode = group.MaskingMode();
        if ((mode == MM_CLEAR_ADD_MASK || mode == MM_CLEAR_ADD_MASK_INVIS) && !call.IsOverlay() && group.Parent() &&
            IsGroupWithMask(*group.Parent(), true) && (group.EffectiveQualityFlags(call.fOptions) & LDQ_MASKING))
            call.fGraphics->ClearMask();
        return;
    }
    if ((mask != GROUP_MASK_SHOW_ALL && mask != GROUP_MASK_HIDE_ALL) ||
        !(group.EffectiveQualityFlags(call.fOptions) & LDQ_MASKING))
        return;
    // A group nested deeper than the mask has levels gets a level without a bit, which writes nothing into the one
    // around it, and which its pop closes.
    fPushedOn = call.fGraphics;
    const int mode = ModeInMaskAround(group);
    const bool clears = mode == MM_SUB_MASK || mode == MM_SUB_MASK_INVIS;
    const bool unseen = IsUnseenInParent(group);
    // The group's whole picture, inside its own mask, adds to or subtracts from the mask around it.
    if (mode == MM_CLEAR_ADD_MASK || mode == MM_CLEAR_ADD_MASK_INVIS)
        fPushedOn->ClearMask();
    fPushedOn->PushMask(mask == GROUP_MASK_SHOW_ALL);
    if (IsShownUnmasked(group) || unseen)
        fPushedOn->DetachMask();
    const bool passesThrough = (IsShownUnmasked(group) && mode != MM_NOTMASKED) || unseen;
    // An unseen group is still drawn where it writes the mask around it, with nothing of it shown; layers are still
    // visited where nothing is seen, or where they are looked for under the pointer.
    const bool written = passesThrough && fPushedOn->PassMaskThrough(clears, unseen);
    const int type = call.fMode->fType;
    fShowsNothing = unseen && !written && type != kDrawNothing && type != kDrawForPicking;
}

GroupMaskScope::~GroupMaskScope() {
    if (fPushedOn)
        fPushedOn->PopMask();
}

float OpacityApart(const LayerDrawCall& call, const GroupLayer& group) {
    constexpr float kMostOpaque = 254.5f;  // Of 255: the output gives a group above this no image of its own.
    const int type = call.fMode->fType;
    if (call.IsOverlay() || call.fMode->IsOnionSkin() || type == kDrawNothing || type == kDrawForPicking ||
        call.fGraphics->PixelBits() != 32 || LayerPlacement::IsPanelInPanelView(group, call.fDoc) ||
        !(group.fAlpha.value * 255 < kMostOpaque))
        return 1;
    // The picture is laid down by the group's mode, as a picture layer is: masked or not, and where it shapes the
    // mask around it, writing what it shows into that mask where it is solid. An unseen shape of that mask shows
    // nothing to fade, and draws its layers straight.
    const int mode = ModeInMaskAround(group);
    const bool seen = mode == kNoMaskAround || mode == MM_MASKED || mode == MM_NOTMASKED || mode == MM_ADD_MASK ||
                      mode == MM_SUB_MASK || mode == MM_CLEAR_ADD_MASK;
    return seen ? std::max(group.fAlpha.value, 0.0f) : 1;
}

bool KeepsTrialPose(const VexoDoc& doc) {
    return doc.fCurrentToolName == "QK_ManipulateBones" || doc.fCurrentToolName == "QK_BoneStrength";
}
