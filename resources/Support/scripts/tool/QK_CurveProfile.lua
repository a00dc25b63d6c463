-- Gives a curve a profile: the shape that is repeated along it. Click the curve of the selected vector layer that
-- takes the profile, then the curve that gives it, in that layer or another one. Alt-click on a curve, or Clear
-- Profile in the options, takes its profile away.
ScriptName = "QK_CurveProfile"
QK_CurveProfile = {}

local kClearOption = PV.FIRST_OWN_OPTION
local kRepeatOption = PV.FIRST_OWN_OPTION + 1

PV.Describe(QK_CurveProfile, "Curve Profile",
    "Click a curve, then the curve that gives it its profile; Alt-click or Clear Profile takes the profile away")

--- The curve that was clicked first, or nil.
local function Chosen(tool, context)
    local chosen = tool.chosen
    local layer = context:LayerAsVector(chosen and PV.LayerByUUID(context, chosen.uuid))
    if layer == nil or chosen.curve >= layer:Mesh():CountCurves() then
        return nil, nil
    end
    return layer, layer:Mesh():Curve(chosen.curve)
end

local function SetProfile(context, layer, curve, profileLayer, profile)
    if not PV.BeginEdit(context, layer) then
        return
    end
    curve:SetProfileCurve(profileLayer, profile)
    context.document:Refresh()
    context:UpdateUI()
end

function QK_CurveProfile:DoLayout(context, row)
    row:AddChild(QK.GUI.Button(VEXO.Localize("/Tools/Options/ClearProfile=Clear Profile"), kClearOption))
    self.repeats = PV.AddOption(row, "/Tools/Options/Repeat=Repeat",
        QK.GUI.TextControl(40, "000", kRepeatOption, QK.GUI.FIELD_UINT))
    self:UpdateWidgets(context)
end

function QK_CurveProfile:UpdateWidgets(context)
    local _, curve = Chosen(self, context)
    if self.repeats ~= nil then
        self.repeats:Enable(curve ~= nil)
        if curve ~= nil then
            self.repeats:SetValue(curve.fProfileRepeat)
        end
    end
end

function QK_CurveProfile:HandleMessage(context, view, code)
    local layer, curve = Chosen(self, context)
    if layer == nil then
        return
    end
    if code == kClearOption then
        SetProfile(context, layer, curve, nil, nil)
    elseif code == kRepeatOption and PV.BeginEdit(context, layer) then
        curve.fProfileRepeat = math.max(1, self.repeats:IntValue())
        context.document:Refresh()
    end
end

function QK_CurveProfile:OnMouseDown(context, event)
    if context.document == nil then
        return
    end
    local layer, curve = PV.CurveAt(context, event.pt)
    if layer == nil then
        self.chosen = nil
        self:UpdateWidgets(context)
        return
    end
    local id = layer:Mesh():CurveID(curve)
    local chosenLayer, chosenCurve = Chosen(self, context)
    if event.altKey then
        SetProfile(context, layer, curve, nil, nil)
    elseif chosenCurve == nil or (chosenLayer:UUID() == layer:UUID() and self.chosen.curve == id) then
        self.chosen = {uuid = layer:UUID(), curve = id}
        context:SetSelLayer(layer, false, true)
        layer:Mesh():SelectNone()
        curve:SelectCurvePoints()
    else
        SetProfile(context, chosenLayer, chosenCurve, layer, curve)
        self.chosen = nil
    end
    self:UpdateWidgets(context)
    context.view:DrawMe()
end

--- The curve that takes the profile, in the selection colour, until the one that gives it is clicked.
function QK_CurveProfile:DrawMe(context, view)
    local layer, curve = Chosen(self, context)
    if curve == nil then
        return
    end
    local steps = 12
    local points = {}
    for segment = 0, curve:CountSegments() - 1 do
        for step = 0, steps - 1 do
            points[#points + 1] = curve:PointOnSegment(segment, step / steps)
        end
    end
    points[#points + 1] = curve:PointOnSegment(curve:CountSegments() - 1, 1)
    PV.FeedbackColor(view)
    PV.DrawPolyline(view, PV.LayerMatrix(context, layer), points, true)
end
