#pragma once

#include "base/math/qk_matrix.h"

/// The camera, as a layer that faces it needs to know it.
struct FacedCamera {
    QK_Vector3 fEye;
    QK_Vector2 fPanTilt;
};

// Both give the angles about x and y that turn a layer to the camera, by an FC_ mode.

/// For a top-level layer whose origin is at `position`.
QK_Vector2 TurnToFace(const FacedCamera& camera, int mode, QK_Vector3 position);

/// For a layer whose unturned axes `frame` takes into the document's space.
QK_Vector2 TurnToFace(const FacedCamera& camera, int mode, const QK_Matrix& frame);
