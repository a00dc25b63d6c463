/*
 * Builds, at compile time, the read-only table that ties a channel's file keyword to the layer
 * member that holds it, with its group id, flags and section heading. The templates turn a member
 * pointer into two plain functions, and a row stores their addresses. Code that holds a row can
 * thus reach its channel in a given layer without naming the member.
 */
#include "engine/layer/base/layer_channel_table.h"

#include "engine/layer/base/vexo_layer.h"

namespace {

using enum LayerChannelEntry::Flags;
using L = VexoLayer;

// The member is a template argument, so it is fixed in the function and the row needs no offset.
// The reference points into the layer and lasts no longer than the layer does.
template <auto kMember>
AnimChannel& Get(VexoLayer& layer) {
    return layer.*kMember;
}

// The member keeps its declared type here, where Get hands out the AnimChannel base, so
// SetCurFrame is looked up in the channel's own class.
template <auto kMember>
void SetCurFrame(VexoLayer& layer, int layerFrame) {
    (layer.*kMember).SetCurFrame(layerFrame);
}

// Both functions come from one kMember, so a row can't read one channel and set the frame of
// another.
template <auto kMember>
constexpr LayerChannelAccess Of = {Get<kMember>, SetCurFrame<kMember>};

// A heading sits on the first row of its section, so a row put before it would land in the section
// above. Rows may share a group id: the nine layer_shadow rows carry CHANNEL_LAYER_SHADOW. Flags
// combine as bits, so blur holds 4 + 1 = 5. A row that stops at the id has no flags and a null
// heading; one with a heading but no flags must spell out the 0. The four noise rows lack
// kCollapses, unlike the rest of their sections.
constexpr LayerChannelEntry kChannels[] = {
    {"translation", Of<&L::fTranslation>, CHANNEL_LAYER_T, 0, "### transforms"},
    {"scale", Of<&L::fScale>, CHANNEL_LAYER_S},
    {"rotation_x", Of<&L::fRotationX>, CHANNEL_LAYER_ROT_X},
    {"rotation_y", Of<&L::fRotationY>, CHANNEL_LAYER_ROT_Y},
    {"rotation_z", Of<&L::fRotationZ>, CHANNEL_LAYER_ROT_Z},
    {"flip_h", Of<&L::fFlipH>, CHANNEL_LAYER_FLIP_H},
    {"flip_v", Of<&L::fFlipV>, CHANNEL_LAYER_FLIP_V},
    {"shear", Of<&L::fShear>, CHANNEL_LAYER_SH},
    {"following", Of<&L::fFollowing>, CHANNEL_LAYER_FOLLOW},
    {"physics_nudge", Of<&L::fPhysicsNudge>, CHANNEL_PHYSICS_NUDGE},

    {"visibility", Of<&L::fVisibility>, CHANNEL_LAYER_VIS, 0, "### layer effects"},
    {"blur", Of<&L::fBlur>, CHANNEL_LAYER_BLUR, kCollapses | kBlurUnit},
    {"alpha", Of<&L::fAlpha>, CHANNEL_LAYER_ALPHA, kCollapses},
    {"ambient_occlusion", Of<&L::fAmbientOcclusion>, CHANNEL_LAYER_AO, kCollapses | kBlurUnit},
    {"threshold", Of<&L::fThreshold>, CHANNEL_LAYER_THRESHOLD, kCollapses | kNewer},

    {"layer_shadow_on", Of<&L::fLayerShadow>, CHANNEL_LAYER_SHADOW, kCollapses, "### layer shadow"},
    {"layer_shadow_angle", Of<&L::fShadowAngle>, CHANNEL_LAYER_SHADOW, kCollapses},
    {"layer_shadow_offset", Of<&L::fShadowOffset>, CHANNEL_LAYER_SHADOW, kCollapses},
    {"layer_shadow_blur", Of<&L::fShadowBlur>, CHANNEL_LAYER_SHADOW, kCollapses | kBlurUnit},
    {"layer_shadow_expansion", Of<&L::fShadowExpansion>, CHANNEL_LAYER_SHADOW, kCollapses},
    {"layer_shadow_color", Of<&L::fShadowColor>, CHANNEL_LAYER_SHADOW, kCollapses},
    {"layer_shadow_noise_amp", Of<&L::fShadowNoiseAmp>, CHANNEL_LAYER_SHADOW},
    {"layer_shadow_noise_scale", Of<&L::fShadowNoiseScale>, CHANNEL_LAYER_SHADOW},
    {"layer_shadow_threshold", Of<&L::fShadowThreshold>, CHANNEL_LAYER_SHADOW, kCollapses | kNewer},

    {"layer_shading_on", Of<&L::fLayerShading>, CHANNEL_LAYER_SHADING, kCollapses, "### layer shading"},
    {"layer_shading_angle", Of<&L::fShadingAngle>, CHANNEL_LAYER_SHADING, kCollapses},
    {"layer_shading_offset", Of<&L::fShadingOffset>, CHANNEL_LAYER_SHADING, kCollapses},
    {"layer_shading_blur", Of<&L::fShadingBlur>, CHANNEL_LAYER_SHADING, kCollapses | kBlurUnit},
    {"layer_shading_contraction", Of<&L::fShadingContraction>, CHANNEL_LAYER_SHADING, kCollapses},
    {"layer_shading_color", Of<&L::fShadingColor>, CHANNEL_LAYER_SHADING, kCollapses},
    {"layer_shading_noise_amp", Of<&L::fShadingNoiseAmp>, CHANNEL_LAYER_SHADING},
    {"layer_shading_noise_scale", Of<&L::fShadingNoiseScale>, CHANNEL_LAYER_SHADING},
    {"layer_shading_threshold", Of<&L::fShadingThreshold>, CHANNEL_LAYER_SHADING, kCollapses | kNewer},

    {"perspective_shadow_on", Of<&L::fPerspectiveShadow>, CHANNEL_LAYER_PERSPSHADOW, kCollapses,
     "### perspective shadow"},
    {"perspective_shadow_blur", Of<&L::fPerspectiveBlur>, CHANNEL_LAYER_PERSPSHADOW, kCollapses | kBlurUnit},
    {"perspective_shadow_scale", Of<&L::fPerspectiveScale>, CHANNEL_LAYER_PERSPSHADOW, kCollapses},
    {"perspective_shadow_shear", Of<&L::fPerspectiveShear>, CHANNEL_LAYER_PERSPSHADOW, kCollapses},
    {"perspective_shadow_color", Of<&L::fPerspectiveColor>, CHANNEL_LAYER_PERSPSHADOW, kCollapses},
    {"perspective_shadow_threshold", Of<&L::fPerspectiveThreshold>, CHANNEL_LAYER_PERSPSHADOW, kCollapses | kNewer},

    {"motion_blur_on", Of<&L::fMotionBlur>, CHANNEL_LAYER_MB, kCollapses, "### motion blur"},
    {"motion_blur_frames", Of<&L::fMotionBlurFrames>, CHANNEL_LAYER_MB, kCollapses},
    {"motion_blur_skip", Of<&L::fMotionBlurSkip>, CHANNEL_LAYER_MB, kCollapses},
    {"motion_blur_alpha_start", Of<&L::fMotionBlurAlphaStart>, CHANNEL_LAYER_MB, kCollapses},
    {"motion_blur_alpha_end", Of<&L::fMotionBlurAlphaEnd>, CHANNEL_LAYER_MB, kCollapses},
    {"motion_blur_radius", Of<&L::fMotionBlurRadius>, CHANNEL_LAYER_MB, kCollapses},

    {"layer_outline_on", Of<&L::fLayerOutline>, CHANNEL_LAYER_OUTLINE, kCollapses, "### layer outline"},
    {"layer_outline_width", Of<&L::fOutlineWidth>, CHANNEL_LAYER_OUTLINE, kCollapses},
    {"layer_outline_color", Of<&L::fOutlineColor>, CHANNEL_LAYER_OUTLINE, kCollapses},

    {"layer_color_on", Of<&L::fLayerColorOn>, CHANNEL_LAYER_COLOR, kCollapses | kNewer, "### layer color"},
    {"layer_color", Of<&L::fLayerColor>, CHANNEL_LAYER_COLOR, kCollapses | kNewer},
};

}  // namespace

// The array has static storage, so the span stays valid while the program runs.
std::span<const LayerChannelEntry> LayerChannelTable() {
    return kChannels;
}
