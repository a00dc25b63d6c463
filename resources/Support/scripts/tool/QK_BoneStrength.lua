-- Sets how far a bone reaches into the points around it: dragging a bone to the right strengthens it, to the left
-- weakens it. The strength shows as the bone's region of influence; the options show it as a number.
ScriptName = "QK_BoneStrength"
QK_BoneStrength = {}

--- A drag of this many view pixels doubles the strength, or halves it.
local kPixelsPerDoubling = 100
--- A weaker bone is dragged as if it were this strong, less the difference, so that a bone typed down to 0 grows
--- again, and a drag to the left can take a weak one down to 0. A stronger bone drags as it always did.
local kLeastDraggedStrength = 0.25
local kStrengthOption = PV.FIRST_OWN_OPTION

PV.Describe(QK_BoneStrength, "Bone Strength",
    "Drag a bone right to strengthen it, left to weaken it; or type its strength in the options")
PV.BoneDragTool(QK_BoneStrength, function() return true end)

--- The selected bone of the bone layer, or nil.
local function SelectedBone(context)
    local bones = PV.BoneLayer(context)
    local id = bones and bones:Skeleton():SelectedBoneID() or -1
    if id < 0 then
        return bones, nil
    end
    return bones, bones:Skeleton():Bone(id)
end

function QK_BoneStrength:DoLayout(context, row)
    self.field = PV.AddOption(row, "/Tools/Options/Strength=Strength",
        QK.GUI.TextControl(48, "000.000", kStrengthOption, QK.GUI.FIELD_FLOAT))
    self:UpdateWidgets(context)
end

function QK_BoneStrength:UpdateWidgets(context)
    local _, bone = SelectedBone(context)
    if self.field ~= nil then
        self.field:Enable(bone ~= nil)
        if bone ~= nil then
            self.field:SetValue(bone.fStrength)
        end
    end
end

function QK_BoneStrength:HandleMessage(context, view, code)
    local bones, bone = SelectedBone(context)
    if code ~= kStrengthOption or bone == nil or not PV.BeginEdit(context, bones) then
        return
    end
    bone.fStrength = math.max(0, self.field:FloatValue())
    PV.BonesChanged(context, bones)
end

function QK_BoneStrength:OnMouseDown(context, event)
    local bones, bone = PV.BeginBoneDrag(self, context, event.pt)
    if bones == nil then
        return
    end
    self.startX = event.pt.x
    self.startStrength = bone.fStrength
    self:UpdateWidgets(context)
end

function QK_BoneStrength:OnMouseMoved(context, event)
    local bones, bone = PV.DraggedBone(self, context)
    if bones == nil then
        return
    end
    local base = math.max(self.startStrength, kLeastDraggedStrength)
    local grown = base * 2 ^ ((event.pt.x - self.startX) / kPixelsPerDoubling)
    bone.fStrength = math.max(0, grown - (base - self.startStrength))
    self:UpdateWidgets(context)
    PV.BonesChanged(context, bones)
end
