/*
 * Turns a shape's styles and channels into what a solid needs: a material, a depth and texture
 * coordinates. Colours and line width come from the last style that defines them, among the
 * shape's own and two inherited ones, and textures are looked up through the same list.
 */
#include "engine/layer/vector/solid/shape_surface.h"

#include <array>
#include <cmath>
#include <string>

#include "engine/mesh/m_shape.h"
#include "engine/mesh3d/m_mesh3d.h"
#include "engine/style/effects/ss_texture2.h"

namespace {

/// Later ones override earlier ones. The inherited ones may be null.
std::array<const M_Style*, 3> StylesOf(const M_Shape& shape) {
    return {&shape.fMyStyle, shape.fInheritedStyle, shape.fInheritedStyle2};
}

const M_Style& LastThatDefines(const M_Shape& shape, bool M_Style::*defines) {
    // The shape's own style answers when no style sets the flag, so there is always one to return.
    const M_Style* found = &shape.fMyStyle;
    for (const M_Style* style : StylesOf(shape)) {
        if (style && style->*defines)
            found = style;
    }
    return *found;
}

void TakeTexture(M_Material3D& material, const M_Shape& shape, bool side) {
    const SS_Texture2* found = nullptr;
    // The fill slot is searched after the line slot, so a texture in any style's fill effect beats
    // every line texture. The cast passes over effects of other types.
    for (const auto slot : {&M_Style::fLineEffect, side ? &M_Style::fFillEffect2 : &M_Style::fFillEffect}) {
        for (const M_Style* style : StylesOf(shape)) {
            if (const auto* texture = style ? dynamic_cast<const SS_Texture2*>((style->*slot).get()) : nullptr)
                found = texture;
        }
    }
    if (found)
        material.SetTexturePath(found->fPath);
}

}  // namespace

int MaterialFromShape(M_Mesh3D& model, const M_Shape& shape, int shapeIndex, bool side) {
    const int index = shapeIndex + 1;
    // Shape 2 uses material 3, so an empty list grows to four here before the material is fetched.
    while (model.CountMaterials() <= index)
        model.CreateNewMaterial();

    M_Material3D& material = *model.Material(index);
    material.name = shape.fName.IsEmpty() ? QK_String(std::to_string(shapeIndex)) : shape.fName;
    const rgb_color line = LastThatDefines(shape, &M_Style::fDefineLineCol).fLineCol.value;
    material.color = shape.fHasFill ? LastThatDefines(shape, &M_Style::fDefineFillCol).fFillCol.value : line;
    material.edgeColor = shape.fHasFill ? line : M_Material3D::kDefaultEdgeColor;
    material.drawEdges = shape.fHasOutline;
    material.edgeWidth = LastThatDefines(shape, &M_Style::fDefineLineWidth).fLineWidth;
    TakeTexture(material, shape, side);
    return index;
}

float SolidDepth(const M_Shape& shape) {
    return std::abs(shape.f3DThickness.value);
}

QK_Vector2 PlaceTexturePoint(const M_Shape& shape, QK_Vector2 point) {
    constexpr QK_Vector2 kMiddle(0.5f, 0.5f);
    point -= kMiddle;
    // With a scale of 2 alone, (1, 0.5) becomes (0.75, 0.5) and the middle stays put. A zero scale
    // is skipped, as it cannot divide.
    if (shape.fEffectScale.value != 0)
        point /= shape.fEffectScale.value;
    point.x -= shape.fEffectOffset.value.x;
    point.y += shape.fEffectOffset.value.y;
    point.Rotate(shape.fEffectRotation.value);
    return point + kMiddle;
}
