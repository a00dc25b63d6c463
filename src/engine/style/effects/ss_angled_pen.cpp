/*
 * Smears the image along one angle into the scratch, takes back the smeared alpha and steepens it
 * into a firm edge.
 */
#include "engine/style/effects/ss_angled_pen.h"

#include <algorithm>

#include "engine/style/effects/effect_support.h"
#include "gfx/image/qk_filter_kernel.h"
#include "gfx/image/qk_image_ops.h"

namespace {

// A faint smear soon turns solid: alpha 20 becomes 5 / 25 * 255 = 51, and from 40 on it is 255.
constexpr ByteTable kLevels = LevelTable(15, 40);

constexpr EffectField kFields[] = {
    {Member<&SS_AngledPen::fRadius>, "/Dialogs/Styles/AngledPen/Radius=Radius", EffectField::kWholePixels, 1, 8},
    {Member<&SS_AngledPen::fAngle>, "/Dialogs/Styles/AngledPen/Angle=Angle", EffectField::kAngle},
};

}  // namespace

EffectDescription SS_AngledPen::Description() const {
    return {"/Dialogs/Styles/AngledPen/Title=Angled Pen", kFields};
}

void SS_AngledPen::Process(const QK_image* img, QK_Rect, const QK_image* scratch, VexoDoc* doc, float scale) {
    // At least one pixel, however small the document or the scale.
    int radius = std::max(1, RoundToInt(EffectPixels(fRadius, doc, scale)));
    QK_filterKernel smear;
    QK_ImageOps::PrepareMotionBlur(&smear, &radius, RoundToInt(fAngle * 180 / kPi));
    QK_ImageOps::FilterImage(img, scratch, &smear, false, true);
    // Copies the alpha alone; the levels must follow it, as they work on the smeared alpha.
    QK_ImageOps::CopyAlpha(scratch, img, 0, 0);
    MapAlphas(img, kLevels);
}
