-- Selects a shape by a click on it, and shows the shape's own fill colour, line colour and line width in the options,
-- where they can be changed. Shift-click adds a shape to the selection, or takes it out.
ScriptName = "QK_SelectShape"
QK_SelectShape = {}

PV.Describe(QK_SelectShape, "Select Shape",
    "Click a shape to select it and change its fill, line and width in the options; Shift-click adds to the selection")

--- The selected shape that the options show, or nil.
local function ShownShape(tool, context)
    local shown = tool.shown
    local layer = context:LayerAsVector(shown and PV.LayerByUUID(context, shown.uuid))
    if layer == nil or shown.index >= layer:Mesh():CountShapes() then
        return nil, nil
    end
    return layer, layer:Mesh():Shape(shown.index)
end

function QK_SelectShape:OnMouseDown(context, event)
    if context.document == nil then
        return
    end
    local layer, index = PV.ShapeAt(context, event.pt)
    if layer == nil then
        -- A click beside every shape clears the selection, which is no undo step.
        if not event.shiftKey then
            local selected = context:LayerAsVector(context.layer)
            if selected ~= nil then
                for i = 0, selected:Mesh():CountShapes() - 1 do
                    selected:Mesh():Shape(i).fSelected = false
                end
            end
            self.shown = nil
        end
    else
        local mesh = layer:Mesh()
        local shape = mesh:Shape(index)
        if event.shiftKey then
            shape.fSelected = not shape.fSelected
        else
            for i = 0, mesh:CountShapes() - 1 do
                mesh:Shape(i).fSelected = false
            end
            shape.fSelected = true
        end
        self.shown = {uuid = layer:UUID(), index = index}
    end
    self:UpdateWidgets(context)
    context:UpdateUI()
    context.view:DrawMe()
end

--- The Delete key deletes the selected shapes.
function QK_SelectShape:DeleteSelection(context)
    local deleted = PV.DeleteSelected(context, "Shapes")
    if deleted then
        self.shown = nil
        self:UpdateWidgets(context)
    end
    return deleted
end

function QK_SelectShape:DoLayout(context, row)
    PV.AddStyleOptions(self, row)
    self:UpdateWidgets(context)
end

function QK_SelectShape:UpdateWidgets(context)
    local layer, shape = ShownShape(self, context)
    PV.ShowStyle(context, self, shape and PV.ShapeStyle(shape), layer and PV.LayerFrame(context, layer) or 0)
end

--- A change in the options goes to every selected shape of the layer, as one undo step.
function QK_SelectShape:HandleMessage(context, view, code)
    local layer, shape = ShownShape(self, context)
    if not PV.IsStyleOption(code) or layer == nil or not PV.CanEdit(context, layer) then
        return
    end
    PV.RecordEdit(context, layer)
    local frame = PV.LayerFrame(context, layer)
    local mesh = layer:Mesh()
    for i = 0, mesh:CountShapes() - 1 do
        local each = mesh:Shape(i)
        if each.fSelected or i == self.shown.index then
            PV.TakeStyleOption(context, self, code, PV.ShapeStyle(each), frame)
        end
    end
    context.document:Refresh()
    context:UpdateUI()
end

--- The selected shapes' outlines.
function QK_SelectShape:DrawMe(context, view)
    local layer = context:LayerAsVector(context.layer)
    if layer == nil then
        return
    end
    local mesh = layer:Mesh()
    local matrix = PV.LayerMatrix(context, layer)
    PV.FeedbackColor(view)
    for i = 0, mesh:CountShapes() - 1 do
        local shape = mesh:Shape(i)
        if shape.fSelected then
            local low, high = PV.Vec2(0, 0), PV.Vec2(0, 0)
            shape:ShapeBounds(low, high)
            local corners = {}
            for _, corner in ipairs(PV.BoxCorners(low, high)) do
                corners[#corners + 1] = PV.Screen(view, matrix, corner)
            end
            PV.DrawPixelPolyline(view:Graphics(), corners)
        end
    end
end
