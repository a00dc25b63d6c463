#include "engine/layer/switch/switch_layer.h"
#include "script/vexo/action_blending.h"
#include "script/vexo/vexo_families.h"

namespace {

using LayerClass = LuaClass<VexoLayer>;

template <void (VexoLayer::*kGet)(int, QK_Matrix*, VexoDoc*)>
void GetTransform(VexoLayer& self, int frame, QK_Matrix* matrix, LuaNullable<VexoDoc> doc) {
    (self.*kGet)(frame, matrix, doc);
}

void BindSwitches(LayerClass& layer) {
    layer.Method("LayerType", &VexoLayer::LayerType)
        .Method("IsGroupType", &VexoLayer::IsGroupType)
        .Method("IsBoneType", &VexoLayer::IsBoneType)
        .Method("IsAudioType", &VexoLayer::IsAudioType)
        .Method("Name", &VexoLayer::Name)
        .Method("SetName", &VexoLayer::Rename)
        .Method("UUID", &VexoLayer::UUID)
        .Method("SetSecondarySelection", &VexoLayer::SetSecondarySelection)
        .Method("SecondarySelection", &VexoLayer::SecondarySelection)
        .Method("SetLocked", &VexoLayer::SetLocked)
        .Method("IsLocked", &VexoLayer::IsLocked)
        .Method("QualityFlags", &VexoLayer::QualityFlags)
        .Method("SetQualityFlags", &VexoLayer::SetQualityFlags)
        .Method("ShowConstructionCurves", kWithoutResult<&VexoLayer::ShowConstructionCurves>)
        .Method("ConstructionCurvesOn", [](const VexoLayer& self) { return self.ConstructionCurvesOn(nullptr); })
        .Method("HasAnimatedLayerEffects", &VexoLayer::HasAnimatedLayerEffects)
        .Method("SetAnimatedLayerEffects", &VexoLayer::SetAnimatedLayerEffects)
        .Method("IsVisible", &VexoLayer::IsVisible)
        .Method("SetVisible", &VexoLayer::SetVisible)
        .Method("IsRenderOnly", &VexoLayer::IsRenderOnly)
        .Method("SetRenderOnly", &VexoLayer::SetRenderOnly)
        .Method("IsEditOnly", &VexoLayer::IsEditOnly)
        .Method("SetEditOnly", &VexoLayer::SetEditOnly)
        .Method("IsImmuneToCamera", &VexoLayer::IsImmuneToCamera)
        .Method("SetImmuneToCamera", &VexoLayer::SetImmuneToCamera)
        .Method("IsImmuneToDof", &VexoLayer::IsImmuneToDof)
        .Method("SetImmuneToDof", &VexoLayer::SetImmuneToDof)
        .Method("MaskingMode", &VexoLayer::MaskingMode)
        .Method("SetMaskingMode", &VexoLayer::SetMaskingMode)
        .Method("MaskExpansion", &VexoLayer::MaskExpansion)
        .Method("SetMaskExpansion", &VexoLayer::SetMaskExpansion)
        .Method("BlendingMode", &VexoLayer::BlendingMode)
        .Method("SetBlendingMode", &VexoLayer::SetBlendingMode)
        .Method("HsvImage", &VexoLayer::HsvImage, {nullptr})
        .Method("SetHsvImage", &VexoLayer::SetHsvImage)
        .Method("LayerScript", &VexoLayer::LayerScript, {nullptr})
        .Method("SetLayerScript", [](VexoLayer& self, const char* path) { self.SetLayerScript(path); })
        .Method("RunLayerScript", &VexoLayer::RunLayerScript)
        .Method("Metadata", kGivingPart<Pick<QK_Message*()>(&VexoLayer::Metadata)>);
}

void BindPlacement(LayerClass& layer) {
    layer.Method("Origin", &VexoLayer::Origin)
        .Method("SetOrigin", &VexoLayer::SetOrigin)
        .Method("SetOriginWithTransformCorrection", &VexoLayer::SetOriginWithTransformCorrection)
        .Method("GetLayerTransform", GetTransform<&VexoLayer::GetLayerTransform>)
        .Method("GetFullTransform", GetTransform<&VexoLayer::GetFullTransform>)
        .Method("GetParentTransform", GetTransform<&VexoLayer::GetParentTransform>)
        .Method("GetParentBoneTransform", GetTransform<&VexoLayer::GetParentBoneTransform>)
        .Method("AlignWithCamera", &VexoLayer::AlignWithCamera, {false})
        .Method("Bounds", &VexoLayer::Bounds)
        .Method("HasScaleCompensation", &VexoLayer::HasScaleCompensation)
        .Method("SetScaleCompensation", &VexoLayer::SetScaleCompensation)
        .Method("DoesRotateToFollow", &VexoLayer::DoesRotateToFollow)
        .Method("SetRotateToFollow", &VexoLayer::SetRotateToFollow)
        .Method("DoesFaceCamera", &VexoLayer::DoesFaceCamera)
        .Method("FaceCameraMode", &VexoLayer::FaceCameraMode)
        .Method("SetFaceCamera", &VexoLayer::SetFaceCamera, {int(FC_CAMERA_Y)})
        .Method("CanFollow", kAcceptingNil<&VexoLayer::CanFollow>)
        .Method("SetFollowingCurve", kAcceptingNil<&VexoLayer::SetFollowingCurve>)
        .Method("GetFollowingLayer", &VexoLayer::GetFollowingLayer)
        .Method("GetFollowingCurve", &VexoLayer::GetFollowingCurve)
        .Method("IsPhysicsInEffect", &VexoLayer::IsPhysicsInEffect)
        .Method("PhysicsParent", [](VexoLayer& self, int frame) { return AsGroup(self.PhysicsParent(frame)); })
        .Method("PhysicsOptions", kGivingPart<&VexoLayer::PhysicsOptions>);
}

void BindHierarchy(LayerClass& layer) {
    layer.Method("Parent", [](const VexoLayer& self) { return AsGroup(self.Parent()); })
        .Method("AncestorSwitchLayer",
                [](const VexoLayer& self) { return static_cast<SwitchLayer*>(self.AncestorSwitchLayer()); })
        .Method("AncestorSwitchChild", &VexoLayer::AncestorSwitchChild)
        .Method("ControllingBoneLayer",
                [](const VexoLayer& self) { return static_cast<BoneLayer*>(self.ControllingBoneLayer()); })
        .Method("ControllingSkeleton", &VexoLayer::ControllingSkeleton)
        .Method("LayerParentBone", &VexoLayer::LayerParentBone)
        .Method("SetLayerParentBone", &VexoLayer::SetLayerParentBone)
        .Method("ClearFlexiBoneSubset", &VexoLayer::ClearFlexiBoneSubset)
        .Method("AddToFlexiBoneSubset", &VexoLayer::AddToFlexiBoneSubset)
        .Method("RemoveFromFlexiBoneSubset", &VexoLayer::RemoveFromFlexiBoneSubset)
        .Method("MarkFlexiBoneSubsetAsElbow", &VexoLayer::MarkFlexiBoneSubsetAsElbow)
        .Method("DeleteParentBone", &VexoLayer::DeleteParentBone);
}

void BindKeys(LayerClass& layer) {
    layer.Method("CurFrame", &VexoLayer::CurFrame)
        .Method("UpdateCurFrame", &VexoLayer::UpdateCurFrame, {false})
        .Method("DocToLayerFrame", &VexoLayer::DocToLayerFrame)
        .Method("TimingOffset", &VexoLayer::TimingOffset)
        .Method("SetTimingOffset", &VexoLayer::SetTimingOffset)
        .Method("TotalTimingOffset", &VexoLayer::TotalTimingOffset)
        .Method("AnimDuration", &VexoLayer::AnimDuration)
        .Method("LayerDuration", &VexoLayer::LayerDuration)
        .Method("ClearAnimation", &VexoLayer::ClearAnimation)
        .Method("DeleteKeysAtFrame", &VexoLayer::DeleteKeysAtFrame)
        .Method("ResetAnimation", &VexoLayer::ResetAnimation, {false})
        .Method("AddKey", &VexoLayer::AddKey)
        .Method("CopyFrame", &VexoLayer::CopyFrame)
        .Method("DeleteFrame", &VexoLayer::DeleteFrame)
        .Method("ClearLayerKeyCount", &VexoLayer::ClearLayerKeyCount)
        .Method("CountLayerKeys", &VexoLayer::CountLayerKeys)
        .Method("GetLayerKeyWhen", &VexoLayer::GetLayerKeyWhen)
        .Method({"CountChannels", "NumChannels"}, &VexoLayer::NumChannels)
        .Method("GetChannelInfo",
                [](VexoLayer& self, int index, VexoLayerChannel* info) { self.GetChannelInfo(index, info); })
        .Method("Channel", [](VexoLayer& self, int index, int sub, LuaNullable<VexoDoc> doc) {
            return self.Channel(index, sub, doc);
        });
}

void BindActions(LayerClass& layer) {
    layer.Method({"CountActions", "CountPoses"}, &VexoLayer::CountPoses)
        .Method({"ActionName", "PoseName"}, &VexoLayer::PoseName)
        .Method({"CurrentAction", "CurrentPose"}, &VexoLayer::CurrentPose)
        .Method({"HasAction", "HasPose"}, &VexoLayer::HasPose)
        .Method({"ActionID", "GetPoseID"}, &VexoLayer::GetPoseID)
        .Method({"IsSmartBoneAction", "IsSmartBonePose"}, &VexoLayer::IsSmartBonePose)
        .Method({"ActionDuration", "PoseDuration"}, &VexoLayer::PoseDuration)
        .Method({"ActivateAction", "ActivatePose"},
                [](VexoLayer& self, LuaNullable<const char> name) { self.ActivatePose(name, true); })
        .Method({"InsertAction", "InsertPose"}, &VexoLayer::InsertPose)
        .Method({"RenameAction", "RenamePose"}, &VexoLayer::RenamePose)
        .Method({"DeleteAction", "DeletePose"}, &VexoLayer::DeletePose)
        .Method({"ReorderAction", "ReorderPose"}, &VexoLayer::ReorderPose)
        .Method({"BlendActions", "BlendPosesWithMode"}, BlendActionTablesWithMode)
        .Method({"BlendActions", "BlendPoses"}, BlendActionTables);
}

void BindChannelFields(LayerClass& layer) {
    layer.Field("fTranslation", &VexoLayer::fTranslation)
        .Field("fScale", &VexoLayer::fScale)
        .Field("fRotationX", &VexoLayer::fRotationX)
        .Field("fRotationY", &VexoLayer::fRotationY)
        .Field("fRotationZ", &VexoLayer::fRotationZ)
        .Field("fFlipH", &VexoLayer::fFlipH)
        .Field("fFlipV", &VexoLayer::fFlipV)
        .Field("fShear", &VexoLayer::fShear)
        .Field("fFollowing", &VexoLayer::fFollowing)
        .Field("fPhysicsNudge", &VexoLayer::fPhysicsNudge)
        .Field("fVisibility", &VexoLayer::fVisibility)
        .Field("fBlur", &VexoLayer::fBlur)
        .Field("fAlpha", &VexoLayer::fAlpha)
        .Field("fLayerShadow", &VexoLayer::fLayerShadow)
        .Field("fShadowAngle", &VexoLayer::fShadowAngle)
        .Field("fShadowOffset", &VexoLayer::fShadowOffset)
        .Field("fShadowBlur", &VexoLayer::fShadowBlur)
        .Field("fShadowExpansion", &VexoLayer::fShadowExpansion)
        .Field("fShadowColor", &VexoLayer::fShadowColor)
        .Field("fShadowNoiseAmp", &VexoLayer::fShadowNoiseAmp)
        .Field("fShadowNoiseScale", &VexoLayer::fShadowNoiseScale)
        .Field("fLayerShading", &VexoLayer::fLayerShading)
        .Field("fShadingAngle", &VexoLayer::fShadingAngle)
        .Field("fShadingOffset", &VexoLayer::fShadingOffset)
        .Field("fShadingBlur", &VexoLayer::fShadingBlur)
        .Field("fShadingContraction", &VexoLayer::fShadingContraction)
        .Field("fShadingColor", &VexoLayer::fShadingColor)
        .Field("fShadingNoiseAmp", &VexoLayer::fShadingNoiseAmp)
        .Field("fShadingNoiseScale", &VexoLayer::fShadingNoiseScale)
        .Field("fPerspectiveShadow", &VexoLayer::fPerspectiveShadow)
        .Field("fPerspectiveBlur", &VexoLayer::fPerspectiveBlur)
        .Field("fPerspectiveScale", &VexoLayer::fPerspectiveScale)
        .Field("fPerspectiveShear", &VexoLayer::fPerspectiveShear)
        .Field("fPerspectiveColor", &VexoLayer::fPerspectiveColor)
        .Field("fMotionBlur", &VexoLayer::fMotionBlur)
        .Field("fMotionBlurFrames", &VexoLayer::fMotionBlurFrames)
        .Field("fMotionBlurSkip", &VexoLayer::fMotionBlurSkip)
        .Field("fMotionBlurAlphaStart", &VexoLayer::fMotionBlurAlphaStart)
        .Field("fMotionBlurAlphaEnd", &VexoLayer::fMotionBlurAlphaEnd)
        .Field("fMotionBlurRadius", &VexoLayer::fMotionBlurRadius)
        .Field("fLayerOutline", &VexoLayer::fLayerOutline)
        .Field("fOutlineWidth", &VexoLayer::fOutlineWidth)
        .Field("fOutlineColor", &VexoLayer::fOutlineColor)
        .Field("fLayerColorOn", &VexoLayer::fLayerColorOn)
        .Field("fLayerColor", &VexoLayer::fLayerColor)
        .Field("fTimelineMarkers", &VexoLayer::fTimelineMarkers);
}

/// A layer that has a document or a parent is theirs to delete.
void DeleteOwnLayer(VexoLayer* self, lua_State* state) {
    if (self->Doc() || self->Parent())
        luaL_error(state, "invalid 'self' in function 'delete'");
    LuaDetach(state, self);
    delete self;
}

}  // namespace

void BindLayer(LuaModule& vexo) {
    LayerClass layer(vexo, "VexoLayer");
    layer.New().NewLocal().Method("delete", DeleteOwnLayer).Collectable();
    BindSwitches(layer);
    BindPlacement(layer);
    BindHierarchy(layer);
    BindKeys(layer);
    BindActions(layer);
    BindChannelFields(layer);
}
