-- A tool without OnMouseDown, which runs when it is picked: it selects the layer below the selected one.
ScriptName = "TestOneClick"
TestOneClick = {}

function TestOneClick:Run(context)
    runs = (runs or 0) + 1
    if context.document:CountLayers() > 1 then
        context:SetSelLayer(context.document:Layer(0))
    end
end
