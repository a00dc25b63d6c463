/*
 * Builds the matrices that take a document's space to the view's. CameraTransform picks the flat
 * camera when 3D is off, the outside view when that is on, and otherwise a perspective camera for
 * the view mode. In the camera view the perspective one also leans by what CameraLeanAt derives
 * from the keys on either side of the frame. CameraFrameOnPage goes the other way and places the
 * camera's frame in the document.
 */
#include "engine/layer/base/camera_transform.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "base/math/qk_axis.h"
#include "engine/document/vexo_doc.h"
#include "engine/layer/base/vexo_layer.h"
#include "engine/layer/group/group_layer.h"
#include "engine/layer/switch/switch_layer.h"
#include "engine/story/plix_utils.h"
#include "engine/vexo_globals.h"

namespace {

constexpr float kFixedCameraDistance = 3.7321f;
constexpr float kPanelFieldOfView = 0.5235988f;

constexpr float kGreatestLean = 0.34906587f;  // 20 degrees
constexpr float kFullLeanDistance = 4;        // The length of a move that leans the camera all the way.

// The defaults serve the director and panel views, which do not read the document's camera
// channels.
struct Camera {
    QK_Vector3 fEye{0, 0, kFixedCameraDistance};
    QK_Vector2 fPanTilt;
    float fRoll = 0;
    float fZoom = 1;
};

/// The frame that a channel shows at `frame`, which differs inside a cycle.
int FrameInCycle(const AnimChannel& channel, int frame) {
    const int key = channel.GetClosestKeyID(frame);
    InterpSetting interp;
    channel.GetKeyInterpByID(key, interp);
    if (interp.interpMode != INTERP_CYCLE)
        return frame;
    const int keyFrame = channel.GetKeyWhen(key);
    // A val2 of 0 or more is the frame to cycle back to; a negative one means val1 frames before
    // the key. For a key at 48, a val2 of 12 gives 12, while a val2 of -1 with a val1 of 24 gives
    // 24.
    const int target = RoundToInt(interp.val2 < 0 ? keyFrame - double{interp.val1} : interp.val2);
    return channel.VirtualTime(frame, keyFrame, target);
}

/// The camera moves that the lean follows. While a story's pages lie end to end, the timeline's keys are the page's
/// cut off at its end, with others laid between them to keep its curve; the lean then follows the keys of the page
/// laid out at the frame, at the page's own frame, as it does while that page is edited, with the holds that the
/// timeline's stop points share.
struct MovesToLeanInto {
    const AnimVec3& fTrack;
    const AnimVal& fRoll;
    int fFrame;
    int fStart = 0;  ///< Where the page begins on the timeline; 0 for the document's own moves.
};

MovesToLeanInto LeanMoves(VexoDoc& doc, int frame, LeanMoveSource source) {
    SwitchLayer* pages = source == LeanMoveSource::kAsShown ? PlixUtils::PageSwitch(&doc) : nullptr;
    const GroupLayer* page = pages ? AsGroup(pages->ActiveChild(frame)) : nullptr;
    // An offset of -48 means that the page starts at 48, so timeline frame 60 is its own frame 12.
    const int start = page ? -page->TimingOffset() : 0;
    // The first test also covers a missing page or switch, whose start is 0, so it has to come
    // before pages is used.
    if (start <= 0 || !pages->SwitchValues()->HasKey(pages->DocToLayerFrame(start)))
        return {doc.fCameraTrack, doc.fCameraRoll, frame};
    return {page->fCameraTrack, page->fCameraRoll, frame - start, start};
}

/// The frames of a key's hold, which the laid-out key of a page shares with the other camera channels.
int HoldOf(const VexoDoc& doc, const MovesToLeanInto& moves, int key) {
    InterpSetting interp;
    // Added in 64 bits, so that a late key on a late page cannot overflow.
    const int64_t laidOut = int64_t{moves.fStart} + moves.fTrack.GetKeyWhen(key);
    if (moves.fStart > 0 && laidOut <= INT_MAX && doc.fCameraTrack.HasKey(int(laidOut)))
        doc.fCameraTrack.GetKeyInterp(int(laidOut), interp);
    else
        moves.fTrack.GetKeyInterpByID(key, interp);
    return std::max(interp.hold, 0);
}

void LeanIntoMove(VexoDoc& doc, int frame, Camera& camera) {
    const CameraLean lean = CameraLeanAt(doc, frame);
    camera.fPanTilt += lean.fPanTilt;
    camera.fZoom *= lean.fZoom;
}

Camera DocumentCamera(VexoDoc& doc, int frame) {
    return {doc.fCameraTrack.GetValue(frame), doc.fCameraPanTilt.GetValue(frame), doc.fCameraRoll.GetValue(frame),
            doc.fCameraZoom.GetValue(frame)};
}

void AddStereoEye(VexoDoc& doc, QK_Matrix& matrix) {
    if (doc.CurrentStereoView() != kStereoLeftEye && doc.CurrentStereoView() != kStereoRightEye)
        return;
    // The eyes move to opposite sides by half the separation, 0.2 giving 0.1 for the left and -0.1
    // for the right, and each turns by the angle that its shift makes at the default distance.
    const float shift = doc.StereoSeparation() / (doc.CurrentStereoView() == kStereoLeftEye ? 2 : -2);
    matrix.Rotate(Y_AXIS, std::atan2(shift, kDefaultCameraDistance));
    matrix.Translate(shift, 0, 0);
}

QK_Matrix PerspectiveCamera(VexoDoc& doc, int frame, int viewMode) {
    QK_Matrix matrix;
    Camera camera;
    if (viewMode == PLIX_VIEW_DIRECTOR) {
        matrix.Scale(1, 1, 0.1f);
    } else if (viewMode == PLIX_VIEW_PANEL) {
        matrix.Perspective(kPanelFieldOfView, kNearPlane, kFarPlane, 1);
    } else {
        camera = DocumentCamera(doc, frame);
        if (viewMode == PLIX_VIEW_CAMERA)
            LeanIntoMove(doc, frame, camera);
        matrix.Perspective(FieldOfViewForZoom(camera.fZoom), kNearPlane, kFarPlane, 1);
    }
    AddStereoEye(doc, matrix);
    // The roll and the move to the eye have the opposite signs and order to those in
    // CameraFrameOnPage, which places the camera where this takes it away.
    matrix.Rotate(Z_AXIS, camera.fRoll);
    matrix.Rotate(X_AXIS, -camera.fPanTilt.x);
    matrix.Rotate(Y_AXIS, -camera.fPanTilt.y);
    matrix.Translate(-camera.fEye.x, -camera.fEye.y, -camera.fEye.z);
    return matrix;
}

QK_Matrix FlatCamera(const Camera& camera, float depth) {
    // Depth weakens zoom and pan alike. At depth 0 both apply in full; at depth -1 the distance is
    // 2, so a zoom of 3 scales by (3 - 1) / 2 + 1 = 2 and the layer shifts half as far.
    const float distance = 1 - depth;
    const float scale = (camera.fZoom - 1) / distance + 1;
    QK_Matrix matrix;
    matrix.Scale(scale, scale, 1);
    matrix.Rotate(Z_AXIS, camera.fRoll);
    matrix.Translate(-camera.fEye.x / distance, -camera.fEye.y / distance, 0);
    return matrix;
}

}  // namespace

CameraLean CameraLeanAt(VexoDoc& doc, int frame, LeanMoveSource source) {
    const MovesToLeanInto moves = LeanMoves(doc, frame, source);
    const AnimVec3& track = moves.fTrack;
    const int shown = FrameInCycle(track, moves.fFrame);
    const int key = track.GetClosestKeyID(shown);
    if (key + 1 >= track.CountKeys())
        return {};
    const float tilt = doc.CountLayers() > 0 ? doc.Layer(0)->Metadata()->GetOr(kCameraTiltKey, kDefaultCameraTilt)
                                             : kDefaultCameraTilt;
    // A move begins only when the hold of its first key is over.
    const int start = SaturateToInt(int64_t{track.GetKeyWhen(key)} + HoldOf(doc, moves, key));
    const int end = track.GetKeyWhen(key + 1);
    // The strict bounds also keep the division below from meeting a move of no length.
    if (tilt <= kEpsilon || shown <= start || shown >= end)
        return {};

    // A move of 2 units becomes 0.5, half of a full lean. It is then turned by the roll, so that
    // the lean follows the direction as the rolled camera sees it.
    QK_Vector3 move = (track.GetValue(end) - track.GetValue(start)) / kFullLeanDistance;
    move.Rotate(Z_AXIS, moves.fRoll.GetValue(shown));
    const float progress = (float(shown) - float(start)) / (float(end) - float(start));
    // Rises evenly to the tilt setting half-way and falls back to 0. For a move over frames 0 to
    // 24 at a tilt of 0.5, frame 6 gives 0.25, frame 12 gives 0.5 and frame 18 gives 0.25 again.
    const float strength = tilt * (progress < 0.5f ? 2 * progress : 2 - 2 * progress);
    CameraLean lean;
    // Starting from 0 keeps a zero result from becoming -0.
    lean.fPanTilt.y = 0 - std::clamp(move.x, -1.0f, 1.0f) * strength * kGreatestLean;
    lean.fPanTilt.x = 0 + std::clamp(move.y, -1.0f, 1.0f) * strength * kGreatestLean;
    // A full-length move at a strength of 0.5 multiplies the zoom by 0.75.
    lean.fZoom = 1 - 0.5f * strength * std::min(move.Mag(), 1.0f);
    return lean;
}

float FieldOfViewForZoom(float zoom) {
    // A zoom of 2 halves the default 60 degrees to 30.
    return std::clamp(kDefaultFieldOfView / zoom, kNarrowestFieldOfView, kWidestFieldOfView);
}

QK_Matrix CameraTransform(VexoDoc& doc, int frame, int viewMode, float depth) {
    if (!doc.Allow3D())
        return FlatCamera(DocumentCamera(doc, frame), depth);
    QK_Matrix lookAt;
    // The outside view takes precedence over the view mode, and gets neither lean nor stereo
    // shift.
    if (!GetOutsideViewLookAt(doc, &lookAt))
        return PerspectiveCamera(doc, frame, viewMode);
    QK_Matrix matrix;
    matrix.Perspective(kDefaultFieldOfView, kNearPlane, kFarPlane, 1);
    return matrix *= lookAt;
}

bool GetOutsideViewLookAt(VexoDoc& doc, QK_Matrix* out) {
    float angleX = 0;
    float angleY = 0;
    QK_Vector3 eye;
    QK_Vector3 target;
    if (!doc.GetOutsideView(&angleX, &angleY, &eye.z, &target))
        return false;
    // Only z was filled in, so the eye starts on the z axis and the two turns swing it round the
    // origin; adding the target below moves that orbit to its centre.
    eye.Rotate(X_AXIS, angleX);
    eye.Rotate(Y_AXIS, angleY);
    out->Identity();
    out->Lookat(eye + target, target);
    return true;
}

int ViewModeOf(const VexoDoc* doc) {
    return VexoGlobals::IsEditedDocument(doc) ? VexoGlobals::PlixViewMode : PLIX_VIEW_CAMERA;
}

bool IsViewOutsideCamera(const VexoDoc* doc) {
    return ViewModeOf(doc) == PLIX_VIEW_DIRECTOR || ViewModeOf(doc) == PLIX_VIEW_PANEL;
}

QK_Matrix CameraFrameOnPage(VexoDoc& doc, int frame) {
    const Camera camera = DocumentCamera(doc, frame);
    // Half the height that the camera sees at its fixed distance: at zoom 2 this is 3.7321 ×
    // tan(15°), or about 1.
    const float scale = kFixedCameraDistance * std::tan(FieldOfViewForZoom(camera.fZoom) / 2);
    QK_Matrix matrix;
    matrix.Translate(camera.fEye.x, camera.fEye.y, camera.fEye.z);
    matrix.Rotate(Z_AXIS, -camera.fRoll);
    matrix.Scale(scale, scale, scale);
    return matrix;
}
