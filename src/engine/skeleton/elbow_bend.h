#pragma once

#include "base/math/qk_vector2.h"

class M_Bone;

/// Where a point (a rest position in layer space) goes when the joint between two bones bends like an elbow: the inner
/// side is squeezed, and the outer side wraps round the joint.
QK_Vector2 BendAtElbow(const M_Bone& parent, const M_Bone& child, QK_Vector2 point);
