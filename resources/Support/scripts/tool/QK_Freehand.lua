-- Draws a stroke along the mouse. The stroke becomes a curve with an outline shape in the selected vector layer, or
-- in a new vector layer of the panel when another kind of layer is selected.
ScriptName = "QK_Freehand"
QK_Freehand = {}

--- Points nearer than this to the last one, in view pixels, are skipped.
local kSpacing = 6
--- Smooth points where the stroke turns by less than this, in radians, are taken out afterwards.
local kSimplifyAngle = 0.15

function QK_Freehand:Name() return "Freehand" end
function QK_Freehand:UILabel() return "Freehand" end
function QK_Freehand:Description() return "Drag to draw a line" end

--- The stroke is kept in view pixels until the release, when its layer is known.
function QK_Freehand:OnMouseDown(context, event)
    self.stroke = {PV.CopyPoint(event.pt)}
end

function QK_Freehand:OnMouseMoved(context, event)
    local stroke = self.stroke
    if stroke == nil then
        return
    end
    local last = stroke[#stroke]
    if math.abs(event.pt.x - last.x) + math.abs(event.pt.y - last.y) >= kSpacing then
        stroke[#stroke + 1] = PV.CopyPoint(event.pt)
        context.view:DrawMe()
    end
end

function QK_Freehand:OnMouseUp(context, event)
    local stroke = self.stroke
    self.stroke = nil
    if stroke == nil then
        return
    end
    stroke[#stroke + 1] = PV.CopyPoint(event.pt)
    if #stroke < 3 then
        return
    end
    local layer = PV.BeginDrawing(context)
    if layer == nil then
        return
    end
    local mesh = layer:Mesh()
    local frame = PV.LayerFrame(context, layer)
    mesh:SelectNone()
    mesh:AddLonePoint(PV.PointIn(context, stroke[1], layer), frame)
    for i = 2, #stroke do
        mesh:AppendPoint(PV.PointIn(context, stroke[i], layer), frame)
    end
    local curve = mesh:CountCurves() - 1
    mesh:SimplifyCurve(curve, kSimplifyAngle)
    context:CreateShape(false)
    PV.KeyPoints(context, layer)
    context:UpdateUI()
end

function QK_Freehand:DrawMe(context, view)
    local stroke = self.stroke
    if stroke == nil or #stroke < 2 then
        return
    end
    local g = view:Graphics()
    PV.FeedbackColor(view)
    for i = 2, #stroke do
        PV.DrawPixelLine(g, stroke[i - 1], stroke[i])
    end
end
