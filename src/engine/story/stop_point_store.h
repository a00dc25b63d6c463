#pragma once

#include "base/math/qk_vector2.h"
#include "base/math/qk_vector3.h"

class VexoDoc;
class VexoLayer;

// Writing one stop point as the stop-point panels edit it: the keys of a group of channels at one frame, with their
// hold. A section of channels is written when it had a key at the stop point, when its value was edited or when the
// hold was; the keys take the interpolation of the keys they replace, with the new hold. When the stop point moves,
// the keys at its old frame go. A value whose control the user left alone is taken from the channel, not from the
// control, which may show it rounded. None of these prepares an undo step.

/// Which camera channels have a key at a camera stop point.
struct CameraStopPointKeys {
    bool fTrack = false;
    bool fZoom = false;
    bool fRoll = false;

    bool Any() const { return fTrack || fZoom || fRoll; }
};

/// What the user made of a camera stop point, in document frames.
struct CameraStopPointEdit {
    int fOldFrame = 0;  ///< Where the keys are read.
    int fNewFrame = 0;  ///< Where they are written.
    QK_Vector2 fPosition;
    float fZoom = 0;
    float fRoll = 0;  ///< Radians.
    int fHold = 0;
    bool fPause = false;  ///< Stores the hold of a pause point in every section.
    bool fPositionChanged = false;
    bool fZoomChanged = false;
    bool fRollChanged = false;
    bool fHoldChanged = false;
};

CameraStopPointKeys CameraKeysAt(const VexoDoc& doc, int frame);
/// `had` is what the stop point had when the edit began. Afterwards the current page's other camera channels are keyed
/// as keyframe synchronization asks.
void StoreCameraStopPoint(VexoDoc& doc, const CameraStopPointKeys& had, const CameraStopPointEdit& edit);
void DeleteCameraStopPoint(VexoDoc& doc, int frame, const CameraStopPointKeys& keys);

/// Which of a layer's channels have a key at an object stop point.
struct ObjectStopPointKeys {
    bool fTranslation = false;
    bool fScale = false;
    bool fRotation = false;
    bool fVisibility = false;
    bool fAlpha = false;
    bool fBlur = false;

    bool Any() const { return fTranslation || fScale || fRotation || fVisibility || fAlpha || fBlur; }
};

/// What the user made of a layer's stop point, in layer frames. A layer that may not be animated keeps its
/// position, scale and angle at frame 0, and their holds are not written.
struct ObjectStopPointEdit {
    int fStopFrame = 0;   ///< The stop point shown, where visibility, blur and opacity stay when the layer is fixed.
    int fOldFrame = 0;    ///< Where the keys are read.
    int fNewFrame = 0;    ///< Where they are written.
    bool fMoved = false;  ///< The user changed the frame: the keys at the old one go.
    bool fVisible = true;
    float fBlur = 0;     ///< A fraction of the frame height.
    float fOpacity = 1;  ///< 0 to 1.
    QK_Vector3 fPosition;
    QK_Vector2 fScale{1, 1};
    float fAngle = 0;  ///< Radians.
    int fHold = 0;
    bool fVisibleChanged = false;
    bool fBlurChanged = false;
    bool fOpacityChanged = false;
    bool fPositionChanged = false;
    bool fScaleChanged = false;
    bool fAngleChanged = false;
    bool fHoldChanged = false;
};

/// At layer frame `frame`; for a layer that may not be animated, position, scale and angle at frame 0.
ObjectStopPointKeys ObjectKeysAt(const VexoLayer& layer, int frame);
void StoreObjectStopPoint(VexoDoc& doc, VexoLayer& layer, const ObjectStopPointKeys& had,
                          const ObjectStopPointEdit& edit);
void DeleteObjectStopPoint(VexoLayer& layer, int frame, const ObjectStopPointKeys& keys);
