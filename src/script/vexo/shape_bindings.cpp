/*
 * Registers styles and shapes with the Lua module. BindShapes adds the style class first, since a
 * shape hands out and accepts styles through its fMyStyle property. Reading that property gives
 * the script the shape's own style in place, and assigning it runs SetOwnStyle, which copies into
 * that style and never replaces the object.
 */
#include "engine/mesh/m_shape.h"
#include "script/vexo/vexo_families.h"

namespace {

void BindStyle(LuaModule& vexo) {
    LuaClass<M_Style>(vexo, "M_Style")
        .Method("SetSoftEdge", &M_Style::SetSoftEdge)
        .Method("SetShading", &M_Style::SetShading)
        .Method("SetShadow", &M_Style::SetShadow)
        .Method("SetHalo", &M_Style::SetHalo)
        .Method("SetStrokeSoftEdge", &M_Style::SetStrokeSoftEdge)
        .Method("SetStrokeHalo", &M_Style::SetStrokeHalo)
        .Field("fName", &M_Style::fName)
        .Field("fUUID", &M_Style::fUUID)
        .Field("fDefineFillCol", &M_Style::fDefineFillCol)
        .Field("fFillCol", &M_Style::fFillCol)
        .Field("fDefineLineWidth", &M_Style::fDefineLineWidth)
        .Field("fLineWidth", &M_Style::fLineWidth)
        .Field("fDefineLineCol", &M_Style::fDefineLineCol)
        .Field("fLineCol", &M_Style::fLineCol)
        .Field("fLineCaps", &M_Style::fLineCaps)
        .Field("fBrushName", &M_Style::fBrushName)
        .Field("fBrushIsColor", &M_Style::fBrushIsColor)
        .Field("fBrushAlign", &M_Style::fBrushAlign)
        .Field("fBrushJitter", &M_Style::fBrushJitter)
        .Field("fBrushSpacing", &M_Style::fBrushSpacing)
        .Field("fBrushRandomize", &M_Style::fBrushRandomize)
        .Field("fBrushTint", &M_Style::fBrushTint);
}

// Setter behind fMyStyle. The shape's style keeps its address, so a reference that a script
// obtained earlier goes on naming the same object and sees the new values.
void SetOwnStyle(M_Shape& self, M_Style& style) {
    // The getter hands out the address of this very member, so a script can assign a shape's style
    // back to itself. The test compares addresses, not contents: an equal style of another shape
    // is still copied.
    if (&style == &self.fMyStyle)
        return;
    self.fMyStyle.CopyFrom(style, false, false, nullptr);
    // Name and UUID are set by hand after the copy, so that both match the source whatever
    // CopyFrom did with them. Assigning a style named "Ink" over one named "Wash" leaves "Ink"
    // here, along with the UUID of "Ink".
    self.fMyStyle.fName = style.fName;
    self.fMyStyle.fUUID = style.fUUID;
}

// The LuaNullable parameter lets a script pass nil for the source. The binding supplies false for
// both flags, so a call with just a source runs as source, false, false.
void CopyStyleProperties(M_Shape& self, LuaNullable<M_Shape> source, bool skipFill, bool skipLine) {
    self.CopyStyleProperties(source, skipFill, skipLine);
}

// GetEdge and AddEdge go through lambdas that return nothing, so GetEdge answers a script through
// its two pointer parameters alone. ShapeBounds has two overloads, told apart by Pick through
// their signatures, the one with the extra int first. The style is a property and not a field
// because reading must yield the member itself, wrapped as a LuaPart, while writing must go
// through SetOwnStyle.
void BindShape(LuaModule& vexo) {
    LuaClass<M_Shape>(vexo, "M_Shape")
        .Method("Name", &M_Shape::Name)
        .Method("SetName", &M_Shape::SetName)
        .Method({"CountEdges", "GetNumEdges"}, &M_Shape::GetNumEdges)
        .Method("GetEdge",
                [](const M_Shape& self, int edge, int* curve, int* segment) { self.GetEdge(edge, curve, segment); })
        .Method("AddEdge", [](M_Shape& self, int curve, int segment) { self.AddEdge(curve, segment); })
        .Method("ContainsEdge", &M_Shape::ContainsEdge)
        .Method("ContainsPoint", &M_Shape::ContainsPoint)
        .Method({"CountPoints", "GetNumPoints"}, &M_Shape::GetNumPoints)
        .Method("GetPoint", &M_Shape::GetPoint)
        .Method("HasPointColors", &M_Shape::HasPointColors)
        .Method("ColorAtPoint", &M_Shape::ColorAtPoint)
        .Method("AllPointsSelected", &M_Shape::AllPointsSelected)
        .Method("ShapeBounds", Pick<void(QK_Vector2*, QK_Vector2*, int) const>(&M_Shape::ShapeBounds))
        .Method("ShapeBounds", Pick<void(QK_Vector2*, QK_Vector2*) const>(&M_Shape::ShapeBounds))
        .Method("ShapeCenter", &M_Shape::ShapeCenter)
        .Method("EffectHandle1", &M_Shape::EffectHandle1)
        .Method("EffectHandle2", &M_Shape::EffectHandle2)
        .Method("CopyStyleProperties", CopyStyleProperties, {false, false})
        .Method("RemoveStyles", &M_Shape::RemoveStyles)
        .Method("MakePlain", &M_Shape::MakePlain)
        .Method("HasPositionDependentStyles", &M_Shape::HasPositionDependentStyles)
        .Field("fSelected", &M_Shape::fSelected)
        .Field("fHidden", &M_Shape::fHidden)
        .Field("fName", &M_Shape::fName)
        .Field("fHasFill", &M_Shape::fHasFill)
        .Field("fHasOutline", &M_Shape::fHasOutline)
        .Field("fFillAllowed", &M_Shape::fFillAllowed)
        .Field("fEffectScale", &M_Shape::fEffectScale)
        .Field("fEffectRotation", &M_Shape::fEffectRotation)
        .Field("fEffectOffset", &M_Shape::fEffectOffset)
        .Field("f3DThickness", &M_Shape::f3DThickness)
        .Property(
            "fMyStyle", [](M_Shape& self) { return LuaPart<M_Style>{&self.fMyStyle}; }, SetOwnStyle)
        .Field("fInheritedStyleName", &M_Shape::fInheritedStyleName)
        .Field("fInheritedStyle", &M_Shape::fInheritedStyle)
        .Field("fInheritedStyleName2", &M_Shape::fInheritedStyleName2)
        .Field("fInheritedStyle2", &M_Shape::fInheritedStyle2);
}

}  // namespace

void BindShapes(LuaModule& vexo) {
    BindStyle(vexo);
    BindShape(vexo);
}
