-- Adds points and pulls curves out of them. Each click adds a point joined to the last one; a click on the first
-- point of the curve closes it, and Fill Closed Curve in the options turns a closed curve into a shape in the
-- colours of the options; every curve has a line in the line colour and width of the options. A press on the end
-- of another curve continues that curve, and Return starts a new one.
-- The new point follows the mouse until the release; dropping it on another point joins the two.
ScriptName = "QK_AddPoint"
QK_AddPoint = {}

--- How near a point a press or a drop must be, in view pixels.
local kReach = 6
--- Steps along a segment when its curve is drawn.
local kSegmentSteps = 12
local kNewCurveOption = PV.FIRST_OWN_OPTION
local kFillOption = PV.FIRST_OWN_OPTION + 1

PV.Describe(QK_AddPoint, "Add Point",
    "Click to add a point joined to the last, drag to pull a curve; click the first point to close the curve, then "
        .. "Fill Closed Curve. Return or New Curve starts another curve")

PV.TemplateOptions(QK_AddPoint, function(tool, row)
    row:AddChild(QK.GUI.Button(VEXO.Localize("/Tools/Options/NewCurve=New Curve"), kNewCurveOption))
    row:AddChild(QK.GUI.Button(VEXO.Localize("/Tools/Options/FillCurve=Fill Closed Curve"), kFillOption))
end)

--- The point of the mesh within reach of the pixel, leaving out `except`; -1 when none is.
local function PointNear(context, layer, mesh, pt, except)
    local matrix = PV.LayerMatrix(context, layer)
    local best, bestDistance = -1, kReach + 1
    for id = 0, mesh:CountPoints() - 1 do
        if id ~= except then
            local seen = PV.Screen(context.view, matrix, mesh:Point(id).fPos)
            local distance = math.max(math.abs(seen.x - pt.x), math.abs(seen.y - pt.y))
            if distance < bestDistance then
                best, bestDistance = id, distance
            end
        end
    end
    return best
end

--- The point that the next click joins to: the last one added, while it is still the open end of its curve.
local function LastEnd(tool, layer, mesh)
    local last = tool.last
    if last == nil or layer:UUID() ~= last.uuid or last.id >= mesh:CountPoints() then
        return -1
    end
    local point = mesh:Point(last.id)
    return point:IsEndpoint() and last.id or -1
end

--- Adds a point at the pixel `pt` to the mesh of the drawing layer, joined to the last point added or to the open
--- end of a curve under the press `pick` (by default `pt`), else to a new curve from the pixel `start`, and lets it
--- follow the mouse.
function QK_AddPoint:BeginPoint(context, pt, start, pick)
    local layer, mesh, frame = PV.BeginDrawing(context, start)
    if layer == nil then
        return
    end
    local from = LastEnd(self, layer, mesh)
    if from < 0 then
        local picked = PointNear(context, layer, mesh, pick or pt, -1)
        from = picked >= 0 and mesh:Point(picked):IsEndpoint() and picked or -1
    end
    local where = PV.PointIn(context, pt, layer)
    if from >= 0 then
        mesh:AddPoint(where, from, frame)
    else
        mesh:AddLonePoint(PV.PointIn(context, start, layer), frame)
        mesh:AppendPoint(where, frame)
    end
    -- Only the new point follows the mouse.
    mesh:SelectNone()
    local added = mesh:CountPoints() - 1
    mesh:Point(added).fSelected = true
    mesh:PrepMovePoints()
    self.uuid = layer:UUID()
    self.added = added
    self.joinedTo = from >= 0 and from or added - 1
    self.start = where
end

--- Whether a press joins something: the last point, the open end of a curve under it, or a point clicked before.
function QK_AddPoint:Joins(context, pt)
    if self.pending ~= nil then
        return true
    end
    local layer = context:LayerAsVector(context.layer)
    if layer == nil or PV.IsPanelShape(layer) then
        return false
    end
    local mesh = layer:Mesh()
    local picked = PointNear(context, layer, mesh, pt, -1)
    return LastEnd(self, layer, mesh) >= 0 or (picked >= 0 and mesh:Point(picked):IsEndpoint())
end

--- When the press lies on what a new point would grow from (where the curve starts, its last point, or the open end
--- of a curve), that point as {uuid, id}, or true for the start of a curve that has no point yet; else nil.
function QK_AddPoint:GrowsFrom(context, pt)
    if self.pending ~= nil then
        return PV.IsNear(self.pending, pt, kReach) or nil
    end
    local layer = context:LayerAsVector(context.layer)
    local mesh = layer:Mesh()
    local id = LastEnd(self, layer, mesh)
    if id >= 0 then
        local seen = PV.Screen(context.view, PV.LayerMatrix(context, layer), mesh:Point(id).fPos)
        return PV.IsNear(seen, pt, kReach) and {uuid = layer:UUID(), id = id} or nil
    end
    return {uuid = layer:UUID(), id = PointNear(context, layer, mesh, pt, -1)}
end

function QK_AddPoint:OnMouseDown(context, event)
    self.uuid = nil
    self.press = nil
    self.held = nil
    if self:Joins(context, event.pt) then
        -- On the point that it would grow from, the new point waits for the mouse to leave it, so that a click or a
        -- double click there puts no second point on top of the first.
        local from = self:GrowsFrom(context, event.pt)
        if from ~= nil then
            self.held = {pt = PV.CopyPoint(event.pt), from = from}
        else
            self:BeginPoint(context, event.pt, PV.Take(self, "pending") or event.pt)
        end
    else
        -- A curve starts here: a drag pulls it out at once, a click waits for the next point.
        self.press = PV.CopyPoint(event.pt)
    end
    context.view:DrawMe()
end

function QK_AddPoint:OnMouseMoved(context, event)
    local press = self.press
    if press ~= nil and not PV.IsNear(press, event.pt, kReach) then
        self.press = nil
        self:BeginPoint(context, event.pt, press)
    end
    local held = self.held
    if held ~= nil and not PV.IsNear(held.pt, event.pt, kReach) then
        self.held = nil
        self:BeginPoint(context, event.pt, PV.Take(self, "pending") or held.pt, held.pt)
    end
    local layer = PV.LayerByUUID(context, self.uuid)
    if layer == nil then
        return
    end
    local mesh = context:LayerAsVector(layer):Mesh()
    mesh:TranslatePoints(PV.PointIn(context, event.pt, layer) - self.start)
    context.view:DrawMe()
end

--- The curve with a segment from point `a` to point `b`, and its ID, or nil. A point where curves meet is on each of
--- them, so the segment tells which curve a new point went into.
local function CurveBetween(mesh, a, b)
    for c = 0, mesh:CountCurves() - 1 do
        local curve = mesh:Curve(c)
        for segment = 0, curve:CountSegments() - 1 do
            local from = mesh:PointID(curve:Point(segment))
            local to = mesh:PointID(curve:Point((segment + 1) % curve:CountPoints()))
            if (from == a and to == b) or (from == b and to == a) then
                return curve, c
            end
        end
    end
    return nil, -1
end

--- Whether each edge of the shape lies on the curve.
local function OnlyAlong(shape, curveID)
    for e = 0, shape:CountEdges() - 1 do
        local edgeCurve = shape:GetEdge(e, 0, 0)
        if edgeCurve ~= curveID then
            return false
        end
    end
    return shape:CountEdges() > 0
end

--- Gives the curve a line in the colours and width of the options, as Freehand's strokes have: the lines that it had
--- while it was shorter give way to one along the whole curve, closed or not. The point `id` stays the one selected.
local function OutlineCurve(context, layer, mesh, curve, curveID, id)
    if curve == nil then
        return
    end
    for s = mesh:CountShapes() - 1, 0, -1 do
        local shape = mesh:Shape(s)
        if not shape.fHasFill and OnlyAlong(shape, curveID) then
            mesh:DeleteShape(s)
        end
    end
    mesh:SelectNone()
    curve:SelectCurvePoints()
    context.layer = layer
    context:CreateShape(false)
    mesh:SelectNone()
    mesh:Point(id).fSelected = true
end

function QK_AddPoint:OnMouseUp(context, event)
    local press = PV.Take(self, "press")
    if press ~= nil then
        self.pending = press
        context.view:DrawMe()
        return
    end
    local held = PV.Take(self, "held")
    if held ~= nil then
        -- A click on the end of a curve makes it the one that the next click goes on from.
        if type(held.from) == "table" then
            self.last = held.from
        end
        context.view:DrawMe()
        return
    end
    local layer = context:LayerAsVector(PV.LayerByUUID(context, PV.Take(self, "uuid")))
    if layer == nil then
        return
    end
    local mesh = layer:Mesh()
    local frame = PV.LayerFrame(context, layer)
    mesh:TranslatePoints(PV.PointIn(context, event.pt, layer) - self.start)
    local added = self.added
    local target = PointNear(context, layer, mesh, event.pt, added)
    self.last = {uuid = layer:UUID(), id = added}
    if target >= 0 and not mesh:ArePointsAdjacent(target, added) then
        mesh:WeldPoints(added, target, frame)
        mesh:SelectNone()
        if target >= mesh:CountPoints() then
            target = target - 1
        end
        mesh:Point(target).fSelected = true
        self.last = {uuid = layer:UUID(), id = target}
    end
    -- The new segment runs from the point it was joined to; dropped on another curve, that curve keeps its own line.
    local curve, curveID = CurveBetween(mesh, self.joinedTo, self.last.id)
    if self.last.id == target and curve ~= nil and curve.fClosed then
        self.closed = {uuid = layer:UUID(), id = target, from = self.joinedTo}
    end
    OutlineCurve(context, layer, mesh, curve, curveID, self.last.id)
    PV.EndDrawing(context, layer, true)
end

--- The Delete key deletes the point added last, which stays selected, with its segments; the next click starts a
--- new curve.
function QK_AddPoint:DeleteSelection(context)
    local deleted = PV.DeleteSelected(context, "Points")
    if deleted then
        self.last = nil
        self.closed = nil
        self.pending = nil
    end
    return deleted
end

function QK_AddPoint:OnKeyDown(context, event)
    if event.keyCode == QK.GUI.KEY_RETURN then
        self.last = nil
        self.pending = nil
        context.view:DrawMe()
    end
end

--- Makes a filled shape of the closed curve that was made last, or of the selected layer's closed curve with a
--- selected point, as one undo step.
function QK_AddPoint:FillClosedCurve(context)
    local closed = self.closed
    local layer = context:LayerAsVector(closed and PV.LayerByUUID(context, closed.uuid) or context.layer)
    if layer == nil or not PV.CanEdit(context, layer) then
        return
    end
    local mesh = layer:Mesh()
    local curve = nil
    if closed ~= nil then
        curve = CurveBetween(mesh, closed.from, closed.id)
    end
    if curve == nil or not curve.fClosed then
        return
    end
    PV.RecordEdit(context, layer)
    mesh:SelectNone()
    curve:SelectCurvePoints()
    context:SetSelLayer(layer, false, true)
    context.layer = layer
    -- The fill goes behind the curve's line.
    context:CreateShape(true, true)
    self.closed = nil
    self.last = nil
    context:UpdateUI()
end

function QK_AddPoint:OnOption(context, code)
    if code == kNewCurveOption then
        self.last = nil
        self.pending = nil
    elseif code == kFillOption then
        self:FillClosedCurve(context)
    end
end

--- Every point of the layer and the curves through them, with the end that the next click joins to marked.
function QK_AddPoint:DrawMe(context, view)
    local first = self.pending or self.press
    if first ~= nil then
        PV.DrawMarker(view, first, 4, true)
    end
    local layer = context:LayerAsVector(context.layer)
    if layer == nil or PV.IsPanelShape(layer) then
        return
    end
    local mesh = layer:Mesh()
    local matrix = PV.LayerMatrix(context, layer)
    local g = view:Graphics()
    g:SetColor(VEXO.VexoGlobals.ElemCol)
    for c = 0, mesh:CountCurves() - 1 do
        local curve = mesh:Curve(c)
        for segment = 0, curve:CountSegments() - 1 do
            local previous = PV.Screen(view, matrix, curve:PointOnSegment(segment, 0, true))
            for step = 1, kSegmentSteps do
                local next = PV.Screen(view, matrix, curve:PointOnSegment(segment, step / kSegmentSteps, true))
                PV.DrawPixelLine(g, previous, next)
                previous = next
            end
        end
    end
    local last = LastEnd(self, layer, mesh)
    for id = 0, mesh:CountPoints() - 1 do
        local point = mesh:Point(id)
        PV.DrawMarker(view, PV.Screen(view, matrix, point.fPos), id == last and 4 or 2, point.fSelected or id == last)
    end
end
