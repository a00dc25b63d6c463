/*
 * Forwards the events of a tool to functions of the same names in its script. Load comes first: it
 * reads the label and the mouse move setting, and decides whether the tool is one-click. After
 * that, most calls pass their arguments on and return the script's result, while Run and
 * ChangeTool go through CallAndCheckLayer instead.
 */
#include "app/tools/tool_script.h"

#include "app/tools/input_device_event.h"
#include "app/tools/key_event.h"
#include "app/tools/mouse_event.h"
#include "app/tools/script_call.h"
#include "gfx/image/qk_color_ops.h"
#include "gui/window/qk_cursor.h"
#include "gui/window/qk_layout_view.h"

ToolScript::ToolScript(ScriptManager* manager)
    : Script(manager), fLabel("<No Label>"), fColor(QK_ColorOps::WidgetFill) {}

// Defined here, where QK_Cursor is a complete type, because the header only declares it and the
// unique pointer must be able to delete it.
ToolScript::~ToolScript() = default;

long ToolScript::Load(const char* tableName) {
    Script::Load(tableName);
    AskText("UILabel", fLabel);
    Ask("NonDragMouseMove", Then::Nothing, &fNonDragMouseMove);
    // The name must stay the same as the one that OnMouseDown calls, or tools would be taken for
    // one-click by mistake.
    fIsOneClick = !fManager->ObjectSupportsFunction(fTableName, "OnMouseDown");
    return 0;
}

long ToolScript::Run(ScriptInterface* scriptInterface) {
    return CallAndCheckLayer("Run", scriptInterface);
}

void ToolScript::ChangeTool(ScriptInterface* scriptInterface) {
    CallAndCheckLayer("ChangeTool", scriptInterface);
}

long ToolScript::OnMouseDown(ScriptInterface* scriptInterface, MouseEvent* event) {
    return Call("OnMouseDown", Then::Collect, scriptInterface, event);
}

long ToolScript::OnMouseMoved(ScriptInterface* scriptInterface, MouseEvent* event) {
    return Call("OnMouseMoved", Then::Collect, scriptInterface, event);
}

long ToolScript::OnMouseUp(ScriptInterface* scriptInterface, MouseEvent* event) {
    return Call("OnMouseUp", Then::Collect, scriptInterface, event);
}

long ToolScript::OnKeyDown(ScriptInterface* scriptInterface, ToolKeyEvent* event) {
    return Call("OnKeyDown", Then::Collect, scriptInterface, event);
}

bool ToolScript::OnInputDeviceEvent(ScriptInterface* scriptInterface, InputDeviceEvent* event) {
    // Starts as false, so the touch frame counts as not taken unless the script answers otherwise.
    bool consumed = false;
    Ask("OnInputDeviceEvent", Then::Collect, &consumed, scriptInterface, event);
    return consumed;
}

long ToolScript::DrawMe(ScriptInterface* scriptInterface, PlixView* view) {
    return Call("DrawMe", Then::Collect, scriptInterface, view);
}

bool ToolScript::DeleteSelection(ScriptInterface* scriptInterface) {
    // Without an answer from the script this stays false, and the Delete key then applies to the
    // layer.
    bool deleted = false;
    Ask("DeleteSelection", Then::Collect, &deleted, scriptInterface);
    return deleted;
}

long ToolScript::HandleMessage(ScriptInterface* scriptInterface, PlixView* view, int code) {
    return Call("HandleMessage", Then::Collect, scriptInterface, view, code);
}

void ToolScript::DoLayout(ScriptInterface* scriptInterface, QK_LayoutView* row) {
    Call("DoLayout", Then::Collect, scriptInterface, row);
}

void ToolScript::UpdateWidgets(ScriptInterface* scriptInterface) {
    Call("UpdateWidgets", Then::Collect, scriptInterface);
}
