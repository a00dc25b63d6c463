-- Moves a bone, with its children, by an offset that no frame keys: the skeleton's pose stays as it was keyed, and
-- the whole bone shifts. Dragging a bone sets its offset; Reset Offset in the options takes the selected bones back.
ScriptName = "QK_OffsetBone"
QK_OffsetBone = {}

local kResetOption = PV.FIRST_OWN_OPTION

PV.Describe(QK_OffsetBone, "Offset Bone",
    "Drag a bone to shift it and its children without keys; Reset Offset puts the selected bones back")
PV.BoneDragTool(QK_OffsetBone, function(context) return context.frame == 0 end)

function QK_OffsetBone:DoLayout(context, row)
    row:AddChild(QK.GUI.Button(VEXO.Localize("/Tools/Options/ResetOffset=Reset Offset"), kResetOption))
end

function QK_OffsetBone:HandleMessage(context, view, code)
    local bones = PV.BoneLayer(context)
    if code ~= kResetOption or bones == nil or not PV.BeginEdit(context, bones) then
        return
    end
    local skeleton = bones:Skeleton()
    for id = 0, skeleton:CountBones() - 1 do
        if skeleton:Bone(id).fSelected then
            skeleton:Bone(id).fOffset = PV.Vec2(0, 0)
        end
    end
    PV.BonesChanged(context, bones)
end

function QK_OffsetBone:OnMouseDown(context, event)
    local bones, bone = PV.BeginBoneDrag(self, context, event.pt)
    if bones ~= nil then
        self.startOffset = PV.Copy(bone.fOffset)
    end
end

function QK_OffsetBone:OnMouseMoved(context, event)
    local bones, bone = PV.DraggedBone(self, context)
    if bones == nil then
        return
    end
    local delta = PV.PointIn(context, event.pt, bones) - self.start
    bone.fOffset = self.startOffset + PV.InParentSpace(bones:Skeleton(), bone, delta)
    PV.BonesChanged(context, bones)
end
