/*
 * Grows boxes by lowering fMin and raising fMax, which start out inverted. Points, merged boxes
 * and Normalize() all pass through the two-dimensional AccumulatePoint(), where the box stops
 * counting as empty. The axis queries compare extents, and Dimension() turns the chosen axis into
 * a length.
 */
#include "base/math/qk_bbox.h"

#include <algorithm>

namespace {

void Widen(float& low, float& high, float value) {
    low = std::min(low, value);
    high = std::max(high, value);
}

int StrictlyLargestAxis(const QK_Vector3& v) {
    if (v.x > v.y && v.x > v.z)
        return X_AXIS;
    return v.y > v.x && v.y > v.z ? Y_AXIS : Z_AXIS;
}

}  // namespace

bool QK_BBox::IsUnset() const {
    constexpr QK_BBox kCleared;
    // Corners assigned directly leave fEmpty true, so the flag alone cannot tell a cleared box
    // from one awaiting Normalize().
    return fEmpty && fMin == kCleared.fMin && fMax == kCleared.fMax;
}

void QK_BBox::AccumulatePoint(const QK_Vector3& p) {
    AccumulatePoint(p.XY());
    Widen(fMin.z, fMax.z, p.z);
}

void QK_BBox::AccumulatePoint(const QK_Vector2& p) {
    Widen(fMin.x, fMax.x, p.x);
    Widen(fMin.y, fMax.y, p.y);
    fEmpty = false;
}

void QK_BBox::AccumulateBBox(const QK_BBox& other) {
    if (other.IsUnset())
        return;
    AccumulatePoint(other.fMin);
    AccumulatePoint(other.fMax);
}

void QK_BBox::Normalize() {
    // Refilling a cleared box sorts each axis by itself: x corners of 5 and 2 become 2 and 5. An
    // unset box stays unset.
    QK_BBox sorted;
    sorted.AccumulateBBox(*this);
    *this = sorted;
}

bool QK_BBox::Contains(const QK_Vector3& p) const {
    return Contains(p.XY()) && p.z >= fMin.z && p.z <= fMax.z;
}

bool QK_BBox::Contains(const QK_Vector2& p) const {
    return p.x >= fMin.x && p.x <= fMax.x && p.y >= fMin.y && p.y <= fMax.y;
}

int QK_BBox::MaxAxis() const {
    return StrictlyLargestAxis(Extent());
}

int QK_BBox::MinAxis() const {
    // Negation makes the smallest the largest: (2, 5, 3) becomes (-2, -5, -3), so x is chosen.
    return StrictlyLargestAxis(-Extent());
}

int QK_BBox::MaxAxis2D() const {
    return Extent().x > Extent().y ? X_AXIS : Y_AXIS;
}

int QK_BBox::MinAxis2D() const {
    return Extent().y > Extent().x ? X_AXIS : Y_AXIS;
}

float QK_BBox::Dimension(int axis) const {
    const QK_Vector3 extent = Extent();
    return axis == X_AXIS ? extent.x : axis == Y_AXIS ? extent.y : extent.z;
}
