-- Adds points and pulls curves out of them. A press on the end of a curve continues it, a press elsewhere starts a
-- curve; the new point follows the mouse, and dropping it on another point joins the two.
ScriptName = "QK_AddPoint"
QK_AddPoint = {}

--- How near a point a press or a drop must be, in view pixels.
local kReach = 6

PV.Describe(QK_AddPoint, "Add Point",
    "Click to add a point, drag to pull a curve out of it; drop on a point to join them")

function QK_AddPoint:OnMouseDown(context, event)
    self.uuid = nil
    local layer, mesh, frame = PV.BeginDrawing(context)
    if layer == nil then
        return
    end
    local from = context.view:PickPoint(event.pt, kReach)
    local where = PV.PointIn(context, event.pt, layer)
    mesh:AddPoint(where, from, frame)
    -- Only the new point follows the mouse.
    mesh:SelectNone()
    local added = mesh:CountPoints() - 1
    mesh:Point(added).fSelected = true
    mesh:PrepMovePoints()
    self.uuid = layer:UUID()
    self.added = added
    self.start = where
end

function QK_AddPoint:OnMouseMoved(context, event)
    local layer = PV.LayerByUUID(context, self.uuid)
    if layer == nil then
        return
    end
    local mesh = context:LayerAsVector(layer):Mesh()
    mesh:TranslatePoints(PV.PointIn(context, event.pt, layer) - self.start)
    context.view:DrawMe()
end

function QK_AddPoint:OnMouseUp(context, event)
    local layer = PV.LayerByUUID(context, self.uuid)
    self.uuid = nil
    if layer == nil then
        return
    end
    local mesh = context:LayerAsVector(layer):Mesh()
    local frame = PV.LayerFrame(context, layer)
    mesh:TranslatePoints(PV.PointIn(context, event.pt, layer) - self.start)
    local target = context.view:PickPoint(event.pt, kReach)
    if target >= 0 and target ~= self.added and not mesh:ArePointsAdjacent(target, self.added) then
        mesh:WeldPoints(self.added, target, frame)
        mesh:SelectNone()
        if target < mesh:CountPoints() then
            mesh:Point(target).fSelected = true
        end
    end
    PV.EndDrawing(context, layer)
end
