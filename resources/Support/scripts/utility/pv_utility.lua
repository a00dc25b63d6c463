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

--- The frame at which a tool keys the layer's place, size and angle: its own frame, or 0 for a layer that may not be
--- animated (a panel not marked animatable, or a panel or floater of a page in presentation mode), which keeps them
--- at frame 0 for all its frames.
function PV.TransformFrame(context, layer)
    return VEXO.PlixUtils:IsAnimatable(layer) and PV.LayerFrame(context, layer) or 0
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
    if uuid == nil then
        return nil
    end
    return PV.FindLayer(context, function(layer) return layer:UUID() == uuid end)
end

--- The first layer of the document, depth first from the back, for which `wanted(layer)` is true; nil when none is.
function PV.FindLayer(context, wanted)
    if context.document == nil then
        return nil
    end
    for i = 0, context.document:CountLayers() - 1 do
        local found = PV.FindInTree(context.document:Layer(i), wanted)
        if found ~= nil then
            return found
        end
    end
    return nil
end

--- The layer itself, or the first layer below it, for which `wanted(layer)` is true.
function PV.FindInTree(layer, wanted)
    if wanted(layer) then
        return layer
    end
    if layer:IsGroupType() then
        local group = tolua.cast(layer, "GroupLayer")
        for i = 0, group:CountLayers() - 1 do
            local found = PV.FindInTree(group:Layer(i), wanted)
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

--- The panel under the view pixel `pt`, or nil.
function PV.PanelAt(context, pt)
    local picked = context.view:PickGlobalLayer(pt, 3)
    return picked and VEXO.PlixUtils:ParentPanel(picked)
end

--- The vector layer that a drawing tool draws on, and whether it was made just now. A selected vector layer serves,
--- unless it is a panel's outline; otherwise a new layer goes into the panel under the view pixel `pt` where the
--- drawing began (or, outside every panel or with no pixel, the panel of the selection or the current panel), in
--- front of its art. Making the layer records the one undo step of the drag.
function PV.DrawingLayer(context, pt)
    local selected = context.layer
    if selected ~= nil and not PV.IsPanelShape(selected) then
        local vector = context:LayerAsVector(selected)
        if vector ~= nil then
            return vector, false
        end
    end
    local panel = pt and PV.PanelAt(context, pt) or VEXO.PlixUtils:ParentPanel(selected)
        or VEXO.PlixUtils:CurrentPanel(context.document)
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
function PV.BeginDrawing(context, pt)
    local layer, made = PV.DrawingLayer(context, pt)
    if layer == nil or (not made and not PV.BeginEdit(context, layer)) then
        return nil
    end
    -- A hidden panel cannot be picked under the pixel, so there the art would seem to have begun outside it.
    PV.drawnHidden = not PV.IsShown(layer)
    PV.beganOutside = not PV.drawnHidden and pt ~= nil and not PV.InPanelOf(context, pt, layer)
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

--- Whether the view pixel lies on the panel that holds the layer, where the panel shows what is drawn; true for a
--- layer in no panel.
function PV.InPanelOf(context, pt, layer)
    local panel = VEXO.PlixUtils:ParentPanel(layer)
    local at = PV.PanelAt(context, pt)
    return panel == nil or (at ~= nil and at:UUID() == panel:UUID())
end

--- Whether the layer and every group around it are shown.
function PV.IsShown(layer)
    while layer ~= nil do
        if not layer:IsVisible() then
            return false
        end
        layer = layer:Parent()
    end
    return true
end

--- What the status bar says after a drawing: why the new art may not be seen, or nothing.
function PV.DrawingNote(context)
    if PV.drawnHidden then
        return VEXO.Localize("/Tools/Status/Hidden=This was drawn in a hidden layer: show it in the timeline to see "
            .. "it")
    end
    if PV.beganOutside then
        return VEXO.Localize("/Tools/Status/OutsidePanel=This began outside the panel, which shows only what lies "
            .. "inside its outline")
    end
    if context.frame ~= 0 then
        return string.format(VEXO.Localize("/Tools/Status/FromFrame=The new art appears from frame %d. Go to frame 0 "
            .. "to draw what shows from the start"), context.frame)
    end
    return ""
end

--- Keys what a drawing tool made or moved and tells the panels. For new art (`made`), the status bar says when it
--- is hidden.
function PV.EndDrawing(context, layer, made)
    PV.KeyPoints(context, layer)
    context:UpdateUI()
    if made then
        context:ShowNote(PV.DrawingNote(context))
    end
end

--- Draws one new shape, filled or outlined, in one undo step, begun at the view pixel `pt`: `build(layer, mesh, frame)`
--- adds its curves and leaves their points selected. Nothing happens when nothing may be drawn.
function PV.DrawShape(context, pt, filled, build)
    local layer, mesh, frame = PV.BeginDrawing(context, pt)
    if layer == nil then
        return
    end
    build(layer, mesh, frame)
    context:CreateShape(filled)
    PV.EndDrawing(context, layer, true)
end

--- For a tool's DeleteSelection: deletes the selected points ("Points") or shapes ("Shapes") of the selected vector
--- layer as one undo step. False when it has none selected, or is a panel's outline, so that the Delete key
--- deletes the layer instead; true also when the layer is locked, which the user is told.
function PV.DeleteSelected(context, what)
    local layer = context:LayerAsVector(context.layer)
    if layer == nil or context.document == nil or PV.IsPanelShape(layer) then
        return false
    end
    local mesh = layer:Mesh()
    local any = false
    if what == "Points" then
        for id = 0, mesh:CountPoints() - 1 do
            any = any or mesh:Point(id).fSelected
        end
    else
        for id = 0, mesh:CountShapes() - 1 do
            any = any or mesh:Shape(id).fSelected
        end
    end
    if not any then
        return false
    end
    if PV.CanEdit(context, layer) then
        PV.RecordEdit(context, layer)
        if what == "Points" then
            mesh:DeleteSelectedPoints()
        else
            mesh:DeleteSelectedShapes()
        end
        context.document:Refresh()
        context:UpdateUI()
        context.view:DrawMe()
    end
    return true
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

--- The markers of every point of a vector layer, the selected ones in the selection colour.
function PV.DrawPoints(context, view, layer)
    local mesh = layer:Mesh()
    local matrix = PV.LayerMatrix(context, layer)
    for i = 0, mesh:CountPoints() - 1 do
        local point = mesh:Point(i)
        PV.DrawMarker(view, PV.Screen(view, matrix, point.fPos), 3, point.fSelected)
    end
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

-- The style options of the drawing tools

--- The messages of the style options; a tool's own options take the codes from PV.FIRST_OWN_OPTION on.
local kFillOption = VEXO.MSG_BASE
local kLineOption = VEXO.MSG_BASE + 1
local kWidthOption = VEXO.MSG_BASE + 2
PV.FIRST_OWN_OPTION = VEXO.MSG_BASE + 10

--- The height of the frame in pixels, by which a line width, a fraction of it, is shown in pixels.
function PV.FrameHeight(context)
    local height = context.document and context.document:Height() or 0
    return height > 0 and height or VEXO.VexoGlobals.ProjHeight
end

--- A style's fill, line and width, as the options show and change them. `Fill` and `Line` are rgb_color values.
local function StyleOf(style)
    return {
        Fill = function(frame) return style.fFillCol:GetValue(frame):AsColorStruct() end,
        Line = function(frame) return style.fLineCol:GetValue(frame):AsColorStruct() end,
        Width = function() return style.fLineWidth end,
        SetFill = function(frame, color)
            style.fFillCol:SetValue(frame, color)
            style.fDefineFillCol = true
        end,
        SetLine = function(frame, color)
            style.fLineCol:SetValue(frame, color)
            style.fDefineLineCol = true
        end,
        SetWidth = function(width)
            style.fLineWidth = width
            style.fDefineLineWidth = true
        end,
    }
end

--- Without a template shape, new shapes take the drawing tools' own fill, line and width, which the program
--- remembers. The defaults of new styles are the panels' and change only in the preferences.
local kDefaults = {
    Fill = function() return VEXO.VexoGlobals.ToolFillCol end,
    Line = function() return VEXO.VexoGlobals.ToolLineCol end,
    Width = function() return VEXO.VexoGlobals.ToolLineWidth end,
    SetFill = function(_, color) VEXO.VexoGlobals.ToolFillCol = color end,
    SetLine = function(_, color) VEXO.VexoGlobals.ToolLineCol = color end,
    SetWidth = function(width) VEXO.VexoGlobals.ToolLineWidth = width end,
}

--- The fill, line and width that new shapes take: the template shape's, or the defaults.
function PV.NewShapeStyle(context)
    local template = context:NewShapeProperties()
    return template and StyleOf(template.fMyStyle) or kDefaults
end

--- The fill, line and width of a shape's own style.
function PV.ShapeStyle(shape)
    return StyleOf(shape.fMyStyle)
end

--- Copies the fill, line and width from one style to another (as PV.NewShapeStyle and PV.ShapeStyle give them).
function PV.CopyStyle(from, fromFrame, to, toFrame)
    to.SetFill(toFrame, from.Fill(fromFrame))
    to.SetLine(toFrame, from.Line(fromFrame))
    to.SetWidth(from.Width())
end

--- A labelled widget in an options row.
function PV.AddOption(row, label, widget)
    if label ~= nil then
        row:AddChild(QK.GUI.StaticText(VEXO.Localize(label)))
    end
    row:AddChild(widget)
    return widget
end

--- Adds the fill colour, line colour and line width of a style to the tool's options row. The swatches open the
--- colour picker.
function PV.AddStyleOptions(tool, row)
    tool.styleWidgets = {
        fill = PV.AddOption(row, "/Tools/Options/Fill=Fill", QK.GUI.ShortColorSwatch(true, kFillOption)),
        line = PV.AddOption(row, "/Tools/Options/Line=Line", QK.GUI.ShortColorSwatch(true, kLineOption)),
        width = PV.AddOption(row, "/Tools/Options/Width=Width",
            QK.GUI.TextControl(40, "000.00", kWidthOption, QK.GUI.FIELD_UFLOAT)),
    }
end

--- Shows a style (nil: none) in the tool's style options.
function PV.ShowStyle(context, tool, style, frame)
    local widgets = tool.styleWidgets
    if widgets == nil then
        return
    end
    for _, widget in pairs(widgets) do
        widget:Enable(style ~= nil)
    end
    if style ~= nil then
        widgets.fill:SetValue(style.Fill(frame))
        widgets.line:SetValue(style.Line(frame))
        -- A story or the settings may hold a negative width, which draws no line: the field shows the 0 that is
        -- drawn, and the style keeps its width until the field is changed.
        widgets.width:SetValue(math.max(0, style.Width() * PV.FrameHeight(context)))
    end
end

--- Whether the message is that of a style option.
function PV.IsStyleOption(code)
    return code >= kFillOption and code <= kWidthOption
end

--- Puts the value of the style option that sent the message into the style, at the frame.
function PV.TakeStyleOption(context, tool, code, style, frame)
    local widgets = tool.styleWidgets
    if widgets == nil or style == nil then
        return
    end
    if code == kFillOption then
        style.SetFill(frame, widgets.fill:Value())
    elseif code == kLineOption then
        style.SetLine(frame, widgets.line:Value())
    elseif code == kWidthOption then
        -- A line is no narrower than none: a negative width, which only a paste can bring, is taken as 0, and the
        -- field shows that, not the width it refused.
        local typed = widgets.width:FloatValue()
        local pixels = math.max(0, typed)
        style.SetWidth(pixels / PV.FrameHeight(context))
        if pixels ~= typed then
            widgets.width:SetValue(pixels)
        end
    end
end

--- Gives a drawing tool the style options of new shapes, followed by what `more(tool, row)` adds; the tool's own
--- options reach its `OnOption(context, code)`.
function PV.TemplateOptions(tool, more)
    function tool:DoLayout(context, row)
        PV.AddStyleOptions(self, row)
        if more ~= nil then
            more(self, row)
        end
        self:UpdateWidgets(context)
    end
    function tool:UpdateWidgets(context)
        PV.ShowStyle(context, self, PV.NewShapeStyle(context), 0)
    end
    function tool:HandleMessage(context, view, code)
        if PV.IsStyleOption(code) then
            PV.TakeStyleOption(context, self, code, PV.NewShapeStyle(context), 0)
        elseif not PV.TakeSwitchOption(self, code) and self.OnOption ~= nil then
            self:OnOption(context, code)
        end
    end
end

--- A check box in the options row that stands for a modifier key; `tool[field]` follows it.
function PV.AddSwitchOption(tool, row, label, code, field)
    local box = QK.GUI.CheckBox(VEXO.Localize(label), code)
    box:SetValue(tool[field] == true)
    row:AddChild(box)
    tool.switches = tool.switches or {}
    tool.switches[code] = {box = box, field = field}
end

--- Gives a tool whose one option is a switch that stands for a modifier key its options row.
function PV.SwitchOnlyOptions(tool, label, field)
    local code = PV.FIRST_OWN_OPTION
    function tool:DoLayout(context, row)
        PV.AddSwitchOption(self, row, label, code, field)
    end
    function tool:HandleMessage(context, view, message)
        PV.TakeSwitchOption(self, message)
    end
end

--- Takes the state of a switch option; false when the message is none.
function PV.TakeSwitchOption(tool, code)
    local switch = tool.switches and tool.switches[code]
    if switch == nil then
        return false
    end
    tool[switch.field] = switch.box:Value()
    return true
end

--- A press whose modifier, or the option that stands for it, is on.
function PV.WithAlt(tool, event, field)
    return event.altKey or tool[field] == true
end

-- Shapes and bones under the mouse

--- The vector layer under the pixel and the index of its shape there, the panels' outlines left out; the layer
--- becomes the selected one. Nil when no shape is there.
function PV.ShapeAt(context, pt)
    local shape = context.view:PickGlobalShape(pt)
    if shape == nil or context.document == nil then
        return nil, -1
    end
    local layer = context:LayerAsVector(PV.FindLayer(context, function(each)
        local vector = context:LayerAsVector(each)
        return vector ~= nil and vector:Mesh():ShapeID(shape) >= 0
    end))
    if layer == nil or PV.IsPanelShape(layer) then
        return nil, -1
    end
    context:SetSelLayer(layer, false, true)
    context.layer = layer
    return layer, layer:Mesh():ShapeID(shape)
end

--- The bone layer that the bone tools work on, and show: the selected one, or the one that controls the selected
--- layer, else the first one in the selected layer, in its panel, or in the current panel.
function PV.BoneLayer(context)
    local layer = context.layer
    local bones = layer and (context:LayerAsBone(layer) or layer:ControllingBoneLayer())
    if bones ~= nil then
        return bones
    end
    local isBone = function(each) return each:LayerType() == VEXO.LT_BONE end
    local panel = layer and VEXO.PlixUtils:ParentPanel(layer)
        or (context.document and VEXO.PlixUtils:CurrentPanel(context.document))
    for _, within in ipairs({layer or false, panel or false}) do
        local found = within and PV.FindInTree(within, isBone)
        if found then
            return context:LayerAsBone(found)
        end
    end
    return nil
end

--- The bone of the bone layer under the pixel, or -1.
function PV.BoneAt(context, bones, pt)
    return context.view:PickBone(pt, PV.PointIn(context, pt, bones), bones, true)
end

--- The bone's base and tip, in the bone layer's coordinates.
function PV.BoneEnds(bone)
    local base = PV.Vec2(0, 0)
    local tip = PV.Vec2(bone.fLength, 0)
    bone.fMovedMatrix:Transform(base)
    bone.fMovedMatrix:Transform(tip)
    return base, tip
end

-- Curves under the mouse

--- How far from a curve's centre, in view pixels, a click on its drawn line is looked for.
local kWidestLineReach = 48

--- The shape whose line, as drawn without its fill, lies under the pixel; nil when none does.
local function LineAt(context, pt)
    local shape = context.view:PickGlobalShape(pt)
    if shape == nil or not shape.fHasOutline then
        return nil
    end
    local filled = shape.fHasFill
    shape.fHasFill = false
    local again = context.view:PickGlobalShape(pt)
    shape.fHasFill = filled
    return again == shape and shape or nil
end

--- The vector layer, curve and segment under the pixel (nil when there is none), the panel outlines left out. A
--- click anywhere on a wide line finds the curve along its middle.
function PV.CurveAt(context, pt)
    local layer, curveID, segment = context.view:PickGlobalEdge(pt, -1, -1)
    local line = (layer == nil or curveID == nil or curveID < 0) and LineAt(context, pt) or nil
    local reach = 6
    while line ~= nil and reach <= kWidestLineReach do
        layer, curveID, segment = context.view:PickGlobalEdge(pt, -1, -1, reach)
        if layer ~= nil and curveID ~= nil and curveID >= 0 and line:ContainsEdge(curveID, segment) then
            break
        end
        layer, curveID = nil, -1
        reach = reach * 2
    end
    local vector = context:LayerAsVector(layer)
    if vector == nil or curveID == nil or curveID < 0 or PV.IsPanelShape(vector) then
        return nil, nil, -1
    end
    return vector, vector:Mesh():Curve(curveID), segment
end

--- How far along the curve, from 0 to 1, its point nearest to the layer point lies on the segment.
function PV.FractionAlong(curve, segment, where)
    local steps = 20
    local best, bestT = math.huge, 0
    for step = 0, steps do
        local t = step / steps
        local d = curve:PointOnSegment(segment, t, false) - where
        if d:Mag() < best then
            best, bestT = d:Mag(), t
        end
    end
    local total = curve:CurveLength()
    if total <= 0 then
        return 0
    end
    local before = 0
    for s = 0, segment - 1 do
        before = before + curve:SegmentLength(s)
    end
    return math.min(1, (before + bestT * curve:SegmentLength(segment)) / total)
end

-- Bones

--- The angle of the bone's x axis in the bone layer, in radians.
function PV.BoneWorldAngle(bone)
    local base, tip = PV.BoneEnds(bone)
    return math.atan2(tip.y - base.y, tip.x - base.x)
end

--- A move in the bone layer, as the bone's place takes it: in its parent's space, which turns with the parent.
function PV.InParentSpace(skeleton, bone, delta)
    if bone.fParent < 0 then
        return delta
    end
    local turn = -PV.BoneWorldAngle(skeleton:Bone(bone.fParent))
    return PV.Vec2(delta.x * math.cos(turn) - delta.y * math.sin(turn),
        delta.x * math.sin(turn) + delta.y * math.cos(turn))
end

--- Works out the bones' matrices again and redraws what hangs from them. With `trial`, the bones hold a pose that no
--- channel keeps, which reading the channels again would undo: only the view is redrawn.
function PV.BonesChanged(context, bones, trial)
    bones:Skeleton():UpdateBoneMatrix()
    if not trial then
        context.document:Refresh()
    end
    context.view:DrawMe()
end

--- Begins a bone tool's drag of the bone under the press and keeps in the tool what the drag needs: the layer's
--- `uuid`, the bone's `id` and the `start` in the bone layer. The drag is one undo step unless `trial` is set, for a
--- drag that changes nothing the document keeps. Returns the bone layer and the bone, or nil when no bone is there.
function PV.BeginBoneDrag(tool, context, pt, trial)
    tool.uuid = nil
    local bones = PV.BoneLayer(context)
    if bones == nil or context.document == nil then
        return nil, nil
    end
    local id = PV.BoneAt(context, bones, pt)
    if id < 0 then
        return nil, nil
    end
    if trial then
        if not PV.CanEdit(context, bones) then
            return nil, nil
        end
    elseif not PV.BeginEdit(context, bones) then
        return nil, nil
    end
    local skeleton = bones:Skeleton()
    skeleton:SelectNone()
    skeleton:Bone(id).fSelected = true
    tool.uuid = bones:UUID()
    tool.id = id
    tool.start = PV.PointIn(context, pt, bones)
    return bones, skeleton:Bone(id)
end

--- The bone layer and the bone that the tool's drag moves, or nil.
function PV.DraggedBone(tool, context)
    local bones = context:LayerAsBone(PV.LayerByUUID(context, tool.uuid))
    if bones == nil then
        return nil, nil
    end
    return bones, bones:Skeleton():Bone(tool.id)
end

--- Ends a bone tool's drag: the timeline and the options show the change.
function PV.EndBoneDrag(tool, context)
    if PV.Take(tool, "uuid") ~= nil then
        context:UpdateSelectedChannels()
        context:UpdateUI()
    end
end

--- Gives a tool that poses or shapes the bones by dragging them the end of its drag and its drawing of the bones
--- as they are posed, with their regions when `regions(context)` is true.
function PV.BoneDragTool(tool, regions)
    function tool:OnMouseUp(context, event)
        PV.EndBoneDrag(self, context)
    end
    function tool:DrawMe(context, view)
        PV.DrawBones(context, view, regions(context), true)
    end
end

--- How far a bone reaches into the points around it, by the skeleton's way of binding them.
local function ReachOf(skeleton, bone)
    if skeleton.fBindingMode == VEXO.FLEXI_BINDING then
        return bone.fStrength * math.sqrt(math.sqrt(bone.fLength * 4 * 0.001))
    elseif skeleton.fBindingMode == VEXO.REGION_BINDING then
        return bone.fStrength * bone.fLength * 0.5
    end
    return bone.fLength / 5
end

--- The outline of the region round a bone that reaches `reach` from it, in the bone layer's coordinates.
local function Capsule(bone, matrix, reach)
    local outline = {}
    local steps = 8
    for _, ends in ipairs({{bone.fLength, -math.pi / 2}, {0, math.pi / 2}}) do
        for step = 0, steps do
            local angle = ends[2] + math.pi * step / steps
            local p = PV.Vec2(ends[1] + reach * math.cos(angle), reach * math.sin(angle))
            matrix:Transform(p)
            outline[#outline + 1] = p
        end
    end
    return outline
end

--- The thin diamond from a bone's base to its tip, in the bone layer's coordinates.
local function Diamond(bone, matrix)
    local side = 0.075 * bone.fLength
    local corners = {PV.Vec2(0, 0), PV.Vec2(side, side), PV.Vec2(bone.fLength, 0), PV.Vec2(side, -side)}
    for _, corner in ipairs(corners) do
        matrix:Transform(corner)
    end
    return corners
end

--- Draws the bones of the bone layer that the bone tools work on, the selected ones in the selection colour, and
--- with `regions` how far each reaches into the points around it. The edit view shows no bones of its own. At frame 0
--- the bones are shown as they are set up, where the art lies and presses find them, unless `posed` is set for a tool
--- that poses them there.
function PV.DrawBones(context, view, regions, posed)
    local bones = PV.BoneLayer(context)
    if bones == nil then
        return
    end
    local skeleton = bones:Skeleton()
    local g = view:Graphics()
    g:Push()
    g:ApplyMatrix(PV.LayerMatrix(context, bones))
    posed = posed or context.frame > 0
    for id = 0, skeleton:CountBones() - 1 do
        local bone = skeleton:Bone(id)
        local matrix = posed and bone.fMovedMatrix or bone.fRestMatrix
        if not bone.fHidden then
            local color = bone.fSelected and VEXO.VexoGlobals.SelCol or VEXO.VexoGlobals.ElemCol
            if regions then
                g:SetColor(color.r, color.g, color.b, 32)
                local outline = Capsule(bone, matrix, ReachOf(skeleton, bone))
                g:BeginShape()
                for i = 1, #outline do
                    g:AddLine(outline[i], outline[i % #outline + 1])
                end
                g:EndShape()
            end
            g:SetColor(color)
            PV.DrawPolyline(view, nil, Diamond(bone, matrix))
        end
    end
    g:Pop()
end
