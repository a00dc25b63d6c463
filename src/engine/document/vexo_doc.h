#pragma once

#include "base/io/qk_path.h"
#include "engine/anim/anim_color.h"
#include "engine/anim/anim_string.h"
#include "engine/anim/anim_val.h"
#include "engine/anim/anim_vec2.h"
#include "engine/anim/anim_vec3.h"

class QK_SecureAccess;
class VexoLayer;

enum VexoStereoView : int { kStereoOff = 0, kStereoLeftEye = 1, kStereoRightEye = 2 };

/// One animation: its frame size and range, its camera, its styles and its tree of layers.
class VexoDoc {
public:
    virtual ~VexoDoc();

    const char* Path(QK_SecureAccess** access = nullptr) const;
    int Height() const;
    rgb_color BackCol() const;
    bool Allow3D() const;
    bool GetDepthOfField(float* distance, float* range, float* blur) const;
    VexoStereoView CurrentStereoView() const;
    float StereoSeparation() const;
    bool GetOutsideView(float* angleX, float* angleY, float* distance, QK_Vector3* target, void* view = nullptr);

    int CurFrame() const;
    void SetCurFrame(int frame, bool notify = true);
    const char* CurrentDocPose() const;
    /// Whether the user has one of the tools with which bones are tried out at frame 0.
    bool IsBoneToolActive() const {
        return fCurrentToolName == "QK_ManipulateBones" || fCurrentToolName == "QK_OffsetBone" ||
               fCurrentToolName == "QK_BoneStrength";
    }

    int CountLayers() const;
    VexoLayer* Layer(int index) const;
    VexoLayer* LayerByUUID(const char* uuid, bool recurse) const;
    VexoLayer* LayerByAbsoluteID(int id) const;
    int LayerAbsoluteID(const VexoLayer* layer) const;
    bool IsLayerValid(const VexoLayer* layer) const;
    VexoLayer* SelLayer() const;
    VexoLayer* DrawingLayer() const;
    void DepthSort();
    bool IsUndoingOrRedoing() const;
    void MakeUniqueGatheredName(const char* sourcePath, const char* destinationFolder, QK_String& name);

    AnimVec3 fCameraTrack;
    AnimVal fCameraZoom;
    AnimVal fCameraRoll;
    AnimVec2 fCameraPanTilt;
    AnimString fTimelineMarkers;
    QK_String fCurrentToolName;
};
