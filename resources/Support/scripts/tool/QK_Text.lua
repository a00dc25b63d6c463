-- Click in a panel to write text there: the Insert Text dialog opens, and the new text layer, with its balloon when
-- one was chosen, stands where the click was, made smaller and moved as far as it takes to lie inside the panel.
-- A click on a text layer, or on its balloon, opens its settings to edit it instead.
ScriptName = "QK_Text"
QK_Text = {}

PV.Describe(QK_Text, "Text", "Click in a panel to add text there; click a text or its balloon to edit it")

--- The topmost text layer below `layer` (itself included) whose box, balloon included, holds the world point.
local function TextIn(context, layer, where)
    if layer:IsGroupType() then
        local group = tolua.cast(layer, "GroupLayer")
        for i = group:CountLayers() - 1, 0, -1 do
            local found = TextIn(context, group:Layer(i), where)
            if found ~= nil then
                return found
            end
        end
    elseif layer:LayerType() == VEXO.LT_TEXT then
        local box = VEXO.PlixUtils:LayerBoundsWithTransform(layer, context.frame)
        if not box:IsEmpty() and where.x >= box.fMin.x and where.x <= box.fMax.x and where.y >= box.fMin.y
            and where.y <= box.fMax.y then
            return layer
        end
    end
    return nil
end

--- The text layer under the pixel on the page, or nil.
local function TextAt(context, pt)
    local page = PV.Page(context)
    return page and TextIn(context, page, PV.PointIn(context, pt, nil)) or nil
end

function QK_Text:OnMouseDown(context, event)
    self.pt = PV.CopyPoint(event.pt)
end

function QK_Text:OnMouseUp(context, event)
    local pt = PV.Take(self, "pt")
    if pt == nil or context.document == nil then
        return
    end
    local text = TextAt(context, pt)
    if text ~= nil then
        context:SetSelLayer(text, false, true)
        context:EditLayerSettings()
        return
    end
    -- The text goes into the panel under the click, else onto the page.
    local target = PV.PanelAt(context, pt) or PV.Page(context)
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
    VEXO.PlixUtils:FitTextInPanel(layer)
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
