-- Selects bones of the bone layer, or of the bone layer that controls the selected layer, whose points that the
-- bone holds are selected with it. Shift-click adds a bone to the selection or takes it out; a click beside the bones
-- selects none.
ScriptName = "QK_SelectBone"
QK_SelectBone = {}

PV.Describe(QK_SelectBone, "Select Bone", "Click a bone to select it; Shift-click adds to the selection")

function QK_SelectBone:OnMouseDown(context, event)
    local bones = PV.BoneLayer(context)
    if bones == nil then
        return
    end
    local skeleton = bones:Skeleton()
    local id = PV.BoneAt(context, bones, event.pt)
    -- Selecting is no undo step.
    if not event.shiftKey then
        skeleton:SelectNone()
    end
    if id >= 0 then
        local bone = skeleton:Bone(id)
        bone.fSelected = not (event.shiftKey and bone.fSelected)
    end
    context:UpdateBonePointSelection()
    context:UpdateUI()
    context.view:DrawMe()
end

--- The bones, and the points of the selected vector layer, where those that the selected bone holds are selected.
function QK_SelectBone:DrawMe(context, view)
    PV.DrawBones(context, view)
    local layer = context:LayerAsVector(context.layer)
    if layer ~= nil then
        PV.DrawPoints(context, view, layer)
    end
end
