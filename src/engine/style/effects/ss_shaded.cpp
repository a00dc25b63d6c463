/*
 * Shades the inner edges that face away from the light. The shape is copied into the window's
 * scratch image, shifted toward the light, softened, turned inside out and filled with the shadow
 * colour, then composited with the shape. Every step rewrites the same scratch image, so the shift
 * and blur must come before the inversion, and the colour after it.
 */
#include "engine/style/effects/ss_shaded.h"

#include <algorithm>

#include "engine/style/effects/effect_support.h"
#include "gfx/image/qk_image_ops.h"

namespace {

using enum EffectField::Control;
using enum EffectField::Storage;

/// The size of a quick blur that looks like a Gaussian one of radius 1.
constexpr float kQuickBlurSize = 4;

// clang-format off
constexpr EffectField kFields[] = {
    {Member<&SS_Shaded::fAngle>, "/Dialogs/Styles/Shaded/LightAngle=Light angle", kAngle, 0, 0, kOnceUnkeyed},
    {Member<&SS_Shaded::fOffset>, "/Dialogs/Styles/Shaded/Offset=Offset", kWholePixels, 1, 256, kOnceUnkeyed},
    {Member<&SS_Shaded::fBlur>, "/Dialogs/Styles/Shaded/Blur=Blur", kPixels, 0, 256, kOnceUnkeyed | kBlurUnit},
    {.fValue = Member<&SS_Shaded::fColor>, .fLabel = "/Dialogs/Styles/Shaded/ShadowColor=Shadow color",
     .fStorage = kOnceUnkeyed},
    {Member<&SS_Shaded::fShadowOnly>, "/Dialogs/Styles/Shaded/ShadowOnly=Shadow only"},
    ThresholdField(Member<&SS_Shaded::fThreshold>),
};
// clang-format on

}  // namespace

EffectDescription SS_Shaded::Description() const {
    return {"/Dialogs/Styles/Shaded/Title=Shaded", kFields};
}

void SS_Shaded::Process2(XGraphics* g, const QK_image*, QK_Rect rect, QK_BBox, const QK_image* scratch, VexoDoc* doc,
                         MeshLayer* layer, float scale, M_Shape*, bool render) {
    FollowLayer(layer);
    const auto window = ShapeWindow::At(g, scratch, rect);
    if (!window)
        return;

    // The shape, moved toward the light, is the part that is lit.
    const QK_image* shade = &window->fScratch;
    // Rounding a distance of at least one pixel moves the copy along at least one axis at any
    // angle, so a tiny offset still leaves a shade.
    const float distance = std::clamp(EffectPixels(fOffset.value, doc, scale), 1.0f, kLongestOffset);
    // Image rows count downward, hence the minus. At the default angle, 135 degrees, a distance of
    // 10 moves the copy 7 left and 7 up.
    window->CopyShifted(RoundToInt(std::cos(fAngle.value) * distance), -RoundToInt(std::sin(fAngle.value) * distance));

    const float blur = EffectPixels(fBlur.value, doc, scale);
    if (render) {
        SoftenAlpha(shade, blur, fThreshold);
    } else if (blur > kEpsilon) {
        // Canvas drawing takes the quick blur, whose size is four times the radius: 2.5 pixels
        // become 10.
        QK_ImageOps::AlphaBlurQuick(shade, RoundToInt(kQuickBlurSize * blur));
        if (fThreshold)
            HardenAlpha(shade);
    }

    rgb_color color = fColor.value;
    if (IsGrayedOut(doc, layer, render))
        color = GrayedColor(RoundToByte((color.r + color.g + color.b) / 3.0), color.a);
    QK_ImageOps::InvertAlpha(shade);
    PaintCoverage(shade, color);
    window->Composite(render, fShadowOnly);
}
