-- Poses a skeleton: dragging a bone turns it towards the mouse, and its children turn with it. With Alt, or with
-- Move Bone in the options, the drag moves the bone instead. The pose is keyed at the current frame; at frame 0, where
-- the skeleton is set up, the drag only tries a pose out: the art follows the bones until another tool is picked or
-- the frame changes, and the rig stays as it was.
ScriptName = "QK_ManipulateBones"
QK_ManipulateBones = {}

PV.Describe(QK_ManipulateBones, "Manipulate Bones",
    "Drag a bone to turn it and pose the skeleton at this frame, at frame 0 only to try the pose out; Alt-drag or " ..
        "Move Bone moves the bone")
PV.BoneDragTool(QK_ManipulateBones, function(context) return context.frame == 0 end)
PV.SwitchOnlyOptions(QK_ManipulateBones, "/Tools/Options/MoveBone=Move Bone", "move")

function QK_ManipulateBones:OnMouseDown(context, event)
    local trial = context.frame == 0
    local bones, bone = PV.BeginBoneDrag(self, context, event.pt, trial)
    if bones == nil then
        return
    end
    self.trial = trial
    self.moving = PV.WithAlt(self, event, "move")
    self.startPos = PV.Copy(trial and bone.fPos or bone.fAnimPos:GetValue(PV.LayerFrame(context, bones)))
    context.view:DrawMe()
end

function QK_ManipulateBones:OnMouseMoved(context, event)
    local bones, bone = PV.DraggedBone(self, context)
    if bones == nil then
        return
    end
    local frame = PV.LayerFrame(context, bones)
    local where = PV.PointIn(context, event.pt, bones)
    if self.moving then
        local pos = self.startPos + PV.InParentSpace(bones:Skeleton(), bone, where - self.start)
        if self.trial then
            bone.fPos = pos
        else
            bone.fAnimPos:SetValue(frame, pos)
        end
    else
        local base = PV.BoneEnds(bone)
        local wanted = math.atan2(where.y - base.y, where.x - base.x)
        local turn = wanted - PV.BoneWorldAngle(bone)
        turn = math.atan2(math.sin(turn), math.cos(turn))
        if self.trial then
            bone.fAngle = bone:ConstrainAngle(bone.fAngle + turn)
        else
            -- Within the bone's limits, as the skeleton holds it at every frame: a key past them would show as the
            -- limit and yet bend the frames before it all the way to that key.
            bone.fAnimAngle:SetValue(frame, bone:ConstrainAngle(bone.fAnimAngle:GetValue(frame) + turn))
        end
    end
    PV.BonesChanged(context, bones, self.trial)
end
