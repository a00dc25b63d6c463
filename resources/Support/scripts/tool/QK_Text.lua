-- Click in a panel to write text there: the text dialog opens, and the new text layer stands where the click was.
ScriptName = "QK_Text"
QK_Text = {}

PV.Describe(QK_Text, "Text", "Click in a panel to add text there")

--- The panel under the pixel, or nil.
local function PanelAt(context, pt)
    local picked = context.view:PickGlobalLayer(pt, 3)
    if picked == nil then
        return nil
    end
    if VEXO.PlixUtils:IsPanel(picked) then
        return picked
    end
    return VEXO.PlixUtils:ParentPanel(picked)
end

function QK_Text:OnMouseDown(context, event)
    self.pt = PV.CopyPoint(event.pt)
end

--- Asks for the text; nil when the user cancels or types nothing. The dialog is kept in `QK_Text.dialog` while it is
--- open.
function QK_Text:AskForText()
    local methods = {}
    local typed = nil
    function methods:OnOK() typed = self.text:Value() end
    local dialog = QK.GUI.SimpleDialog("Text", methods)
    dialog.text = QK.GUI.TextControl(320, VEXO.VexoGlobals.InsertText.Text:Buffer(), 0, QK.GUI.FIELD_TEXT)
    dialog:GetLayout():AddChild(dialog.text)
    QK_Text.dialog = dialog
    local answer = dialog:DoModal()
    QK_Text.dialog = nil
    if answer ~= QK.GUI.MSG_OK or typed == nil or typed == "" then
        return nil
    end
    return typed
end

function QK_Text:OnMouseUp(context, event)
    local pt = self.pt
    self.pt = nil
    if pt == nil or context.document == nil then
        return
    end
    -- The text goes into the panel under the click, else onto the page.
    local panel = PanelAt(context, pt)
    local target = panel or PV.Page(context)
    if target == nil or not PV.CanEdit(context, target) then
        return
    end
    local typed = self:AskForText()
    if typed == nil or context.document == nil then
        return
    end
    context:SetSelLayer(target, false, true)
    local params = VEXO.VexoGlobals.InsertText
    params.Text:Set(typed)
    local layer = VEXO.PlixUtils:AddTextLayer(context.document, params)
    if layer == nil then
        return
    end
    local at = PV.PointIn(context, pt, layer:Parent())
    layer.fTranslation:SetValue(0, PV.Vec3(at.x, at.y, layer.fTranslation:GetValue(0).z))
    context:SetSelLayer(layer, false, true)
    context.document:Refresh()
    context:Click()
    context:UpdateUI()
end

function QK_Text:DrawMe(context, view)
    if self.pt ~= nil then
        PV.FeedbackColor(view)
        PV.DrawPixelSquare(view:Graphics(), self.pt, 4)
    end
end
