-- Shared code for the tools and menu commands. Utility scripts run before all other scripts, and what they define
-- stays for them. Each function takes the script interface that the callback received as `context`.

PV = PV or {}

--- Whether the layer may be changed. When it may not, the user is told why.
function PV.CanEdit(context, layer)
    return layer ~= nil and not context:CheckIfLocked(layer, true)
end

--- Records one undo step for the layer and marks the document changed; false when the layer may not be changed.
--- Call it once when a drag begins, so that one drag is one step.
function PV.BeginEdit(context, layer)
    if context.document == nil or not PV.CanEdit(context, layer) then
        return false
    end
    context.document:PrepUndo(layer)
    context.document:SetDirty()
    return true
end

--- A copy of a vector, such as an event's `vec`, which the next event overwrites.
function PV.Copy(vector)
    return vector * 1
end

--- Keys the selected points of a vector layer (nil: the current one) at the current frame, and tells the timeline.
function PV.KeyPoints(context, layer)
    context:AddPointKeyframe(context.frame, layer)
    context:UpdateSelectedChannels()
end
