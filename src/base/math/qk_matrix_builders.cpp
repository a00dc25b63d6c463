// Each builder forms its own matrix and pre-multiplies it.

#include <algorithm>

#include "base/math/qk_matrix.h"

namespace {

// The axis is used as an index into the matrix, so other values must be turned away first.
bool IsPrincipalAxis(int axis) {
    return axis >= X_AXIS && axis <= Z_AXIS;
}

float Angle(double opposite, double adjacent) {
    return static_cast<float>(std::atan2(opposite, adjacent));
}

/// The angle by which a direction rises out of the x-z plane.
float Elevation(const QK_Vector3& v) {
    return Angle(v.y, std::sqrt(double{v.x * v.x + v.z * v.z}));
}

}  // namespace

void QK_Matrix::Translate(float x, float y, float z) {
    QK_Matrix step;
    step.m[3][0] = x;
    step.m[3][1] = y;
    step.m[3][2] = z;
    Multiply(step);
}

void QK_Matrix::Scale(float x, float y, float z) {
    QK_Matrix step;
    step.m[0][0] = x;
    step.m[1][1] = y;
    step.m[2][2] = z;
    Multiply(step);
}

void QK_Matrix::Rotate(int axis, float angle) {
    if (!IsPrincipalAxis(axis))
        return;
    const int from = (axis + 1) % 3;
    const int toward = (axis + 2) % 3;
    const float cosine = static_cast<float>(std::cos(double{angle}));
    const float sine = static_cast<float>(std::sin(double{angle}));
    QK_Matrix step;
    // A unit vector on `from` comes out as this row, so it turns toward `toward`: for Y_AXIS, z
    // toward x.
    step.m[from][from] = cosine;
    step.m[from][toward] = sine;
    step.m[toward][from] = -sine;
    step.m[toward][toward] = cosine;
    Multiply(step);
}

void QK_Matrix::Shear(QK_axis axis, float a, float b) {
    if (!IsPrincipalAxis(axis))
        return;
    QK_Matrix step;
    // Shear(Z_AXIS, 2, 3) takes (1, 1, 1) to (3, 4, 1).
    step.m[axis][axis == X_AXIS ? Y_AXIS : X_AXIS] = a;
    step.m[axis][axis == Z_AXIS ? Y_AXIS : Z_AXIS] = b;
    Multiply(step);
}

void QK_Matrix::RotateVecToVec(const QK_Vector3& from, const QK_Vector3& to) {
    const QK_Vector3 axis = from.Cross(to);
    // For unit vectors this length is the sine of the angle between them; near 0 it fixes no axis
    // to turn about.
    if (axis.Mag() < kEpsilon)
        return;
    const float yaw = Angle(axis.x, axis.z);
    const float pitch = Elevation(axis);

    // Read upward: bring the axis onto z, turn about z, and bring it back.
    QK_Matrix step;
    step.Rotate(Y_AXIS, yaw);
    step.Rotate(X_AXIS, -pitch);
    // Rounding can take the dot product of unit vectors just past 1, where acos would give NaN.
    step.Rotate(Z_AXIS, std::acos(std::clamp(from.Dot(to), -1.0f, 1.0f)));
    step.Rotate(X_AXIS, pitch);
    step.Rotate(Y_AXIS, -yaw);
    Multiply(step);
}

void QK_Matrix::Perspective(float fov, float nearZ, float farZ, float aspect) {
    const float tangent = static_cast<float>(std::tan(fov / 2.0));
    QK_Matrix step;
    step.m[0][0] = 1 / (aspect * tangent);
    step.m[1][1] = 1 / tangent;
    // With near 1 and far 3 these two are 2 and 3. Divided by w = -z, z = -1 then gives 1 / 1 = 1,
    // and z = -3 gives -3 / 3 = -1.
    step.m[2][2] = (nearZ + farZ) / (farZ - nearZ);
    step.m[3][2] = 2 * farZ * nearZ / (farZ - nearZ);
    step.m[2][3] = -1;
    step.m[3][3] = 0;
    Multiply(step);
}

void QK_Matrix::Lookat(const QK_Vector3& eye, const QK_Vector3& target) {
    const QK_Vector3 direction = target - eye;
    QK_Matrix step;
    // Read upward: move the eye to the origin, swing the direction about y until its x is 0 and
    // its z negative, then tilt it level onto -z.
    step.Rotate(X_AXIS, -Elevation(direction));
    step.Rotate(Y_AXIS, Angle(direction.x, -direction.z));
    step.Translate(-eye.x, -eye.y, -eye.z);
    Multiply(step);
}
