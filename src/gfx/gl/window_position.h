#pragma once

#include "base/math/qk_vector2.h"

/// Where the current context's matrices and viewport put a point, in frame buffer pixels from the bottom left.
QK_Vector2 WindowPosition(QK_Vector2 point);
