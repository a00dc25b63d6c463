#pragma once

// Small helpers that the files of the meshes share.

#include <iterator>

#include "base/hooks.h"
#include "base/math/numeric.h"
#include "base/math/qk_color_vector.h"

/// Searches for the nearest thing look no farther than 1000 units.
inline constexpr float kPickRangeSquared = 1000000;

template <class List>
int CountOf(const List& list) {
    return static_cast<int>(std::size(list));
}

template <class List>
bool IsIndexOf(const List& list, int index) {
    return index >= 0 && index < CountOf(list);
}

/// Whether `index` lies in `list`; when it does not, scripts are told "`operation` - out of range".
template <class List>
bool CheckIndexOf(const List& list, int index, const char* operation) {
    return CheckIndex(index, CountOf(list), operation);
}

/// `index` brought into 0 .. `count` - 1, from either side, without a division for one that is there already.
inline int WrapIndex(int index, int count) {
    return index >= 0 && index < count ? index : PositiveModulo(index, count);
}

/// `a` times `weightA` plus `b` times `weightB`. Unlike the colour's own operators, this includes alpha.
constexpr QK_ColorVector MixColors(const QK_ColorVector& a, float weightA, const QK_ColorVector& b, float weightB) {
    return {a.r * weightA + b.r * weightB, a.g * weightA + b.g * weightB, a.b * weightA + b.b * weightB,
            a.a * weightA + b.a * weightB};
}
