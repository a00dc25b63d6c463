-- Drags out a new panel on the current page: the panel fills the box between the press and the release.
ScriptName = "QK_AddPanel"
QK_AddPanel = {}

--- Drags shorter than this, in document units, make a panel of the default size around the click.
local kSmallest = 0.02
local kDefaultWidth = 2.0
local kDefaultHeight = 1.5

PV.Describe(QK_AddPanel, "Add Panel", "Drag to draw a new panel on the page")

function QK_AddPanel:OnMouseDown(context, event)
    local page = PV.Page(context)
    self.dragging = page ~= nil and PV.CanEdit(context, page)
    if self.dragging then
        self.from = PV.PointIn(context, event.pt, page)
        self.to = self.from
    end
end

function QK_AddPanel:OnMouseMoved(context, event)
    if self.dragging then
        self.to = PV.PointIn(context, event.pt, PV.Page(context))
        context.view:DrawMe()
    end
end

function QK_AddPanel:OnMouseUp(context, event)
    if not self.dragging then
        return
    end
    self.dragging = false
    local page = PV.Page(context)
    if not PV.BeginEdit(context, page) then
        return
    end
    local a = self.from
    local b = PV.PointIn(context, event.pt, page)
    local width, height = math.abs(b.x - a.x), math.abs(b.y - a.y)
    local center = PV.Vec3((a.x + b.x) / 2, (a.y + b.y) / 2, 0)
    if width < kSmallest or height < kSmallest then
        width, height = kDefaultWidth, kDefaultHeight
        center = PV.Vec3(a.x, a.y, 0)
    end
    local panel = VEXO.PlixUtils:AddPanel(page, width, height, true)
    if panel == nil then
        return
    end
    -- A new panel stands where it was drawn from its first frame on.
    panel.fTranslation:SetValue(0, center)
    context:SetSelLayer(panel, false, true)
    context:Click()
    context:UpdateUI()
end

function QK_AddPanel:DrawMe(context, view)
    if self.dragging then
        PV.FeedbackColor(view)
        PV.DrawPolyline(view, PV.LayerMatrix(context, PV.Page(context)), PV.BoxCorners(self.from, self.to))
    end
end
