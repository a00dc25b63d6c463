/*
 * Blurs the image's alpha in place, then remaps it through a table built at compile time. The blur
 * must come first, because the table acts on the levels it spreads around thin parts.
 */
#include "engine/style/effects/ss_sketchy.h"

#include "engine/style/effects/effect_support.h"

namespace {

constexpr ByteTable kLevels = LevelTable(56, 120);

constexpr EffectField kFields[] = {
    {Member<&SS_Sketchy::fRadius>, "/Dialogs/Styles/Sketchy/Radius=Radius", EffectField::kPixels, 0.1f, 8,
     EffectField::kBlurUnit},
};

}  // namespace

EffectDescription SS_Sketchy::Description() const {
    return {"/Dialogs/Styles/Sketchy/Title=Sketchy", kFields};
}

void SS_Sketchy::Process(const QK_image* img, QK_Rect, const QK_image*, VexoDoc* doc, float scale) {
    SoftenAlpha(img, EffectPixels(fRadius, doc, scale), false);
    MapAlphas(img, kLevels);
}
