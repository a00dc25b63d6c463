-- Draws a line across the page that cuts each selected panel it crosses in two, leaving a gutter between the halves
-- as wide as the field beside the tool's button says, whatever the view's zoom: that many units of the page divided
-- by the story's height in pixels. The frame is two units high, so the gutter is half as many pixels of the frame
-- (16 for the field's 32). With no panel selected, every panel that the line crosses is cut. The halves are left in
-- reading order, which the automatic camera follows.
ScriptName = "QK_CutPanels"
QK_CutPanels = {}

PV.Describe(QK_CutPanels, "Cut Panels",
    "Drag a line across panels to cut them in two; the field beside the button sets the gap")

function QK_CutPanels:OnMouseDown(context, event)
    self.from = PV.PointIn(context, event.pt, nil)
    self.to = self.from
end

function QK_CutPanels:OnMouseMoved(context, event)
    if self.from ~= nil then
        self.to = PV.PointIn(context, event.pt, nil)
        context.view:DrawMe()
    end
end

--- Whether any panel of the page is selected.
local function AnyPanelSelected(page)
    for i = 0, VEXO.PlixUtils:CountPanels(page) - 1 do
        if VEXO.PlixUtils:GetPanel(page, i):SecondarySelection() then
            return true
        end
    end
    return false
end

--- Selects or unselects every panel of the page.
local function MarkPanels(page, selected)
    for i = 0, VEXO.PlixUtils:CountPanels(page) - 1 do
        VEXO.PlixUtils:GetPanel(page, i):SetSecondarySelection(selected)
    end
end

function QK_CutPanels:OnMouseUp(context, event)
    local from = PV.Take(self, "from")
    local to = PV.PointIn(context, event.pt, nil)
    local page = PV.Page(context)
    if from == nil or (to - from):Mag() < context:PixelToDoc(4) or not PV.CanEdit(context, page) then
        return
    end
    local markedAll = not AnyPanelSelected(page)
    if markedAll then
        MarkPanels(page, true)
    end
    local gap = context:PixelToDoc(VEXO.VexoGlobals.PlixSplitWidth)
    -- A line that cuts nothing leaves no undo step; it may still tell the user of a locked panel.
    local cuts = VEXO.PlixUtils:SplitsPanels(page, from, to, gap)
    if cuts then
        PV.RecordEdit(context, page)
    end
    VEXO.PlixUtils:CutPanels(page, from, to, gap)
    if cuts then
        context:Click()
    elseif markedAll then
        -- Nothing was cut: the panels are left unselected, as the user had them.
        MarkPanels(page, false)
    end
    context:UpdateUI()
end

function QK_CutPanels:DrawMe(context, view)
    if self.from ~= nil then
        PV.FeedbackColor(view)
        PV.DrawPolyline(view, nil, {self.from, self.to}, true)
    end
end
