-- Click in a panel to write text there: the Insert Text dialog opens, and the new text layer, with its balloon when
-- one was chosen, stands where the click was.
ScriptName = "QK_Text"
QK_Text = {}

PV.Describe(QK_Text, "Text", "Click in a panel to add text there")

--- The panel under the pixel, or nil.
local function PanelAt(context, pt)
    local picked = context.view:PickGlobalLayer(pt, 3)
    return picked and VEXO.PlixUtils:ParentPanel(picked)
end

function QK_Text:OnMouseDown(context, event)
    self.pt = PV.CopyPoint(event.pt)
end

function QK_Text:OnMouseUp(context, event)
    local pt = PV.Take(self, "pt")
    if pt == nil or context.document == nil then
        return
    end
    -- The text goes into the panel under the click, else onto the page.
    local target = PanelAt(context, pt) or PV.Page(context)
    if target == nil or not PV.CanEdit(context, target) then
        return
    end
    context:SetSelLayer(target, false, true)
    -- The Insert Text dialog, with its fonts and balloons, adds the layer in the middle of the panel. Its preview
    -- goes through an undo step, which may rebuild the panel, so only its identity is kept across the dialog.
    local targetID = target:UUID()
    target = nil
    context:CreateTextObject(true)
    local layer = context.document and context.document:CountSelectedLayers() > 0
        and context.document:GetSelectedLayer(0) or nil
    if layer == nil or layer:LayerType() ~= VEXO.LT_TEXT or layer:UUID() == targetID then
        return
    end
    local at = PV.PointIn(context, pt, layer:Parent())
    layer.fTranslation:SetValue(0, PV.Vec3(at.x, at.y, layer.fTranslation:GetValue(0).z))
    context.document:Refresh()
    context:Click()
    context:UpdateUI()
end

function QK_Text:DrawMe(context, view)
    if self.pt ~= nil then
        PV.FeedbackColor(view)
        PV.DrawPixelSquare(view:Graphics(), self.pt, 4)
    end
end
