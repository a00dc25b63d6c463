-- A tool that starts a curve where the mouse goes down, keys it at the current frame, and logs every callback.
ScriptName = "TestAddPoint"
TestAddPoint = {}
calls = {}

function TestAddPoint:Name() return "Add Point (test)" end
function TestAddPoint:UILabel() return "Test: add a point" end
function TestAddPoint:Description() return "Click to add a point" end

function TestAddPoint:OnMouseDown(context, event)
    table.insert(calls, "down " .. event.pt.x .. " " .. event.pt.y)
    local mesh = context:Mesh()
    if mesh == nil or not PV.BeginEdit(context, context.layer) then
        return
    end
    -- New points are selected, and so are keyed.
    mesh:SelectNone()
    mesh:AddPoint(PV.Copy(event.vec), -1, context.layerFrame)
    PV.KeyPoints(context)
    samePlace = event.pt.x == event.startPt.x and event.pt.y == event.startPt.y
end

function TestAddPoint:OnMouseMoved(context, event)
    table.insert(calls, "moved " .. event.pt.x .. " " .. event.pt.y .. " from " .. event.startPt.x)
end

function TestAddPoint:OnMouseUp(context, event)
    table.insert(calls, "up " .. event.pt.x .. " " .. event.pt.y)
end

function TestAddPoint:DrawMe(context, view)
    drawnIn = view
end
