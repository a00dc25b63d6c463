-- Draws a stroke along the mouse. The stroke becomes a curve with an outline shape in the selected vector layer, or
-- in a new vector layer of the panel when another kind of layer is selected.
ScriptName = "QK_Freehand"
QK_Freehand = {}

--- Points nearer than this to the last one, in view pixels, are skipped.
local kSpacing = 6
--- Smooth points where the stroke turns by less than this, in radians, are taken out afterwards.
local kSimplifyAngle = 0.15

PV.Describe(QK_Freehand, "Freehand", "Drag to draw a line")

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
    local stroke = PV.Take(self, "stroke")
    if stroke == nil then
        return
    end
    stroke[#stroke + 1] = PV.CopyPoint(event.pt)
    if #stroke < 3 then
        return
    end
    PV.DrawShape(context, false, function(layer, mesh, frame)
        PV.AddCurve(context, layer, mesh, frame, stroke, false)
        mesh:SimplifyCurve(mesh:CountCurves() - 1, kSimplifyAngle)
    end)
end

function QK_Freehand:DrawMe(context, view)
    local stroke = self.stroke
    if stroke == nil or #stroke < 2 then
        return
    end
    PV.FeedbackColor(view)
    PV.DrawPixelPolyline(view:Graphics(), stroke, true)
end
