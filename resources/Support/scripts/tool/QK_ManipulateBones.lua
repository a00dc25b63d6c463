-- Poses a skeleton: dragging a bone turns it towards the mouse, and its children turn with it. With Alt, or with
-- Move Bone in the options, the drag moves the bone instead. The pose is keyed at the current frame.
ScriptName = "QK_ManipulateBones"
QK_ManipulateBones = {}

local kMoveOption = PV.FIRST_OWN_OPTION

PV.Describe(QK_ManipulateBones, "Manipulate Bones",
    "Drag a bone to turn it and pose the skeleton at this frame; Alt-drag or Move Bone moves the bone")

function QK_ManipulateBones:DoLayout(context, row)
    PV.AddSwitchOption(self, row, "/Tools/Options/MoveBone=Move Bone", kMoveOption, "move")
end

function QK_ManipulateBones:HandleMessage(context, view, code)
    PV.TakeSwitchOption(self, code)
end

function QK_ManipulateBones:OnMouseDown(context, event)
    local bones, bone = PV.BeginBoneDrag(self, context, event.pt)
    if bones == nil then
        return
    end
    self.moving = PV.WithAlt(self, event, "move")
    self.startPos = PV.Copy(bone.fAnimPos:GetValue(PV.LayerFrame(context, bones)))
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
        -- A bone's place is kept in its parent's space, which turns with the parent.
        local delta = where - self.start
        local parent = bone.fParent >= 0 and bones:Skeleton():Bone(bone.fParent) or nil
        if parent ~= nil then
            local turn = -PV.BoneWorldAngle(parent)
            delta = PV.Vec2(delta.x * math.cos(turn) - delta.y * math.sin(turn),
                delta.x * math.sin(turn) + delta.y * math.cos(turn))
        end
        bone.fAnimPos:SetValue(frame, self.startPos + delta)
    else
        local base = PV.BoneEnds(bone)
        local wanted = math.atan2(where.y - base.y, where.x - base.x)
        local turn = wanted - PV.BoneWorldAngle(bone)
        turn = math.atan2(math.sin(turn), math.cos(turn))
        bone.fAnimAngle:SetValue(frame, bone.fAnimAngle:GetValue(frame) + turn)
    end
    PV.BonesChanged(context, bones)
end

function QK_ManipulateBones:OnMouseUp(context, event)
    PV.EndBoneDrag(self, context)
end

function QK_ManipulateBones:DrawMe(context, view)
    PV.DrawSelectedBones(context, view)
end
