-- Places tracking points on a movie or picture layer, which then follow the picture as the document plays forward.
-- A click adds a point, a drag moves one and tracks it again from there; Alt-click removes one, and so does Remove
-- Point in the options for the selected one.
ScriptName = "QK_VideoTracking"
QK_VideoTracking = {}

--- How near a point a press must be, in view pixels.
local kReach = 8

local kRemoveOption = PV.FIRST_OWN_OPTION

PV.Describe(QK_VideoTracking, "Video Tracking",
    "Click a movie layer to add a tracking point, drag one to move it; Alt-click or Remove Point removes it")

function QK_VideoTracking:DoLayout(context, row)
    row:AddChild(QK.GUI.Button(VEXO.Localize("/Tools/Options/RemovePoint=Remove Point"), kRemoveOption))
end

--- Removes the selected tracking points, as one undo step.
function QK_VideoTracking:HandleMessage(context, view, code)
    local image = context:LayerAsImage(context.layer)
    if code ~= kRemoveOption or image == nil then
        return
    end
    local selected = false
    for i = 0, image:CountTrackingPoints() - 1 do
        selected = selected or image:GetTrackingPoint(i).fSelected
    end
    if selected and PV.BeginEdit(context, image) then
        image:DeleteSelectedTrackingPoints()
        context.document:Refresh()
        context:UpdateUI()
    end
end

--- The image pixel under a view pixel, and the view pixel of an image pixel.
local function ToImage(context, image, pt)
    local out = PV.New(QK.Vector2)
    image:LayerToImage(PV.PointIn(context, pt, image), out)
    return out
end

local function ToView(context, image, position)
    local out = PV.New(QK.Vector2)
    image:ImageToLayer(position, out)
    return PV.Screen(context.view, PV.LayerMatrix(context, image), out)
end

--- The index of the tracking point under the pixel, or -1.
local function PointAt(context, image, pt)
    for i = image:CountTrackingPoints() - 1, 0, -1 do
        local seen = ToView(context, image, image:GetTrackingPoint(i).fAnimPos.value)
        if PV.IsNear(seen, pt, kReach) then
            return i
        end
    end
    return -1
end

function QK_VideoTracking:OnMouseDown(context, event)
    self.uuid = nil
    local image = context:LayerAsImage(context.layer)
    if image == nil or not PV.BeginEdit(context, image) then
        return
    end
    for i = 0, image:CountTrackingPoints() - 1 do
        image:GetTrackingPoint(i).fSelected = false
    end
    local index = PointAt(context, image, event.pt)
    if index >= 0 and event.altKey then
        image:GetTrackingPoint(index).fSelected = true
        image:DeleteSelectedTrackingPoints()
        return
    end
    if index < 0 then
        local point = image:AddTrackingPoint(ToImage(context, image, event.pt), context.frame)
        if point == nil then
            return
        end
        index = image:CountTrackingPoints() - 1
    end
    image:GetTrackingPoint(index).fSelected = true
    self.uuid = image:UUID()
    self.index = index
end

function QK_VideoTracking:OnMouseMoved(context, event)
    local image = context:LayerAsImage(PV.LayerByUUID(context, self.uuid))
    if image == nil or self.index >= image:CountTrackingPoints() then
        return
    end
    local point = image:GetTrackingPoint(self.index)
    point.fAnimPos:SetValue(PV.LayerFrame(context, image), ToImage(context, image, event.pt))
    context.view:DrawMe()
end

function QK_VideoTracking:OnMouseUp(context, event)
    local image = context:LayerAsImage(PV.LayerByUUID(context, self.uuid))
    self.uuid = nil
    if image == nil or self.index >= image:CountTrackingPoints() then
        return
    end
    local point = image:GetTrackingPoint(self.index)
    point.fAnimPos:SetValue(PV.LayerFrame(context, image), ToImage(context, image, event.pt))
    image:StartTracking(point)
    context:UpdateSelectedChannels()
    context:UpdateUI()
end

function QK_VideoTracking:DrawMe(context, view)
    local image = context:LayerAsImage(context.layer)
    if image == nil then
        return
    end
    for i = 0, image:CountTrackingPoints() - 1 do
        local point = image:GetTrackingPoint(i)
        local seen = ToView(context, image, point.fAnimPos.value)
        PV.DrawMarker(view, seen, point.fCompareRadius, point.fSelected)
        PV.DrawPixelSquare(view:Graphics(), seen, 1)
    end
end
