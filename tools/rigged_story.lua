-- A small rigged story for trying the bone tools by hand, since the program itself makes no bones: open this file
-- in the program (File > Open, or its path on the command line) and it builds, in a new story's first panel, a bone
-- layer "Rig" with a two-bone arm, the layer "Arm" whose points are bound to the two bones, and the layer "Hand",
-- bound to no bone, for Bind Layer. Save the story to keep it.

--- A vector layer with a closed, filled outline through the points, given in the layer's own coordinates.
local function Outline(context, name, points, fill)
    local layer = context:LayerAsVector(context:CreateNewLayer(VEXO.LT_VECTOR))
    layer:SetName(name)
    local mesh = layer:Mesh()
    local v = QK.Vector2:new_local()
    tolua.takeownership(v)
    v:Set(points[1][1], points[1][2])
    mesh:AddLonePoint(v, 0)
    for i = 2, #points do
        v:Set(points[i][1], points[i][2])
        mesh:AppendPoint(v, 0)
    end
    v:Set(points[1][1], points[1][2])
    mesh:AppendPoint(v, 0)
    mesh:WeldPoints(#points, 0, 0)
    mesh:SelectAll()
    -- The shape takes the drawing tools' fill, which is the user's: it is lent for the shape and given back.
    local lent = VEXO.VexoGlobals.ToolFillCol
    local toolFill = QK.ColorOps:RgbColor(lent.r, lent.g, lent.b, lent.a)
    VEXO.VexoGlobals.ToolFillCol = fill
    context:CreateShape(true)
    VEXO.VexoGlobals.ToolFillCol = toolFill
    mesh:SelectNone()
    return layer
end

--- A bone of `length` from `base`, at `angle` radians, in its parent's space (the layer's for a root bone).
local function AddBone(skeleton, parent, base, length, angle, name)
    local bone = skeleton:AddBone(0)
    bone:SetName(name)
    bone.fParent = parent
    bone.fLength = length
    local v = QK.Vector2:new_local()
    tolua.takeownership(v)
    v:Set(base[1], base[2])
    bone.fAnimPos:SetValue(0, v)
    bone.fPos = v
    bone.fAnimAngle:SetValue(0, angle)
    bone.fAngle = angle
    return bone
end

local function Colour(r, g, b)
    return QK.ColorOps:RgbColor(r, g, b)
end

function VexoScript(context)
    local doc = context.document
    local panel = context:LayerAsGroup(VEXO.PlixUtils:GetPanel(VEXO.PlixUtils:CurrentPage(doc), 0))
    context:SetSelLayer(panel:Layer(panel:CountLayers() - 1), false, true)
    local rig = context:LayerAsBone(context:CreateNewLayer(VEXO.LT_BONE))
    rig:SetName("Rig")

    local skeleton = rig:Skeleton()
    AddBone(skeleton, -1, {-0.5, 0.1}, 0.4, 0, "Upper")
    AddBone(skeleton, 0, {0.4, 0}, 0.4, 0, "Lower")
    skeleton:UpdateBoneMatrix()

    -- The arm runs along both bones, with points every 0.1 so that it bends at the elbow.
    local top, bottom = {}, {}
    for i = 0, 8 do
        local x = -0.5 + i * 0.1
        top[#top + 1] = {x, 0.15}
        bottom[#bottom + 1] = {0.3 - i * 0.1, 0.05}
    end
    local points = {}
    for _, p in ipairs(top) do points[#points + 1] = p end
    for _, p in ipairs(bottom) do points[#points + 1] = p end
    context:SetSelLayer(rig, false, true)
    local arm = Outline(context, "Arm", points, Colour(230, 180, 120))
    context:PlaceLayerInGroup(arm, rig, true)
    local mesh = arm:Mesh()
    for i = 0, mesh:CountPoints() - 1 do
        local point = mesh:Point(i)
        point.fParent = point.fPos.x < -0.1 and 0 or 1
    end

    context:SetSelLayer(arm, false, true)
    local hand = Outline(context, "Hand", {{0.3, 0.16}, {0.42, 0.16}, {0.42, 0.04}, {0.3, 0.04}}, Colour(200, 90, 60))
    context:PlaceLayerInGroup(hand, rig, true)

    skeleton:UpdateBoneMatrix()
    context:SetSelLayer(rig, false, true)
    doc:Refresh()
    doc:SetDirty()
    context:UpdateUI()
end
