-- Binds the selected layer to a bone of the bone layer that holds it, so that it moves with that bone alone: click
-- the bone. A click beside the bones, or Release in the options, lets the layer go back to the skeleton as a whole.
ScriptName = "QK_BindLayer"
QK_BindLayer = {}

local kReleaseOption = PV.FIRST_OWN_OPTION
--- The bone of a layer that no single bone holds.
local kNoBone = -1

PV.Describe(QK_BindLayer, "Bind Layer",
    "Click a bone to bind the selected layer to it; click beside the bones or Release to unbind it")

local function Bind(context, id)
    local layer = context.layer
    if layer == nil or layer:LayerParentBone() == id or not PV.BeginEdit(context, layer) then
        return
    end
    layer:SetLayerParentBone(id)
    context.document:Refresh()
    context:UpdateUI()
    context.view:DrawMe()
end

function QK_BindLayer:DoLayout(context, row)
    row:AddChild(QK.GUI.Button(VEXO.Localize("/Tools/Options/Release=Release"), kReleaseOption))
end

function QK_BindLayer:HandleMessage(context, view, code)
    if code == kReleaseOption then
        Bind(context, kNoBone)
    end
end

function QK_BindLayer:OnMouseDown(context, event)
    local layer = context.layer
    local bones = layer and layer:ControllingBoneLayer()
    if bones == nil or context:LayerAsBone(layer) ~= nil then
        return
    end
    local id = PV.BoneAt(context, bones, event.pt)
    Bind(context, id >= 0 and id or kNoBone)
end

--- The bones, with the one that holds the layer selected.
function QK_BindLayer:DrawMe(context, view)
    PV.DrawBones(context, view)
end
