-- Makes the selected layer follow a curve: a click on a curve of another vector layer puts the layer on it, where
-- the click was; dragging along the curve then keys how far along it the layer stands at the current frame. Alt-click,
-- or Let Go in the options, frees the layer from its curve.
ScriptName = "QK_FollowCurve"
QK_FollowCurve = {}

local kLetGoOption = PV.FIRST_OWN_OPTION
local kRotateOption = PV.FIRST_OWN_OPTION + 1

PV.Describe(QK_FollowCurve, "Follow Curve",
    "With a layer selected, click a curve to put the layer on it and drag along the curve; Alt-click or Let Go frees it")

function QK_FollowCurve:DoLayout(context, row)
    row:AddChild(QK.GUI.Button(VEXO.Localize("/Tools/Options/LetGo=Let Go"), kLetGoOption))
    self.rotate = QK.GUI.CheckBox(VEXO.Localize("/Tools/Options/Rotate=Turn With Curve"), kRotateOption)
    row:AddChild(self.rotate)
    self:UpdateWidgets(context)
end

function QK_FollowCurve:UpdateWidgets(context)
    if self.rotate ~= nil and context.layer ~= nil then
        self.rotate:SetValue(context.layer:DoesRotateToFollow())
    end
end

--- Frees the selected layer from its curve, as one undo step.
local function LetGo(context)
    local layer = context.layer
    if layer == nil or layer:GetFollowingCurve() == nil or not PV.BeginEdit(context, layer) then
        return
    end
    layer:SetFollowingCurve(nil, nil, 0, false)
    context.document:Refresh()
    context:UpdateUI()
end

function QK_FollowCurve:HandleMessage(context, view, code)
    local layer = context.layer
    if code == kLetGoOption then
        LetGo(context)
    elseif code == kRotateOption and layer ~= nil and self.rotate ~= nil and PV.BeginEdit(context, layer) then
        layer:SetRotateToFollow(self.rotate:Value())
        context.document:Refresh()
    end
end

function QK_FollowCurve:OnMouseDown(context, event)
    self.uuid = nil
    local layer = context.layer
    if layer == nil or context.document == nil then
        return
    end
    if event.altKey then
        LetGo(context)
        return
    end
    -- A curve that the layer may not follow, such as one inside a selected panel, which would carry its own curve
    -- along, is left as it was: no undo step, and the layer's origin kept.
    local target, curve, segment = PV.CurveAt(context, event.pt)
    if target == nil or not layer:CanFollow(target) or not PV.BeginEdit(context, layer) then
        return
    end
    -- The curve carries the layer's origin, by the layer's translation. An origin that was never set goes to the
    -- middle of the art, so that the art stands where the click was; one that was set is kept.
    local origin = layer:Origin()
    if origin.x == 0 and origin.y == 0 then
        local middle = layer:Bounds(context.frame):Center2D()
        local moved = layer.fTranslation:GetValue(PV.LayerFrame(context, layer))
        layer:SetOrigin(PV.Vec2(middle.x + moved.x, middle.y + moved.y))
    end
    layer:SetFollowingCurve(target, curve, PV.FractionAlong(curve, segment, PV.PointIn(context, event.pt, target)),
        false)
    self.uuid = layer:UUID()
    self.target = target:UUID()
    self.pressedAt = PV.CopyPoint(event.pt)
    self.dragged = false
    -- The layer stands on the curve from the press, before any move.
    context.document:Refresh()
    context.view:DrawMe()
end

--- A drag along the curve keys the layer's place on it at the current frame, at a move and at the release, which may
--- come with no move to its point before it. Whether it keyed it.
local function Follow(tool, context, event)
    local layer = PV.LayerByUUID(context, tool.uuid)
    local target = context:LayerAsVector(PV.LayerByUUID(context, tool.target))
    local curve = layer and layer:GetFollowingCurve()
    if target == nil or curve == nil then
        return false
    end
    local where = PV.PointIn(context, event.pt, target)
    local best, bestSegment = math.huge, 0
    for segment = 0, curve:CountSegments() - 1 do
        local d = (curve:ClosestPointOnSegment(segment, where, false) - where):Mag()
        if d < best then
            best, bestSegment = d, segment
        end
    end
    layer.fFollowing:SetValue(PV.LayerFrame(context, layer), PV.FractionAlong(curve, bestSegment, where))
    context.document:Refresh()
    return true
end

function QK_FollowCurve:OnMouseMoved(context, event)
    if Follow(self, context, event) then
        self.dragged = true
        context.view:DrawMe()
    end
end

function QK_FollowCurve:OnMouseUp(context, event)
    -- A click keys nothing: the press put the layer where it was.
    local press = self.pressedAt
    if self.uuid ~= nil and (self.dragged or event.pt.x ~= press.x or event.pt.y ~= press.y) then
        Follow(self, context, event)
    end
    if PV.Take(self, "uuid") ~= nil then
        context:UpdateSelectedChannels()
        context:UpdateUI()
    end
end
