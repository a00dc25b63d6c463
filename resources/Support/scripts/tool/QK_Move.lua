-- Picks a panel or an object and moves it; its corner handles scale it and the handle above it turns it. In the
-- director and camera views a click picks a whole panel, in the panel view what is inside the panel; a drag inside
-- the box of the selected object moves that object in every view. Shift keeps a move horizontal or vertical and a
-- scale in proportion.
ScriptName = "QK_Move"
QK_Move = {}

--- How near a handle a press must be, in view pixels.
local kHandleReach = 6
--- How far above the box the rotation handle stands, in view pixels.
local kRotationOffset = 24

PV.Describe(QK_Move, "Move",
    "Drag a panel or an object to move it; drag a corner to scale it, the top handle to turn it")

--- The box of the layer in its own coordinates, as a list of corners, and its centre.
local function Frame(layer)
    local box = VEXO.PlixUtils:LayerBounds(layer)
    if box:IsEmpty() then
        return nil, nil
    end
    local corners = PV.BoxCorners(box.fMin, box.fMax)
    return corners, box:Center2D()
end

--- The handle of the rotation, above the top edge, in view pixels; its foot is the middle of the top edge.
local function RotationHandle(context, layer, corners)
    local matrix = PV.LayerMatrix(context, layer)
    local left = PV.Screen(context.view, matrix, corners[4])
    local right = PV.Screen(context.view, matrix, corners[3])
    local foot = PV.New(QK.Point)
    foot:Set(math.floor((left.x + right.x) / 2), math.floor(math.min(left.y, right.y)))
    local handle = PV.New(QK.Point)
    handle:Set(foot.x, foot.y - kRotationOffset)
    return handle, foot
end

--- Which handle of the selected layer lies under the press: "scale" with the index of the corner, "rotate", or nil.
function QK_Move:HandleAt(context, pt)
    local layer = context.layer
    if layer == nil or VEXO.PlixUtils:IsPage(layer) then
        return nil
    end
    local corners = Frame(layer)
    if corners == nil then
        return nil
    end
    local matrix = PV.LayerMatrix(context, layer)
    if PV.IsNear(pt, RotationHandle(context, layer, corners), kHandleReach) then
        return "rotate"
    end
    for i, corner in ipairs(corners) do
        if PV.IsNear(pt, PV.Screen(context.view, matrix, corner), kHandleReach) then
            return "scale", i
        end
    end
    return nil
end

--- Whether the press lies inside the box of the selected object, which a drag then moves rather than what holds it.
local function InsideSelection(context, pt)
    local layer = context.layer
    if layer == nil or VEXO.PlixUtils:IsPage(layer) or VEXO.PlixUtils:IsPanel(layer) then
        return false
    end
    local corners = Frame(layer)
    if corners == nil then
        return false
    end
    local at = PV.PointIn(context, pt, layer)
    local low, high = corners[1], corners[3]
    return at.x >= math.min(low.x, high.x) and at.x <= math.max(low.x, high.x) and at.y >= math.min(low.y, high.y)
        and at.y <= math.max(low.y, high.y)
end

function QK_Move:OnMouseDown(context, event)
    self.mode = nil
    local mode, corner = self:HandleAt(context, event.pt)
    if mode == nil and InsideSelection(context, event.pt) then
        mode = "move"
    end
    if mode == nil then
        local picked = context.view:PickGlobalLayer(event.pt, 3)
        if picked == nil or VEXO.PlixUtils:IsPage(picked) then
            context:SetSelLayer(nil, false, true)
            return
        end
        context:SetSelLayer(picked, false, true)
        mode = "move"
    end
    local layer = context.layer
    if context.document == nil or not PV.CanEdit(context, layer) then
        return
    end
    -- The drag starts from what the view shows at the current frame.
    local frame = PV.LayerFrame(context, layer)
    self.mode = mode
    -- A click only selects: the undo step and the changed mark wait for the mouse to move.
    self.edited = false
    self.pressedAt = {x = event.pt.x, y = event.pt.y}
    self.uuid = layer:UUID()
    self.startTranslation = layer.fTranslation:GetValue(frame)
    self.startScale = layer.fScale:GetValue(frame)
    self.startRotation = layer.fRotationZ:GetValue(frame)
    self.startInParent = PV.PointIn(context, event.pt, layer:Parent())
    if mode ~= "move" then
        -- The layer turns and scales about its origin: measured from there, the handle stays under the mouse.
        self.center = layer:Origin()
        self.startInLayer = mode == "rotate" and PV.PointIn(context, event.pt, layer) or Frame(layer)[corner]
    end
end

--- A layer that may not be animated keeps its place, size and angle at frame 0 for all its frames, as turning its
--- animation off leaves them; keys after it, which a story may hold from before, would keep it from following the
--- mouse at a later frame.
local function HoldAtFrameZero(layer, mode)
    if mode == "move" then
        layer.fTranslation:ClearAfter(0)
    else
        layer.fScale:ClearAfter(0)
        layer.fRotationZ:ClearAfter(0)
    end
end

--- Sets the channel's value at the frame of its key. A layer that may not be animated is keyed at frame 0 while the
--- view may show a later frame, whose value the channel keeps for the measures of the drag: it is the same there.
local function SetAt(channel, frame, value)
    channel:SetValue(frame, value)
    channel.value = value
end

--- Moves, turns or scales the layer with the mouse, at a move and at the release, which may come with no move to its
--- point before it. Whether the layer changed.
function QK_Move:Follow(context, event)
    local layer = PV.LayerByUUID(context, self.uuid)
    if self.mode == nil or layer == nil then
        return false
    end
    if not self.edited then
        if event.pt.x == self.pressedAt.x and event.pt.y == self.pressedAt.y then
            return false
        end
        PV.RecordEdit(context, layer)
        self.edited = true
    end
    if not VEXO.PlixUtils:IsAnimatable(layer) then
        HoldAtFrameZero(layer, self.mode)
    end
    local frame = PV.TransformFrame(context, layer)
    if self.mode == "move" then
        local delta = PV.PointIn(context, event.pt, layer:Parent()) - self.startInParent
        if event.shiftKey then
            if math.abs(delta.x) > math.abs(delta.y) then delta.y = 0 else delta.x = 0 end
        end
        SetAt(layer.fTranslation, frame, self.startTranslation + PV.Vec3(delta.x, delta.y, 0))
    else
        -- The handle is measured in the layer's coordinates as they were at the press.
        SetAt(layer.fScale, frame, self.startScale)
        SetAt(layer.fRotationZ, frame, self.startRotation)
        local now = PV.PointIn(context, event.pt, layer) - self.center
        local before = self.startInLayer - self.center
        if self.mode == "rotate" then
            local turn = math.atan2(now.y, now.x) - math.atan2(before.y, before.x)
            SetAt(layer.fRotationZ, frame, self.startRotation + turn)
        else
            local sx = math.abs(before.x) > 1e-6 and now.x / before.x or 1
            local sy = math.abs(before.y) > 1e-6 and now.y / before.y or 1
            if event.shiftKey then
                sx = math.max(sx, sy)
                sy = sx
            end
            local s = self.startScale
            SetAt(layer.fScale, frame, PV.Vec3(s.x * sx, s.y * sy, s.z))
        end
    end
    context.document:Refresh()
    return true
end

function QK_Move:OnMouseMoved(context, event)
    if self:Follow(context, event) then
        context.view:DrawMe()
    end
end

function QK_Move:OnMouseUp(context, event)
    if self.mode ~= nil then
        self:Follow(context, event)
        context:UpdateSelectedChannels()
    end
    self.mode = nil
    self.uuid = nil
end

function QK_Move:DrawMe(context, view)
    local layer = context.layer
    if layer == nil or VEXO.PlixUtils:IsPage(layer) then
        return
    end
    local corners = Frame(layer)
    if corners == nil then
        return
    end
    PV.FeedbackColor(view)
    local matrix = PV.LayerMatrix(context, layer)
    PV.DrawPolyline(view, matrix, corners)
    local g = view:Graphics()
    for _, corner in ipairs(corners) do
        PV.DrawPixelSquare(g, PV.Screen(view, matrix, corner), 3)
    end
    local handle, foot = RotationHandle(context, layer, corners)
    PV.DrawPixelSquare(g, handle, 3)
    PV.DrawPixelLine(g, foot, handle)
end
