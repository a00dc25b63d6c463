#pragma once

// The value types, for headers that only name them.
struct QK_ColorVector;
struct QK_Point;
struct QK_Rect;
struct QK_Vector2;
struct QK_Vector3;
struct rgb_color;
