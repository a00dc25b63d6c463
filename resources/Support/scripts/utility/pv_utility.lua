-- Shared code for the tools and menu commands. Utility scripts run before all other scripts, and what they define
-- stays for them. Each function takes the script interface that the callback received as `context`.

PV = PV or {}

--- Whether the layer may be changed. When it may not, the user is told why.
function PV.CanEdit(context, layer)
    return layer ~= nil and not context:CheckIfLocked(layer, true)
end

--- Records one undo step for the layer and marks the document changed; false when the layer may not be changed.
--- Call it once when a drag begins, so that one drag is one step.
function PV.BeginEdit(context, layer)
    if context.document == nil or not PV.CanEdit(context, layer) then
        return false
    end
    PV.RecordEdit(context, layer)
    return true
end

--- Records the undo step and marks the document changed, for a tool that has checked the lock with PV.CanEdit and
--- waited to see that something will change.
function PV.RecordEdit(context, layer)
    context.document:PrepUndo(layer)
    context.document:SetDirty()
end

--- A new value of a class of QK, such as QK.Vector2, which Lua collects. What new_local makes is the script's own
--- until it says otherwise, and would stay in memory for good.
function PV.New(class)
    local value = class:new_local()
    tolua.takeownership(value)
    return value
end

--- What a drag kept in the tool's field, which is cleared: a release ends the drag whatever it then does.
function PV.Take(tool, field)
    local value = tool[field]
    tool[field] = nil
    return value
end

--- New vectors, which Lua collects.
function PV.Vec2(x, y)
    local v = PV.New(QK.Vector2)
    v:Set(x, y)
    return v
end

function PV.Vec3(x, y, z)
    local v = PV.New(QK.Vector3)
    v:Set(x, y, z)
    return v
end

--- A copy of a vector, such as an event's `vec`, which the next event overwrites.
function PV.Copy(vector)
    return vector * 1
end

--- A copy of a view pixel, such as an event's `pt`.
function PV.CopyPoint(pt)
    local copy = PV.New(QK.Point)
    copy:Set(pt.x, pt.y)
    return copy
end

--- Keys the selected points of a vector layer (nil: the current one) at the current frame, and tells the timeline.
function PV.KeyPoints(context, layer)
    context:AddPointKeyframe(context.frame, layer)
    context:UpdateSelectedChannels()
end

--- The matrix that takes the layer's own coordinates to the world at the current frame, camera included; the
--- identity for nil.
function PV.LayerMatrix(context, layer)
    local matrix = PV.New(QK.Matrix)
    matrix:Identity()
    if layer ~= nil then
        layer:GetFullTransform(context.frame, matrix, context.document)
    end
    return matrix
end

--- The matrix of the layer's parent, where its translation, scale and rotation apply.
function PV.ParentMatrix(context, layer)
    local matrix = PV.New(QK.Matrix)
    matrix:Identity()
    layer:GetParentTransform(context.frame, matrix, context.document)
    return matrix
end

--- Where a view pixel lies in the layer's own coordinates (nil: the world, as the user sees it).
function PV.PointIn(context, pt, layer)
    return context.view:Point2Vec(pt, PV.LayerMatrix(context, layer))
end

--- The frame of the layer that the current frame of the document shows.
function PV.LayerFrame(context, layer)
    return layer:DocToLayerFrame(context.frame)
end

--- The page that a tool works on: the page of the selected layer, else the current one.
function PV.Page(context)
    local page = VEXO.PlixUtils:ParentPage(context.layer)
    return page or VEXO.PlixUtils:CurrentPage(context.document)
end

--- Records one undo step for the camera, which no lock guards.
function PV.BeginCameraEdit(context)
    if context.document == nil then
        return false
    end
    context.document:PrepUndo(PV.Page(context))
    context.document:SetDirty()
    return true
end

--- The layer again after the callback that found it, by the UUID that was kept; nil when it is gone.
function PV.LayerByUUID(context, uuid)
    if uuid == nil or context.document == nil then
        return nil
    end
    for i = 0, context.document:CountLayers() - 1 do
        local found = PV.FindInTree(context.document:Layer(i), uuid)
        if found ~= nil then
            return found
        end
    end
    return nil
end

function PV.FindInTree(layer, uuid)
    if layer:UUID() == uuid then
        return layer
    end
    if layer:IsGroupType() then
        local group = tolua.cast(layer, "GroupLayer")
        for i = 0, group:CountLayers() - 1 do
            local found = PV.FindInTree(group:Layer(i), uuid)
            if found ~= nil then
                return found
            end
        end
    end
    return nil
end

--- Whether the layer is the shape layer that outlines and masks its panel.
function PV.IsPanelShape(layer)
    local parent = layer ~= nil and layer:Parent() or nil
    if parent == nil or not VEXO.PlixUtils:IsPanel(parent) then
        return false
    end
    local shape = VEXO.PlixUtils:PanelMaskLayer(parent)
    return shape ~= nil and shape:UUID() == layer:UUID()
end

--- The vector layer that a drawing tool draws on, and whether it was made just now. A selected vector layer serves,
--- unless it is a panel's outline; otherwise a new layer goes into the panel of the selection (or the current
--- panel), in front of its art. Making the layer records the one undo step of the drag.
function PV.DrawingLayer(context)
    local selected = context.layer
    if selected ~= nil and not PV.IsPanelShape(selected) then
        local vector = context:LayerAsVector(selected)
        if vector ~= nil then
            return vector, false
        end
    end
    local panel = VEXO.PlixUtils:ParentPanel(selected) or VEXO.PlixUtils:CurrentPanel(context.document)
    if panel == nil or not PV.CanEdit(context, panel) then
        return nil, false
    end
    -- A new layer goes above the selected one, so above the panel's topmost layer it is drawn over all its art.
    local group = context:LayerAsGroup(panel)
    context:SetSelLayer(group:Layer(group:CountLayers() - 1), false, true)
    local layer = context:LayerAsVector(context:CreateNewLayer(VEXO.LT_VECTOR))
    if layer ~= nil then
        context.document:SetDirty()
    end
    return layer, true
end

--- The drawing layer of PV.DrawingLayer with the drag's undo step recorded, its mesh with nothing selected, and its
--- frame; nil when nothing may be drawn.
function PV.BeginDrawing(context)
    local layer, made = PV.DrawingLayer(context)
    if layer == nil or (not made and not PV.BeginEdit(context, layer)) then
        return nil
    end
    local mesh = layer:Mesh()
    mesh:SelectNone()
    return layer, mesh, PV.LayerFrame(context, layer)
end

--- Adds a curve through view pixels to the layer's mesh, closed when `closed` is set; returns its first point.
function PV.AddCurve(context, layer, mesh, frame, pixels, closed)
    local first = mesh:CountPoints()
    mesh:AddLonePoint(PV.PointIn(context, pixels[1], layer), frame)
    for i = 2, #pixels do
        mesh:AppendPoint(PV.PointIn(context, pixels[i], layer), frame)
    end
    if closed then
        mesh:AppendPoint(PV.PointIn(context, pixels[1], layer), frame)
        mesh:WeldPoints(first + #pixels, first, frame)
    end
    return first
end

--- Keys what a drawing tool made and tells the panels.
function PV.EndDrawing(context, layer)
    PV.KeyPoints(context, layer)
    context:UpdateUI()
end

--- Draws one new shape, filled or outlined, in one undo step: `build(layer, mesh, frame)` adds its curves and leaves
--- their points selected. Nothing happens when nothing may be drawn.
function PV.DrawShape(context, filled, build)
    local layer, mesh, frame = PV.BeginDrawing(context)
    if layer == nil then
        return
    end
    build(layer, mesh, frame)
    context:CreateShape(filled)
    PV.EndDrawing(context, layer)
end

--- Gives a tool its name, its label and the description that the status bar shows.
function PV.Describe(tool, label, description)
    function tool:Name() return label end
    function tool:UILabel() return label end
    function tool:Description() return description end
end

--- Draws lines through points given in the coordinates of `matrix` (nil: the world), closing the outline unless
--- `open` is set. For DrawMe.
function PV.DrawPolyline(view, matrix, points, open)
    local g = view:Graphics()
    g:Push()
    if matrix ~= nil then
        g:ApplyMatrix(matrix)
    end
    local count = #points
    local last = open and count - 1 or count
    for i = 1, last do
        local a = points[i]
        local b = points[i % count + 1]
        g:DrawLine(a.x, a.y, b.x, b.y)
    end
    g:Pop()
end

--- The four corners of the box between two points, for PV.DrawPolyline.
function PV.BoxCorners(a, b)
    return {PV.Vec2(a.x, a.y), PV.Vec2(b.x, a.y), PV.Vec2(b.x, b.y), PV.Vec2(a.x, b.y)}
end

--- The selection colour of the edit view, for a tool's feedback.
function PV.FeedbackColor(view)
    view:Graphics():SetColor(VEXO.VexoGlobals.SelCol)
end

--- The view pixel where a point given in the coordinates of `matrix` is seen.
function PV.Screen(view, matrix, vector)
    local world = vector * 1
    matrix:Transform(world)
    local pixel = PV.New(QK.Point)
    view:Graphics():WorldToScreen(world, pixel)
    return pixel
end

--- Whether two view pixels lie within `reach` pixels of each other across and down, as a press on a handle must.
function PV.IsNear(a, b, reach)
    return math.abs(a.x - b.x) <= reach and math.abs(a.y - b.y) <= reach
end

--- The world point that a view pixel shows, for drawing in pixels.
local function World(g, pixel)
    local world = PV.New(QK.Vector2)
    g:ScreenToWorld(pixel, world)
    return world
end

function PV.DrawPixelLine(g, a, b)
    local u = World(g, a)
    local v = World(g, b)
    g:DrawLine(u.x, u.y, v.x, v.y)
end

--- Lines through view pixels, closed unless `open` is set.
function PV.DrawPixelPolyline(g, pixels, open)
    local count = #pixels
    for i = 1, open and count - 1 or count do
        PV.DrawPixelLine(g, pixels[i], pixels[i % count + 1])
    end
end

--- A point's marker, in the selection colour when it is selected.
function PV.DrawMarker(view, pixel, half, selected)
    if selected then
        PV.FeedbackColor(view)
    else
        view:Graphics():SetColor(VEXO.VexoGlobals.ElemCol)
    end
    PV.DrawPixelSquare(view:Graphics(), pixel, half)
end

--- A handle: a square of 2 * half + 1 pixels around the pixel.
function PV.DrawPixelSquare(g, center, half)
    local corners = {}
    for _, d in ipairs({{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}) do
        local p = PV.New(QK.Point)
        p:Set(center.x + d[1] * half, center.y + d[2] * half)
        corners[#corners + 1] = p
    end
    PV.DrawPixelPolyline(g, corners)
end
