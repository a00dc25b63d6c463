#pragma once

// The value types, for headers that only name them.
class QK_ColorVector;
class QK_Point;
class QK_Rect;
class QK_Vector2;
class QK_Vector3;
struct rgb_color;
