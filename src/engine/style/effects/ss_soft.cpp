/*
 * Feathers a shape by softening the alpha of the window's shape image directly, so there is no
 * colour to paint and nothing to composite afterwards.
 */
#include "engine/style/effects/ss_soft.h"

#include "engine/style/effects/effect_support.h"

namespace {

using enum EffectField::Control;
using enum EffectField::Storage;

constexpr EffectField kFields[] = {
    {Member<&SS_Soft::fRadius>, "/Dialogs/Styles/SoftEdge/BlurRadius=Blur radius", kPixels, 0, 256,
     kOnceUnkeyed | kBlurUnit},
    ThresholdField(Member<&SS_Soft::fThreshold>),
};

}  // namespace

EffectDescription SS_Soft::Description() const {
    return {"/Dialogs/Styles/SoftEdge/Title=Soft Edge", kFields};
}

void SS_Soft::Process2(XGraphics* g, const QK_image*, QK_Rect rect, QK_BBox, const QK_image* scratch, VexoDoc* doc,
                       MeshLayer* layer, float scale, M_Shape*, bool) {
    FollowLayer(layer);
    // Without a window the shape is left untouched. The threshold is passed on to the softening,
    // which takes the radius in pixels.
    if (const auto window = ShapeWindow::At(g, scratch, rect))
        SoftenAlpha(&window->fShape, EffectPixels(Radius(), doc, scale), fThreshold);
}
