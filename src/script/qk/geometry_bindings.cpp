/*
 * Registers axis constants, points, rectangles, vectors, boxes and matrices with the script
 * module. BindGeometry hands one module to a helper for each group, and the helpers chain
 * registrations that pair a script name with C++ code. Overloads share a script name, with Pick
 * choosing the C++ signature for each. The two vector types go through one template for their
 * common members and then add their own.
 */
#include "base/math/qk_axis.h"
#include "base/math/qk_bbox.h"
#include "base/math/qk_matrix.h"
#include "base/math/qk_rect.h"
#include "script/binder/lua_binder.h"
#include "script/qk/qk_package.h"

namespace {

void BindAxes(LuaModule& qk) {
    // The axes are registered on the module itself, not inside a class.
    qk.Constant("X_AXIS", X_AXIS)
        .Constant("Y_AXIS", Y_AXIS)
        .Constant("Z_AXIS", Z_AXIS)
        .Constant("NEGX_AXIS", NEGX_AXIS)
        .Constant("NEGY_AXIS", NEGY_AXIS)
        .Constant("NEGZ_AXIS", NEGZ_AXIS)
        .Constant("FREE_AXIS", FREE_AXIS);
}

void BindPointAndRect(LuaModule& qk) {
    LuaClass<QK_Point>(qk, "Point")
        .Constructible()
        .Method("Set", Pick<void(const QK_Point&)>(&QK_Point::Set))
        .Method("Set", Pick<void(int, int)>(&QK_Point::Set))
        .Method(".add", &QK_Point::operator+)
        .Method(".sub", &QK_Point::operator-)
        .Field("x", &QK_Point::x)
        .Field("y", &QK_Point::y);
    // The const in the signature given for Contains is part of the member's type, so Pick needs it
    // to match the overload.
    LuaClass<QK_Rect>(qk, "Rect")
        .Constructible()
        .Method("Set", Pick<void(int, int, int, int)>(&QK_Rect::Set))
        .Method("Normalize", &QK_Rect::Normalize)
        .Method("Contains", Pick<bool(const QK_Point&) const>(&QK_Rect::Contains))
        .Field("left", &QK_Rect::left)
        .Field("top", &QK_Rect::top)
        .Field("right", &QK_Rect::right)
        .Field("bottom", &QK_Rect::bottom);
}

/// What vectors of two and three components share.
template <class Vector>
LuaClass<Vector>& BindVector(LuaClass<Vector>&& vector) {
    // The reference returned is to the temporary that the caller passed in. That object lives
    // until the end of the caller's full expression, so BindVectors may go on chaining but must
    // not keep the reference for a later statement. The operators are lambdas, so the same text
    // serves whether a vector type defines them as members or as free functions.
    return vector.Constructible()
        .Method("Set", Pick<void(const Vector&)>(&Vector::Set))
        .Method("Dot", &Vector::Dot)
        .Method("Mag", &Vector::Mag)
        .Method("SquaredMag", &Vector::SquaredMag)
        .Method("Norm", &Vector::Norm)
        .Method("NormMe", &Vector::NormMe)
        .Method("Rotate", &Vector::Rotate)
        .Method(".add", [](Vector& a, const Vector& b) { return a + b; })
        .Method(".sub", [](Vector& a, const Vector& b) { return a - b; })
        .Method(".mul", [](Vector& a, float scale) { return a * scale; })
        .Method(".div", [](Vector& a, float divisor) { return a / divisor; })
        .Field("x", &Vector::x)
        .Field("y", &Vector::y);
}

void BindVectors(LuaModule& qk) {
    BindVector(LuaClass<QK_Vector2>(qk, "Vector2"))
        .Method("Set", Pick<void(float, float)>(&QK_Vector2::Set))
        .Method("GetOrthogonal", &QK_Vector2::GetOrthogonal);
    // Vector3 ends up with two forms of Set: from another vector in the shared part, and from
    // three floats here. The field z is added here because the shared part binds only x and y.
    BindVector(LuaClass<QK_Vector3>(qk, "Vector3"))
        .Method("Set", Pick<void(float, float, float)>(&QK_Vector3::Set))
        .Method("Cross", &QK_Vector3::Cross)
        .Method("GetOrthogonals", &QK_Vector3::GetOrthogonals)
        .Field("z", &QK_Vector3::z);
}

void BindBox(LuaModule& qk) {
    // AccumulatePoint and Contains each accept a vector of two or of three components under one
    // name, which takes one registration per type.
    LuaClass<QK_BBox>(qk, "BBox")
        .Constructible()
        .Method("IsEmpty", &QK_BBox::IsEmpty)
        .Method("Clear", &QK_BBox::Clear)
        .Method("AccumulatePoint", Pick<void(const QK_Vector2&)>(&QK_BBox::AccumulatePoint))
        .Method("AccumulatePoint", Pick<void(const QK_Vector3&)>(&QK_BBox::AccumulatePoint))
        .Method("AccumulateBBox", &QK_BBox::AccumulateBBox)
        .Method("Normalize", &QK_BBox::Normalize)
        .Method("Contains", Pick<bool(const QK_Vector2&) const>(&QK_BBox::Contains))
        .Method("Contains", Pick<bool(const QK_Vector3&) const>(&QK_BBox::Contains))
        .Method("MaxDimension", &QK_BBox::MaxDimension)
        .Method("MinDimension", &QK_BBox::MinDimension)
        .Method("MaxDimension2D", &QK_BBox::MaxDimension2D)
        .Method("MinDimension2D", &QK_BBox::MinDimension2D)
        .Method("Center", &QK_BBox::Center)
        .Method("Center2D", &QK_BBox::Center2D)
        .Field("fMin", &QK_BBox::fMin)
        .Field("fMax", &QK_BBox::fMax);
}

void BindMatrix(LuaModule& qk) {
    // Transform is one script name for three calls: a Vector3 goes to TransformHomo, while a box
    // and a Vector2 go to overloads of Transform. Each takes its argument by non-const reference
    // and returns nothing, so the result comes back in the argument and the matrix stays as it
    // was.
    LuaClass<QK_Matrix>(qk, "Matrix")
        .Constructible()
        .Method("Set", &QK_Matrix::Set)
        .Method("ScaleValue", &QK_Matrix::ScaleValue)
        .Method("Multiply", &QK_Matrix::Multiply)
        .Method("Transform", Pick<void(QK_Vector3&) const>(&QK_Matrix::TransformHomo))
        .Method("Transform", Pick<void(QK_BBox&) const>(&QK_Matrix::Transform))
        .Method("Transform", Pick<void(QK_Vector2&) const>(&QK_Matrix::Transform))
        .Method("Invert", &QK_Matrix::Invert)
        .Method("Identity", &QK_Matrix::Identity)
        .Method("Translate", &QK_Matrix::Translate)
        .Method("Scale", &QK_Matrix::Scale)
        .Method("Rotate", &QK_Matrix::Rotate)
        .Method("Perspective", &QK_Matrix::Perspective);
}

}  // namespace

void BindGeometry(LuaModule& qk) {
    BindAxes(qk);
    BindPointAndRect(qk);
    BindVectors(qk);
    BindBox(qk);
    BindMatrix(qk);
}
