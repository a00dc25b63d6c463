-- Drags out a filled shape: a rectangle, an ellipse with Alt (or the Oval option), a square or a circle with Shift.
-- The shape goes into the selected vector layer, or into a new vector layer of the panel when another kind of layer
-- is selected, and takes the fill, line and width of the options.
ScriptName = "QK_CreateShape"
QK_CreateShape = {}

PV.Describe(QK_CreateShape, "Create Shape",
    "Drag to draw a filled rectangle; Alt or the Oval option draws an ellipse, Shift keeps the sides equal")

--- The curvature that makes four smooth points on a circle a circle, as the SVG reader draws one. A handle is the
--- curvature times its segment's chord, so on an ellipse it is scaled by the axis that the handle runs along.
local kCircleCurvature = 0.391379
local kOvalOption = PV.FIRST_OWN_OPTION

PV.TemplateOptions(QK_CreateShape, function(tool, row)
    PV.AddSwitchOption(tool, row, "/Tools/Options/Oval=Oval", kOvalOption, "oval")
end)

--- The box of the drag in view pixels, squared with Shift.
local function Box(from, event)
    local to = PV.CopyPoint(event.pt)
    if event.shiftKey then
        local side = math.max(math.abs(to.x - from.x), math.abs(to.y - from.y))
        to:Set(from.x + (to.x >= from.x and side or -side), from.y + (to.y >= from.y and side or -side))
    end
    return to
end

--- The outline of the box as four pixel points; an oval passes through the middles of the sides.
local function Outline(from, to, oval)
    local points = {}
    local cx, cy = (from.x + to.x) / 2, (from.y + to.y) / 2
    local corners = oval and {{cx, from.y}, {to.x, cy}, {cx, to.y}, {from.x, cy}}
        or {{from.x, from.y}, {to.x, from.y}, {to.x, to.y}, {from.x, to.y}}
    for _, c in ipairs(corners) do
        local p = PV.New(QK.Point)
        p:Set(math.floor(c[1] + 0.5), math.floor(c[2] + 0.5))
        points[#points + 1] = p
    end
    return points
end

local function Length(x, y)
    return math.sqrt(x * x + y * y)
end

--- The curvature of the oval's point at `corner` (0 top, 1 right, 2 bottom, 3 left): that of a circle, scaled by
--- the half axis that the point's handles run along over the chord to its neighbours' circle equivalent. The axes
--- are measured in the layer, where they need not lie along x and y: under a turned panel or camera the box that
--- was dragged across the view lies turned.
local function OvalCurvature(mesh, first, corner)
    local function At(i) return mesh:Point(first + i).fPos end
    local top, right, bottom, left = At(0), At(1), At(2), At(3)
    local chord = Length(right.x - top.x, right.y - top.y)
    if chord <= 0 then
        return kCircleCurvature
    end
    local across = (corner % 2 == 0) and Length(right.x - left.x, right.y - left.y) / 2
        or Length(top.x - bottom.x, top.y - bottom.y) / 2
    return kCircleCurvature * math.sqrt(2) * across / chord
end

function QK_CreateShape:OnMouseDown(context, event)
    self.from = PV.CopyPoint(event.pt)
    self.to = self.from
end

function QK_CreateShape:OnMouseMoved(context, event)
    if self.from ~= nil then
        self.to = Box(self.from, event)
        context.view:DrawMe()
    end
end

function QK_CreateShape:OnMouseUp(context, event)
    local from = PV.Take(self, "from")
    if from == nil then
        return
    end
    local to = Box(from, event)
    if math.abs(to.x - from.x) < 3 or math.abs(to.y - from.y) < 3 then
        return
    end
    local oval = PV.WithAlt(self, event, "oval")
    PV.DrawShape(context, from, true, function(layer, mesh, frame)
        local first = PV.AddCurve(context, layer, mesh, frame, Outline(from, to, oval), true)
        for i = first, first + 3 do
            mesh:Point(i):SetCurvature(oval and OvalCurvature(mesh, first, i - first) or VEXO.PEAKED, frame)
            mesh:Point(i).fSelected = true
        end
    end)
end

function QK_CreateShape:DrawMe(context, view)
    if self.from == nil then
        return
    end
    PV.FeedbackColor(view)
    PV.DrawPixelPolyline(view:Graphics(), Outline(self.from, self.to, false))
    if self.oval then
        PV.DrawPixelPolyline(view:Graphics(), Outline(self.from, self.to, true))
    end
end
