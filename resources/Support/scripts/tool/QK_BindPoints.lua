-- Binds points of the selected vector layer to a bone of the bone layer that controls it. Drag a box to select
-- points (Shift adds to them), then click a bone to bind them to it; Release in the options, or Alt-click, frees the
-- selected points from every bone.
ScriptName = "QK_BindPoints"
QK_BindPoints = {}

local kReleaseOption = PV.FIRST_OWN_OPTION
--- The bone of a point that no bone moves.
local kNoBone = -1

PV.Describe(QK_BindPoints, "Bind Points",
    "Drag a box round points, then click a bone to bind them to it; Alt-click or Release frees them")

local function Target(context)
    local layer = context:LayerAsVector(context.layer)
    local bones = layer and layer:ControllingBoneLayer()
    if bones == nil then
        return nil, nil
    end
    return layer, bones
end

--- Gives every selected point the bone, as one undo step.
local function Bind(context, layer, id)
    local mesh = layer:Mesh()
    if context:CountSelectedPoints(true) == 0 or not PV.BeginEdit(context, layer) then
        return
    end
    for i = 0, mesh:CountPoints() - 1 do
        if mesh:Point(i).fSelected then
            mesh:Point(i).fParent = id
        end
    end
    context.document:Refresh()
    context:UpdateUI()
end

function QK_BindPoints:DoLayout(context, row)
    row:AddChild(QK.GUI.Button(VEXO.Localize("/Tools/Options/Release=Release"), kReleaseOption))
end

function QK_BindPoints:HandleMessage(context, view, code)
    local layer = Target(context)
    if code == kReleaseOption and layer ~= nil then
        Bind(context, layer, kNoBone)
    end
end

function QK_BindPoints:OnMouseDown(context, event)
    self.from = nil
    local layer, bones = Target(context)
    if layer == nil then
        return
    end
    if event.altKey then
        Bind(context, layer, kNoBone)
        return
    end
    local id = PV.BoneAt(context, bones, event.pt)
    if id >= 0 then
        Bind(context, layer, id)
        return
    end
    self.from = PV.CopyPoint(event.pt)
    self.to = self.from
    self.extend = event.shiftKey
end

function QK_BindPoints:OnMouseMoved(context, event)
    if self.from ~= nil then
        self.to = PV.CopyPoint(event.pt)
        context.view:DrawMe()
    end
end

--- Selecting the points in the box is no undo step.
function QK_BindPoints:OnMouseUp(context, event)
    local from = PV.Take(self, "from")
    local layer = Target(context)
    if from == nil or layer == nil then
        return
    end
    local mesh = layer:Mesh()
    local matrix = PV.LayerMatrix(context, layer)
    local left, right = math.min(from.x, event.pt.x), math.max(from.x, event.pt.x)
    local top, bottom = math.min(from.y, event.pt.y), math.max(from.y, event.pt.y)
    for i = 0, mesh:CountPoints() - 1 do
        local point = mesh:Point(i)
        local seen = PV.Screen(context.view, matrix, point.fPos)
        local inside = seen.x >= left and seen.x <= right and seen.y >= top and seen.y <= bottom
        point.fSelected = inside or (self.extend and point.fSelected)
    end
    context:UpdateUI()
    context.view:DrawMe()
end

function QK_BindPoints:DrawMe(context, view)
    local layer = Target(context)
    if layer == nil then
        return
    end
    PV.DrawBones(context, view)
    PV.DrawPoints(context, view, layer)
    if self.from ~= nil then
        PV.FeedbackColor(view)
        local a, b = self.from, self.to
        local corners = {}
        for _, c in ipairs({{a.x, a.y}, {b.x, a.y}, {b.x, b.y}, {a.x, b.y}}) do
            local p = PV.New(QK.Point)
            p:Set(c[1], c[2])
            corners[#corners + 1] = p
        end
        PV.DrawPixelPolyline(view:Graphics(), corners)
    end
end
