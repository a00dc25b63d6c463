#pragma once

#include "base/math/qk_matrix.h"
#include "base/math/qk_vector2.h"

class VexoDoc;

/// The field of view at zoom 1, in radians.
constexpr float kDefaultFieldOfView = 1.0471976f;
constexpr float kNarrowestFieldOfView = 0.004363323f;
constexpr float kWidestFieldOfView = 2.7925270f;
/// From here, at zoom 2, the frame's height spans two units.
constexpr float kDefaultCameraDistance = 3.7320509f;

constexpr float kNearPlane = 0.1f;
constexpr float kFarPlane = 10000;

/// In radians, from a quarter of a degree to 160 degrees.
float FieldOfViewForZoom(float zoom);

/// From the document's space to the view's, for a PLIX_VIEW_ mode. `depth` is the z of the layer, which gives a flat
/// document its parallax.
QK_Matrix CameraTransform(VexoDoc& doc, int frame, int viewMode, float depth);

/// The story's setting, in its page switch, of how far the camera leans into its moves: 0 not at all, 1 the most.
constexpr const char* kCameraTiltKey = "automatic_camera_tilt";
constexpr float kDefaultCameraTilt = 0.5f;

/// How the camera leans into a move, widening its view, most of all half-way between two keys: the turn added to its
/// pan and tilt, in radians, and the factor of its zoom.
struct CameraLean {
    QK_Vector2 fPanTilt;
    float fZoom = 1;
    bool operator==(const CameraLean&) const = default;
};

/// Which moves the camera leans into while a story's pages lie end to end: those of the page laid out at the frame, as
/// the camera shows it, or the timeline's own keys.
enum class LeanMoveSource { kAsShown, kTimeline };

/// The lean of the camera at a frame, as the camera view shows it.
CameraLean CameraLeanAt(VexoDoc& doc, int frame, LeanMoveSource source = LeanMoveSource::kAsShown);

/// From the document's space to that of the outside view's eye. False when that view is off.
bool GetOutsideViewLookAt(VexoDoc& doc, QK_Matrix* out);

/// How a document is being looked at. The edit view's mode holds for its own document; any other, such as a copy that
/// is being rendered, is seen through its camera.
int ViewModeOf(const VexoDoc* doc);

/// Whether the view stands back from the camera, so that layers fixed to the camera have to be placed on the page.
bool IsViewOutsideCamera(const VexoDoc* doc);
/// That placement.
QK_Matrix CameraFrameOnPage(VexoDoc& doc, int frame);
