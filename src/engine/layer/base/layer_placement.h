#pragma once

#include <utility>

#include "base/math/qk_matrix.h"

class VexoDoc;
class VexoLayer;

/// Works out a layer's own transform at one frame, from its channels and from everything else that can move it.
///
/// A matrix operation applies before those that the matrix already holds, so the transform is built from the camera
/// inward, to the layer's origin.
class LayerPlacement {
public:
    /// Without a document there is no camera.
    LayerPlacement(VexoLayer& layer, int docFrame, VexoDoc* doc);

    QK_Matrix Transform();
    /// The translation and the turn about z that the channels, a followed curve and the turn that follows the path
    /// give the layer, before anything else moves it.
    std::pair<QK_Vector3, float> PlaceOnPath();

    /// Whether the edit view shows this layer, a panel, on its own.
    static bool IsPanelInPanelView(const VexoLayer& layer, const VexoDoc* doc);

    /// Whether bones move layers. At frame 0 they stay at rest, but for while the user tries the bones out.
    static bool BonesAct(int docFrame, const VexoDoc* doc);
    /// How the controlling skeleton moves the layer, whose origin lies at `position` in the skeleton's space.
    static QK_Matrix BoneMatrix(VexoLayer& layer, QK_Vector2 position);

private:
    void ReadChannels();
    void TakeCachedValues();
    void ReadAtOtherFrame();
    void RestAtFrameZero();
    void FollowPath();
    void FollowCurve();
    void FaceCamera(const QK_Matrix& placement);

    void LayOnGround(QK_Matrix& matrix) const;
    void AddBones(QK_Matrix& matrix) const;
    void AddPhysics(QK_Matrix& matrix);
    void AddOwnShape(QK_Matrix& matrix) const;
    void RecordPhysics(const QK_Matrix& matrix) const;

    VexoLayer& fLayer;
    VexoDoc* const fDoc;
    const int fDocFrame;
    const int fLayerFrame;
    const int fCameraFrame;
    const bool fAllow3D;

    QK_Vector3 fTranslation;
    QK_Vector3 fScale;
    QK_Vector3 fRotation;
    QK_Vector3 fShear;
    bool fFlipH = false;
    bool fFlipV = false;
    float fFollowing = 0;
};
