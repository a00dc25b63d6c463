/*
 * Overloads pair each component of a value with its JSON key in a fixed-size array, so the
 * argument's type alone settles the keys, their order and the number type.
 */
#pragma once

#include <array>
#include <utility>

#include "base/math/qk_color_vector.h"
#include "base/math/qk_point.h"
#include "base/math/qk_rect.h"
#include "base/math/qk_vector2.h"
#include "base/math/qk_vector3.h"
#include "base/math/rgb_color.h"

// The members, in order, of the JSON object that stands for each value type.

template <class Number, size_t kCount>
using JsonMemberList = std::array<std::pair<const char*, Number>, kCount>;

inline JsonMemberList<float, 2> JsonMembers(const QK_Vector2& v) {
    // The braces nest three deep: the std::array, the plain array within it, then each pair.
    return {{{"x", v.x}, {"y", v.y}}};
}

inline JsonMemberList<float, 3> JsonMembers(const QK_Vector3& v) {
    return {{{"x", v.x}, {"y", v.y}, {"z", v.z}}};
}

inline JsonMemberList<int, 3> JsonMembers(const rgb_color& c) {
    return {{{"r", c.r}, {"g", c.g}, {"b", c.b}}};
}

inline JsonMemberList<float, 4> JsonMembers(const QK_ColorVector& c) {
    return {{{"r", c.r}, {"g", c.g}, {"b", c.b}, {"a", c.a}}};
}

inline JsonMemberList<int, 2> JsonMembers(const QK_Point& p) {
    return {{{"x", p.x}, {"y", p.y}}};
}

inline JsonMemberList<int, 4> JsonMembers(const QK_Rect& r) {
    // Right comes before bottom here, so code that goes by index finds bottom at 3.
    return {{{"top", r.top}, {"left", r.left}, {"right", r.right}, {"bottom", r.bottom}}};
}
