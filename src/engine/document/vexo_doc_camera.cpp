#include <algorithm>
#include <utility>

#include "engine/document/eye_orders.h"
#include "engine/document/vexo_doc.h"
#include "engine/layer/base/camera_transform.h"
#include "engine/layer/base/vexo_layer.h"
#include "engine/render/frame_history.h"

namespace {

constexpr float kOutsideViewAngle = kPiF / 4;
constexpr float kOutsideViewMargin = 2;  // Added to the scene's diagonal to give the eye's distance.

/// Holds the layers' origins, the camera, and as much on the other side of the centre.
QK_BBox SceneBounds(const VexoDoc& doc) {
    QK_BBox box;
    for (const auto& layer : doc.Layers()) {
        if (!layer->IsVisible() || layer->IsImmuneToCamera())
            continue;
        QK_Matrix transform;
        layer->GetFullTransform(doc.CurFrame(), &transform, nullptr);
        box.AccumulatePoint(transform.Transformed(QK_Vector3(layer->Origin())));
    }
    const QK_Vector3 eye = doc.fCameraTrack.GetValue(doc.CurFrame());
    box.AccumulatePoint(eye);
    box.AccumulatePoint(-eye);
    return box;
}

}  // namespace

void VexoDoc::GetCameraMatrix(int frame, QK_Matrix* matrix) const {
    const QK_Vector3 eye = fCameraTrack.GetValue(frame);
    const QK_Vector2 panTilt = fCameraPanTilt.GetValue(frame);
    matrix->Perspective(FieldOfViewForZoom(fCameraZoom.GetValue(frame)), kNearPlane, kFarPlane, 1);
    matrix->Rotate(Z_AXIS, fCameraRoll.GetValue(frame));
    matrix->Rotate(X_AXIS, -panTilt.x);
    matrix->Rotate(Y_AXIS, -panTilt.y);
    matrix->Translate(-eye.x, -eye.y, -eye.z);
}

QK_Vector3 VexoDoc::GetCameraDirection() const {
    const QK_Vector2 panTilt = fCameraPanTilt.GetValue(fCurFrame);
    QK_Vector3 direction(0, 0, -1);
    direction.Rotate(X_AXIS, panTilt.x);
    direction.Rotate(Y_AXIS, panTilt.y);
    return direction.Norm();
}

void VexoDoc::SetCurView(void* view) {
    const bool wasOutside = IsOutsideViewEnabled();
    const int wasIndex = fCurViewIndex;
    auto slot = std::ranges::find_if(fOutsideViews, [=](auto& each) { return each.fView == view || !each.fView; });
    if (slot == fOutsideViews.end()) {
        fOutsideViews.fill({});
        slot = fOutsideViews.begin();
    }
    fCurViewIndex = int(slot - fOutsideViews.begin());
    if (slot->fView != view) {
        slot->fView = view;
        slot->fOn = false;
    }
    // Another view's slot, or the same one given to another view, may look from another eye: two views that both
    // look from outside look from two.
    const bool otherEye = IsOutsideViewEnabled() && fCurViewIndex != wasIndex;
    if (IsOutsideViewEnabled() != wasOutside || otherEye)
        SortForTheEye(wasOutside);
}

int VexoDoc::ViewSlot(const void* view) const {
    const auto slot = std::ranges::find(fOutsideViews, view, &OutsideView::fView);
    return view && slot != fOutsideViews.end() ? int(slot - fOutsideViews.begin()) : fCurViewIndex;
}

void VexoDoc::EnableOutsideView(bool on) {
    OutsideView& slot = fOutsideViews[fCurViewIndex];
    const bool wasOn = std::exchange(slot.fOn, on && fAllow3D);
    if (slot.fOn) {
        const QK_BBox scene = SceneBounds(*this);
        slot.fAngleX = -kOutsideViewAngle;
        slot.fAngleY = kOutsideViewAngle;
        slot.fTarget = scene.Center();
        slot.fDistance = scene.Extent().Mag() + kOutsideViewMargin;
    }
    SortForTheEye(wasOn);
}

void VexoDoc::SortForTheEye(bool wasOutside) {
    if (!fEyeOrders)
        fEyeOrders = std::make_unique<EyeOrders>();
    const bool outside = IsOutsideViewEnabled();
    // Back at the camera, layers sorted by depth that meet at the frame stack as the frames before it left them seen
    // from the camera, not as the outside view sorted them.
    if (wasOutside && !outside && WhatFramesCarry(*this) == FrameCarry::DrawingOrders) {
        if (fEyeOrders->Recall(EyeKey()))
            return;
        ReachFrameAgain(*this);
        return fEyeOrders->Keep(EyeKey(), *this);
    }
    // An outside view sorts on from the orders of the camera, which are the same each time as long as nothing changed.
    if (outside && !wasOutside) {
        EyeOrdersKey key = EyeKey();
        key.fSortedFrom.emplace(*this);
        if (fEyeOrders->Recall(key))
            return;
        DepthSort();
        return fEyeOrders->Keep(std::move(key), *this);
    }
    DepthSort();
}

EyeOrdersKey VexoDoc::EyeKey() const {
    EyeOrdersKey key;
    key.fFrame = fCurFrame;
    key.fEdits = fLayerEdits;
    key.fLayers = AllLayers(*this);
    if (const OutsideView& slot = fOutsideViews[fCurViewIndex]; slot.fOn) {
        key.fEye = {float(fCurViewIndex), slot.fAngleX,   slot.fAngleY,  slot.fDistance,
                    slot.fTarget.x,       slot.fTarget.y, slot.fTarget.z};
    }
    return key;
}

void VexoDoc::SetOutsideView(float angleX, float angleY, float distance, const QK_Vector3* target, void* view) {
    OutsideView& slot = fOutsideViews[ViewSlot(view)];
    slot.fAngleX = angleX;
    slot.fAngleY = angleY;
    slot.fDistance = distance;
    if (target)
        slot.fTarget = *target;
}

bool VexoDoc::GetOutsideView(float* angleX, float* angleY, float* distance, QK_Vector3* target, void* view) const {
    const OutsideView& slot = fOutsideViews[ViewSlot(view)];
    *angleX = slot.fAngleX;
    *angleY = slot.fAngleY;
    *distance = slot.fDistance;
    *target = slot.fTarget;
    return slot.fOn;
}

void VexoDoc::GetOutsideViewMatrix(QK_Matrix* matrix) {
    matrix->Identity();
    QK_Matrix lookAt;
    if (!GetOutsideViewLookAt(*this, &lookAt))
        return;
    matrix->Perspective(kDefaultFieldOfView, kNearPlane, kFarPlane, 1);
    *matrix *= lookAt;
}
