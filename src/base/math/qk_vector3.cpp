#include "base/math/qk_vector3.h"

namespace {

/// Turns the first coordinate toward the second.
void RotateInPlane(float& first, float& second, float angle) {
    QK_Vector2 inPlane(first, second);
    inPlane.Rotate(angle);
    first = inPlane.x;
    second = inPlane.y;
}

/// Solves u · v = 0 for the component in which `v` is largest, which keeps the division safe.
QK_Vector3 AnyPerpendicular(const QK_Vector3& v) {
    const QK_Vector3 size(std::fabs(v.x), std::fabs(v.y), std::fabs(v.z));
    if (size.x >= size.y && size.x >= size.z)
        return {(v.y + v.z) / v.x, -1, -1};
    if (size.y >= size.x && size.y >= size.z)
        return {-1, (v.x + v.z) / v.y, -1};
    return {-1, -1, (v.x + v.y) / v.z};
}

}  // namespace

void QK_Vector3::GetOrthogonals(QK_Vector3* u, QK_Vector3* v) const {
    const QK_Vector3 self = *this;  // Either result may be this very vector.
    if (self == QK_Vector3()) {
        u->Set(1, 0, 0);
        v->Set(0, 1, 0);
        return;
    }
    *u = AnyPerpendicular(self).Norm();
    *v = u->Cross(self).Norm();
}

void QK_Vector3::Rotate(int axis, float angle) {
    switch (axis) {
        case X_AXIS: return RotateInPlane(y, z, angle);
        case Y_AXIS: return RotateInPlane(z, x, angle);
        case Z_AXIS: return RotateInPlane(x, y, angle);
    }
}
