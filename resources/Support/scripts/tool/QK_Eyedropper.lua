-- Takes the style of the clicked shape into the style that new shapes get. With Alt, or with Apply To Shape in the
-- options, it works the other way: the clicked shape takes the style of new shapes.
ScriptName = "QK_Eyedropper"
QK_Eyedropper = {}

local kApplyOption = PV.FIRST_OWN_OPTION

PV.Describe(QK_Eyedropper, "Eyedropper",
    "Click a shape to take its fill, line and width for new shapes; Alt-click or Apply To Shape gives them to the shape")

PV.TemplateOptions(QK_Eyedropper, function(tool, row)
    PV.AddSwitchOption(tool, row, "/Tools/Options/ApplyToShape=Apply To Shape", kApplyOption, "apply")
end)

function QK_Eyedropper:OnMouseDown(context, event)
    if context.document == nil then
        return
    end
    local layer, index = PV.ShapeAt(context, event.pt)
    if layer == nil then
        return
    end
    local shape = layer:Mesh():Shape(index)
    if PV.WithAlt(self, event, "apply") then
        if not PV.CanEdit(context, layer) then
            return
        end
        PV.RecordEdit(context, layer)
        context:PushStyleProperties(shape)
        if context:NewShapeProperties() == nil then
            PV.CopyStyle(PV.NewShapeStyle(context), 0, PV.ShapeStyle(shape), PV.LayerFrame(context, layer))
        end
        context.document:Refresh()
    else
        context:PickStyleProperties(shape)
        if context:NewShapeProperties() == nil then
            PV.CopyStyle(PV.ShapeStyle(shape), PV.LayerFrame(context, layer), PV.NewShapeStyle(context), 0)
        end
    end
    self:UpdateWidgets(context)
    context:UpdateUI()
end
