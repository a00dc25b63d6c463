#pragma once

#include "base/math/qk_vector2.h"

class M_Mesh3D;
class M_Shape;

/// Gives the shape's material its present colours and texture, and returns the material's index. With `side` the
/// texture comes from the second fill effect in place of the first.
int MaterialFromShape(M_Mesh3D& model, const M_Shape& shape, int shapeIndex, bool side);

/// A texture point, moved by the shape's effect handles.
QK_Vector2 PlaceTexturePoint(const M_Shape& shape, QK_Vector2 point);

/// How far the solid of the shape stands out on each side, from its thickness channel. A negative thickness gives the
/// same solid: taken as it is, it turned the faces inwards, so that the side towards the eye showed unlit.
float SolidDepth(const M_Shape& shape);
