-- Moves the camera at the current frame: a drag tracks it, Shift with a drag up or down zooms it and Alt with a drag
-- to the side rolls it. Alt may also be pressed once the drag has begun, or the Roll option ticked.
ScriptName = "QK_Camera"
QK_Camera = {}

--- A drag of this many view pixels doubles or halves the zoom.
local kPixelsPerDoubling = 200
--- Radians of roll for each view pixel.
local kRollPerPixel = 0.01
--- A camera in 3D sees this field of view at zoom 1, narrowed by the zoom but never beyond the two limits.
local kDefaultFieldOfView = 1.0471976
local kNarrowestFieldOfView = 0.004363323
local kWidestFieldOfView = 2.7925270
--- A flat camera shows every zoom, but none is doubled from 0.
local kLeastFlatZoom = 0.01

PV.Describe(QK_Camera, "Camera",
    "Drag to move the camera; Shift-drag up or down to zoom, Alt-drag (or tick Roll) to the side to roll")

PV.SwitchOnlyOptions(QK_Camera, "/Tools/Options/Roll=Roll", "rolling")

--- The zoom that a drag starts from: the one the camera shows, so that the first pixels of a drag already zoom.
local function ShownZoom(doc, zoom)
    if doc:Allow3D() then
        -- Through the field of view, as the camera does: a zoom of 0 shows the widest view, and one below 0 the
        -- narrowest.
        local fieldOfView = math.min(math.max(kDefaultFieldOfView / zoom, kNarrowestFieldOfView), kWidestFieldOfView)
        return kDefaultFieldOfView / fieldOfView
    end
    -- A zoom below 0 shows the picture turned over, and is zoomed from there.
    if math.abs(zoom) < kLeastFlatZoom then
        return kLeastFlatZoom
    end
    return zoom
end

function QK_Camera:OnMouseDown(context, event)
    self.active = PV.BeginCameraEdit(context)
    if not self.active then
        return
    end
    local doc = context.document
    self.start = PV.CopyPoint(event.pt)
    self.track = doc.fCameraTrack:GetValue(context.frame)
    self.zoom = ShownZoom(doc, doc.fCameraZoom:GetValue(context.frame))
    self.roll = doc.fCameraRoll:GetValue(context.frame)
    -- Measured once, since the view follows the camera while it moves.
    local across = PV.CopyPoint(event.pt)
    across:Set(event.pt.x + 100, event.pt.y)
    self.unitsPerPixel = (PV.PointIn(context, across, nil) - PV.PointIn(context, event.pt, nil)):Mag() / 100
end

function QK_Camera:OnMouseMoved(context, event)
    if not self.active then
        return
    end
    local doc = context.document
    local dx, dy = event.pt.x - self.start.x, event.pt.y - self.start.y
    local frame = context.frame
    if event.shiftKey then
        doc.fCameraZoom:SetValue(frame, self.zoom * 2 ^ (-dy / kPixelsPerDoubling))
    elseif PV.WithAlt(self, event, "rolling") then
        doc.fCameraRoll:SetValue(frame, self.roll + dx * kRollPerPixel)
    else
        local u = self.unitsPerPixel
        doc.fCameraTrack:SetValue(frame, self.track + PV.Vec3(dx * u, -dy * u, 0))
    end
    doc:Refresh()
    context.view:DrawMe()
end

function QK_Camera:OnMouseUp(context, event)
    if self.active then
        context:UpdateSelectedChannels()
        context:UpdateUI()
    end
    self.active = false
end

function QK_Camera:DrawMe(context, view)
    if self.active then
        PV.FeedbackColor(view)
        PV.DrawPixelSquare(view:Graphics(), self.start, 4)
    end
end
