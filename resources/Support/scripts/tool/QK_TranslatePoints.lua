-- Selects points of a vector layer and drags them; Shift adds to the selection. With a panel selected, it moves the
-- corners of the panel's outline, which then snap to the grid when the grid is on.
ScriptName = "QK_TranslatePoints"
QK_TranslatePoints = {}

--- How near a point a press must be, in view pixels.
local kReach = 6

PV.Describe(QK_TranslatePoints, "Translate Points",
    "Drag points to move them; Shift-click adds to the selection. On a panel it reshapes the outline")

--- The vector layer whose points are moved, and the panel when it is a panel's outline.
local function Target(context)
    local layer = context.layer
    if layer == nil then
        return nil, nil
    end
    if VEXO.PlixUtils:IsPanel(layer) then
        return context:LayerAsVector(VEXO.PlixUtils:PanelMaskLayer(layer)), layer
    end
    if PV.IsPanelShape(layer) then
        return context:LayerAsVector(layer), layer:Parent()
    end
    return context:LayerAsVector(layer), nil
end

--- The point of the mesh under the pixel, or -1.
local function PointAt(context, layer, pt)
    local mesh = layer:Mesh()
    local nearest = mesh:ClosestPoint(PV.PointIn(context, pt, layer))
    if nearest < 0 then
        return -1
    end
    local seen = PV.Screen(context.view, PV.LayerMatrix(context, layer), mesh:Point(nearest).fPos)
    return PV.IsNear(seen, pt, kReach) and nearest or -1
end

function QK_TranslatePoints:OnMouseDown(context, event)
    self.uuid = nil
    local layer, panel = Target(context)
    if layer == nil or not PV.CanEdit(context, layer) then
        return
    end
    local mesh = layer:Mesh()
    local hit = PointAt(context, layer, event.pt)
    if hit < 0 then
        -- A click beside the points only changes the selection, which is no undo step.
        if not event.shiftKey then
            mesh:SelectNone()
        end
        return
    end
    local point = mesh:Point(hit)
    self.alone = nil
    if event.shiftKey then
        point.fSelected = not point.fSelected
    elseif not point.fSelected or panel ~= nil then
        -- A panel's corners all start selected, and a corner is what the user means to drag.
        mesh:SelectNone()
        point.fSelected = true
    else
        -- A drag from a selected point moves all that are selected; a click picks the point alone, as a click on
        -- any other point does. Drawing leaves a new shape's points selected, and Delete would take them all.
        self.alone = hit
    end
    mesh:PrepMovePoints()
    self.uuid = layer:UUID()
    self.panel = panel and panel:UUID() or nil
    self.start = PV.PointIn(context, event.pt, layer)
    self.press = PV.CopyPoint(event.pt)
    self.moved = false
end

--- Moves the selected points with the mouse. The drag's one undo step is recorded when the mouse first leaves the
--- pixel of the press, so that a click, which only selects, changes nothing in the story.
local function Follow(tool, context, layer, pt)
    if not tool.moved and (pt.x ~= tool.press.x or pt.y ~= tool.press.y) then
        PV.RecordEdit(context, layer)
        tool.moved = true
    end
    if tool.moved then
        layer:Mesh():TranslatePoints(PV.PointIn(context, pt, layer) - tool.start)
    end
end

function QK_TranslatePoints:OnMouseMoved(context, event)
    local layer = context:LayerAsVector(PV.LayerByUUID(context, self.uuid))
    if layer == nil then
        return
    end
    Follow(self, context, layer, event.pt)
    context.view:DrawMe()
end

function QK_TranslatePoints:OnMouseUp(context, event)
    local layer = context:LayerAsVector(PV.LayerByUUID(context, self.uuid))
    self.uuid = nil
    if layer == nil then
        return
    end
    Follow(self, context, layer, event.pt)
    if not self.moved then
        if self.alone ~= nil and self.alone < layer:Mesh():CountPoints() then
            layer:Mesh():SelectNone()
            layer:Mesh():Point(self.alone).fSelected = true
            context.view:DrawMe()
        end
        context:UpdateUI()
        return
    end
    local mesh = layer:Mesh()
    local panel = PV.LayerByUUID(context, self.panel)
    if panel ~= nil then
        VEXO.PlixUtils:SnapPanelToGrid(panel, true, true, mesh:SelectedCenter())
    end
    PV.EndDrawing(context, layer)
end

--- The Delete key deletes the selected points of a drawing, with the segments through them.
function QK_TranslatePoints:DeleteSelection(context)
    return PV.DeleteSelected(context, "Points")
end

function QK_TranslatePoints:DrawMe(context, view)
    local layer = Target(context)
    if layer == nil then
        return
    end
    -- The points of a panel's outline are not drawn by the layer itself.
    PV.DrawPoints(context, view, layer)
end
