/*
 * Works out the colours, width, brush and effects of a shape from its own style and up to two
 * inherited ones. Single settings take one style's value through StyleThatDefines, whereas
 * EffectsOn adds up the effects of them all. Either inherited style may be null.
 */
#include "engine/layer/vector/shape_look.h"

#include <algorithm>

#include "engine/mesh/m_shape.h"

namespace {

constexpr float kLeastBrushSpacing = 0.1f;

std::optional<BrushLook> BrushOf(M_Shape& shape, bool forOpenGL) {
    // The nearest style with a usable brush wins. One that names a brush but has no picture after
    // UpdateBrush is passed over for the next, so the search must load before it tests.
    for (M_Style* style : {&shape.fMyStyle, shape.fInheritedStyle2, shape.fInheritedStyle}) {
        if (!style || style->fBrushName.IsEmpty())
            continue;
        style->UpdateBrush(forOpenGL);
        if (!style->fBrush || !style->fBrushTexture)
            continue;
        // A spacing of 0.02 becomes 0.1, which keeps the steps between stamps above zero.
        return BrushLook{.fBrush = style->fBrush,
                         .fGLTexture = forOpenGL ? style->fBrushGLTexture.Get() : nullptr,
                         .fOwnColors = style->fBrushIsColor && !style->fBrushTint,
                         .fAlign = style->fBrushAlign,
                         .fJitter = style->fBrushJitter,
                         .fSpacing = std::max(kLeastBrushSpacing, style->fBrushSpacing),
                         .fRandomize = style->fBrushRandomize,
                         .fRandomOrder = style->fBrushRandomOrder};
    }
    return std::nullopt;
}

}  // namespace

ShapeLook::ShapeLook(M_Shape& shape, bool forOpenGL)
    : fFill(StyleThatDefines(shape, &M_Style::fDefineFillCol).fFillCol.value),
      fLine(StyleThatDefines(shape, &M_Style::fDefineLineCol).fLineCol.value),
      fLineWidth(shape.fHasOutline ? StyleThatDefines(shape, &M_Style::fDefineLineWidth).fLineWidth : 0),
      fRoundCaps(shape.fMyStyle.fLineCaps == M_Style::kRoundCaps),
      fBrush(BrushOf(shape, forOpenGL)) {}

bool ShapeLook::HasStroke() const {
    return fLineWidth > kEpsilon;
}

const M_Style& StyleThatDefines(const M_Shape& shape, bool M_Style::*defines) {
    if (!(shape.fMyStyle.*defines)) {
        for (const M_Style* style : {shape.fInheritedStyle2, shape.fInheritedStyle}) {
            if (style && style->*defines)
                return *style;
        }
    }
    return shape.fMyStyle;
}

// The pointers are borrowed: the styles own the effects, so the list must not outlive them.
std::vector<M_ShapeStyle*> EffectsOn(const M_Shape& shape, ShapePart part) {
    std::vector<M_ShapeStyle*> effects;
    const auto add = [&effects](const std::unique_ptr<M_ShapeStyle>& effect) {
        if (effect)
            effects.push_back(effect.get());
    };
    const M_Style* const styles[] = {shape.fInheritedStyle, shape.fInheritedStyle2, &shape.fMyStyle};
    for (const M_Style* style : styles) {
        if (style && part == ShapePart::Fill) {
            add(style->fFillEffect);
            add(style->fFillEffect2);
        } else if (style) {
            add(style->fLineEffect);
        }
    }
    return effects;
}
