/*
 * Draws a drop shadow by copying the shape into scratch, shifted away from the light, softening
 * and colouring that copy, and blitting it behind the shape. The shape's own image is the
 * destination of that last blit and otherwise stays as it was.
 */
#include "engine/style/effects/ss_shadow.h"

#include <algorithm>

#include "engine/style/effects/effect_support.h"
#include "gfx/image/qk_image_ops.h"

namespace {

using enum EffectField::Control;
using enum EffectField::Storage;

constexpr EffectField kFields[] = {
    {Member<&SS_Shadow::fAngle>, "/Dialogs/Styles/Shadow/LightAngle=Light angle", kAngle},
    {Member<&SS_Shadow::fOffset>, "/Dialogs/Styles/Shadow/Offset=Offset", kWholePixels, 0, 256},
    {Member<&SS_Shadow::fBlur>, "/Dialogs/Styles/Shadow/Blur=Blur", kPixels, 0, 256, kBlurUnit},
    {Member<&SS_Shadow::fColor>, "/Dialogs/Styles/Shadow/ShadowColor=Shadow color"},
    ThresholdField(Member<&SS_Shadow::fThreshold>),
};

}  // namespace

EffectDescription SS_Shadow::Description() const {
    return {"/Dialogs/Styles/Shadow/Title=Shadow", kFields};
}

void SS_Shadow::Process2(XGraphics* g, const QK_image*, QK_Rect rect, QK_BBox, const QK_image* scratch, VexoDoc* doc,
                         MeshLayer* layer, float scale, M_Shape*, bool) {
    FollowLayer(layer);
    const auto window = ShapeWindow::At(g, scratch, rect);
    if (!window)
        return;

    const QK_image* shadow = &window->fScratch;
    const float distance = std::clamp(EffectPixels(fOffset.value, doc, scale), 0.0f, kLongestOffset);
    // Half a turn puts the shadow opposite the light. With the default 135 degrees and a distance
    // of 10, the copy moves 7 right and 7 down.
    const double away = fAngle.value + kPi;
    window->CopyShifted(RoundToInt(std::cos(away) * distance), -RoundToInt(std::sin(away) * distance));

    // What is blurred and hardened is the light around the shadow, which rounds the other way.
    QK_ImageOps::InvertAlpha(shadow);
    SoftenAlpha(shadow, EffectPixels(fBlur.value, doc, scale), fThreshold);
    // Undoes the first inversion, so that the colour fills the shadow and not its surroundings.
    QK_ImageOps::InvertAlpha(shadow);

    PaintCoverage(shadow, fColor.value);
    QK_ImageOps::BlitAlphaBehind(shadow, &window->fShape, 0, 0);
}
