/*
 * Computes the x and y angles that turn a layer to the camera. TurnParallel answers the plane
 * modes from pan and tilt and gives zero otherwise; the TurnToFace overloads then overwrite the
 * angles that the camera modes take from the eye's position.
 */
#include "engine/layer/base/face_camera.h"

#include <algorithm>

#include "base/math/qk_axis.h"
#include "engine/layer/base/layer_codes.h"

namespace {

/// The angle from `forward` to the part of `direction` that is square to `axis`; positive toward `side`.
float AngleAbout(QK_Vector3 axis, QK_Vector3 forward, QK_Vector3 side, QK_Vector3 direction) {
    const QK_Vector3 square = (direction - axis * direction.Dot(axis)).Norm();
    // Rounding can carry the dot product of two unit vectors just past 1, where acos gives NaN.
    const float angle = std::acos(std::clamp(square.Dot(forward), -1.0f, 1.0f));
    return square.Dot(side) > 0 ? angle : -angle;
}

QK_Vector2 TurnParallel(int mode, QK_Vector2 turn) {
    return {mode == FC_PLANE_X || mode == FC_PLANE_FREE ? turn.x : 0,
            mode == FC_PLANE_Y || mode == FC_PLANE_FREE ? turn.y : 0};
}

}  // namespace

QK_Vector2 TurnToFace(const FacedCamera& camera, int mode, QK_Vector3 position) {
    const QK_Vector3 toEye = camera.fEye - position;
    QK_Vector2 turn = TurnParallel(mode, camera.fPanTilt);
    if (mode == FC_CAMERA_X || mode == FC_CAMERA_FREE)
        turn.x = -std::atan2(toEye.y, toEye.z);
    // With the layer at (5, 0, 0) and the eye at (0, 0, 5), toEye is (-5, 0, 5) and the turn is
    // -45 degrees.
    if (mode == FC_CAMERA_Y || mode == FC_CAMERA_FREE)
        turn.y = std::atan2(toEye.x, toEye.z);
    return turn;
}

QK_Vector2 TurnToFace(const FacedCamera& camera, int mode, const QK_Matrix& frame) {
    const QK_Vector3 origin = frame.Transformed(QK_Vector3());
    const auto axis = [&](QK_Vector3 unit, float turnAboutX = 0) {
        unit.Rotate(X_AXIS, turnAboutX);
        return (frame.Transformed(unit) - origin).Norm();
    };
    const QK_Vector3 toEye = (camera.fEye - origin).Norm();
    const QK_Vector3 x = axis({1, 0, 0});
    const QK_Vector3 z = axis({0, 0, 1});

    QK_Vector2 turn = TurnParallel(mode, camera.fPanTilt + QK_Vector2(std::atan2(z.y, z.z), std::atan2(-z.x, z.z)));
    if (mode == FC_CAMERA_X || mode == FC_CAMERA_FREE)
        turn.x = -AngleAbout(x, z, axis({0, 1, 0}), toEye);
    // Measured on axes already turned by turn.x, so that angle must be settled first; under
    // FC_CAMERA_Y it is 0.
    if (mode == FC_CAMERA_Y || mode == FC_CAMERA_FREE)
        turn.y = AngleAbout(axis({0, 1, 0}, turn.x), axis({0, 0, 1}, turn.x), x, toEye);
    return turn;
}
