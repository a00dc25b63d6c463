-- Draws a stroke along the mouse. The stroke becomes a curve with an outline shape in the selected vector layer, or
-- in a new vector layer of the panel when another kind of layer is selected. The whole stroke is kept, from the
-- press to the release: it loses only the samples that lie within kTolerance of the curve through the others.
ScriptName = "QK_Freehand"
QK_Freehand = {}

--- Samples nearer than this to the last one, in view pixels, are skipped while drawing.
local kSpacing = 3
--- How far the drawn curve may stray from the mouse's path, in view pixels.
local kTolerance = 1.5
--- Where the path turns by more than this, in radians, the point is a corner.
local kCornerAngle = 1.0

PV.Describe(QK_Freehand, "Freehand", "Drag to draw a line in the line colour and width of the options")
PV.TemplateOptions(QK_Freehand)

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

local function DistanceToChord(p, a, b)
    local dx, dy = b.x - a.x, b.y - a.y
    local length = math.sqrt(dx * dx + dy * dy)
    if length < 1e-6 then
        return math.sqrt((p.x - a.x) ^ 2 + (p.y - a.y) ^ 2)
    end
    return math.abs((p.x - a.x) * dy - (p.y - a.y) * dx) / length
end

--- The indices of the samples that a polyline within kTolerance of all of them needs, first and last included.
local function KeptSamples(stroke)
    local keep = {[1] = true, [#stroke] = true}
    local pending = {{1, #stroke}}
    while #pending > 0 do
        local from, to = table.unpack(table.remove(pending))
        local farthest, at = 0, nil
        for i = from + 1, to - 1 do
            local d = DistanceToChord(stroke[i], stroke[from], stroke[to])
            if d > farthest then
                farthest, at = d, i
            end
        end
        if at ~= nil and farthest > kTolerance then
            keep[at] = true
            pending[#pending + 1] = {from, at}
            pending[#pending + 1] = {at, to}
        end
    end
    local kept = {}
    for i = 1, #stroke do
        if keep[i] then
            kept[#kept + 1] = i
        end
    end
    return kept
end

local function TurnAngle(a, b, c)
    local ux, uy = b.x - a.x, b.y - a.y
    local vx, vy = c.x - b.x, c.y - b.y
    return math.abs(math.atan2(ux * vy - uy * vx, ux * vx + uy * vy))
end

--- How far, in view pixels, the segment's curve strays from the samples it stands for.
local function SegmentStray(context, layer, curve, segment, samples)
    local matrix = PV.LayerMatrix(context, layer)
    local farthest = 0
    for _, sample in ipairs(samples) do
        local nearest = curve:ClosestPointOnSegment(segment, PV.PointIn(context, sample, layer), true)
        local seen = PV.Screen(context.view, matrix, nearest)
        farthest = math.max(farthest, math.sqrt((seen.x - sample.x) ^ 2 + (seen.y - sample.y) ^ 2))
    end
    return farthest
end

--- Adds the curve through the kept samples: smooth where the path bends gently, a corner where it turns sharply,
--- and straight wherever a smooth segment would stray from the path by more than kTolerance.
local function AddStroke(context, layer, mesh, frame, stroke)
    local kept = KeptSamples(stroke)
    local pixels = {}
    for i, index in ipairs(kept) do
        pixels[i] = stroke[index]
    end
    local first = PV.AddCurve(context, layer, mesh, frame, pixels, false)
    for i = 2, #pixels - 1 do
        if TurnAngle(pixels[i - 1], pixels[i], pixels[i + 1]) > kCornerAngle then
            mesh:Point(first + i - 1):SetCurvature(VEXO.PEAKED, frame)
        end
    end
    local curve = mesh:Curve(mesh:CountCurves() - 1)
    -- The outline goes along every segment of the stroke.
    curve:SelectCurvePoints()
    for segment = 0, #kept - 2 do
        local samples = {}
        for i = kept[segment + 1] + 1, kept[segment + 2] - 1 do
            samples[#samples + 1] = stroke[i]
        end
        if SegmentStray(context, layer, curve, segment, samples) > kTolerance then
            mesh:Point(first + segment):SetCurvature(VEXO.PEAKED, frame)
            mesh:Point(first + segment + 1):SetCurvature(VEXO.PEAKED, frame)
        end
    end
end

--- Makes the art of a stroke; a press without a move draws nothing.
local function Finish(context, stroke)
    if #stroke < 2 then
        return
    end
    PV.DrawShape(context, stroke[1], false, function(layer, mesh, frame)
        AddStroke(context, layer, mesh, frame, stroke)
    end)
end

function QK_Freehand:OnMouseUp(context, event)
    local stroke = PV.Take(self, "stroke")
    if stroke == nil then
        return
    end
    local last = stroke[#stroke]
    if last.x ~= event.pt.x or last.y ~= event.pt.y then
        stroke[#stroke + 1] = PV.CopyPoint(event.pt)
    end
    Finish(context, stroke)
end

--- Another tool picked in the middle of a drag keeps the stroke as far as it was drawn.
function QK_Freehand:ChangeTool(context)
    local stroke = PV.Take(self, "stroke")
    if stroke ~= nil then
        Finish(context, stroke)
    end
end

function QK_Freehand:DrawMe(context, view)
    local stroke = self.stroke
    if stroke == nil or #stroke < 2 then
        return
    end
    PV.FeedbackColor(view)
    PV.DrawPixelPolyline(view:Graphics(), stroke, true)
end
