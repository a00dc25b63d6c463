/*
 * Repositions a layer while holding something else fixed. Changing the origin is offset by a
 * translation key, so that the layer stays where it was in its parent. Aligning with the camera
 * works in the parent's space: it places the layer in front of the camera, then searches
 * numerically for the rotations that make it face the camera and stand upright.
 */
#include "base/math/qk_axis.h"
#include "engine/document/vexo_doc.h"
#include "engine/layer/base/camera_transform.h"
#include "engine/layer/base/vexo_layer.h"

namespace {

// Compared with the cosine of an angle: directions within about 0.08 degrees count as aligned, so
// no search is made and no key set.
constexpr float kAligned = 0.999999f;

/// The first of 2000 angles around the circle at which `score` is greatest.
template <class Score>
float BestAngle(Score score) {
    constexpr int kSteps = 2000;
    float best = 0;
    for (int step = 1; step < kSteps; ++step) {
        const float angle = kTwoPiF * float(step) / kSteps;
        if (score(angle) > score(best))
            best = angle;
    }
    return best;
}

QK_Matrix FromCameraSpace(VexoDoc& doc) {
    QK_Matrix matrix;
    // The look-at matrix leads into the camera's space, hence the inverse. The matrix built below
    // already leads out of it.
    if (GetOutsideViewLookAt(doc, &matrix))
        return matrix.Inverse();
    const QK_Vector3 eye = doc.fCameraTrack.value;
    matrix.Translate(eye.x, eye.y, eye.z);
    matrix.Rotate(Y_AXIS, doc.fCameraPanTilt.value.y);
    matrix.Rotate(X_AXIS, doc.fCameraPanTilt.value.x);
    return matrix;
}

}  // namespace

void VexoLayer::SetOriginWithTransformCorrection(QK_Vector2 origin) {
    // Where the layer's local zero point lands in its parent. It reads fOrigin through the
    // transform, so calling it before and after the change gives the shift to undo: from x = 1 to
    // x = 0.75 calls for +0.25.
    const auto placeInParent = [this] {
        QK_Matrix matrix;
        GetLayerTransform(CurDocFrame(), &matrix, nullptr);
        return matrix.Transformed(QK_Vector3());
    };
    const QK_Vector3 before = placeInParent();
    fOrigin = origin;
    if (const QK_Vector3 correction = before - placeInParent(); correction.Mag() > kEpsilon)
        fTranslation.SetValue(fCurFrame, fTranslation.value + correction);
    if (fDoc)
        fDoc->DepthSort();
}

void VexoLayer::AlignWithCamera(int docFrame, VexoDoc* doc, bool center) {
    QK_Matrix fromCamera;
    if (fParent) {
        fParent->GetFullTransform(docFrame, &fromCamera, nullptr);
        fromCamera.Invert();
    }
    // Camera space to document space, then through the inverted parent transform, as the layer's
    // translation and rotation are relative to the parent.
    fromCamera *= FromCameraSpace(*doc);
    const QK_Matrix toCamera = fromCamera.Inverse();

    const int layerFrame = DocToLayerFrame(docFrame);
    const QK_Vector2 offCenter = center ? -Bounds(docFrame).Center2D() : QK_Vector2();
    // The camera looks along negative z, so this point is straight ahead of it. With `center`,
    // bounds centred on (0.5, 0.2) shift the layer by (-0.5, -0.2).
    const QK_Vector3 place = fromCamera.Transformed(QK_Vector3(offCenter, -kDefaultCameraDistance));
    fTranslation.SetValue(layerFrame, place);

    // Where one of the layer's axes points in the camera's space, given the layer's rotation.
    const auto seen = [&](QK_Vector3 axis, float x, float y, float z) {
        axis.Rotate(Z_AXIS, z);
        axis.Rotate(X_AXIS, x);
        axis.Rotate(Y_AXIS, y);
        // Subtracting two transformed points cancels the translation and leaves a pure direction.
        return (toCamera.Transformed(place + axis) - toCamera.Transformed(place)).Norm();
    };
    const auto squareness = [&](float x, float y) { return seen({0, 0, 1}, x, y, 0).z; };

    float x = 0;
    float y = 0;
    if (squareness(0, 0) < kAligned) {
        // One angle at a time: y with x at 0, then x with that y. This takes two passes of 2000
        // angles instead of a search over every pair.
        y = BestAngle([&](float angle) { return squareness(0, angle); });
        x = BestAngle([&](float angle) { return squareness(angle, y); });
        fRotationY.SetValue(layerFrame, y);
        fRotationX.SetValue(layerFrame, x);
    }
    const auto uprightness = [&](float z) { return seen({0, 1, 0}, x, y, z).y; };
    if (uprightness(0) < kAligned)
        fRotationZ.SetValue(layerFrame, BestAngle(uprightness));
}
