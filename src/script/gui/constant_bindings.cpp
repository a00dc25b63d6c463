#include "gfx/draw/qk_graphics.h"
#include "gui/widgets/qk_alert.h"
#include "gui/widgets/qk_text_control.h"
#include "gui/window/framework_messages.h"
#include "gui/window/qk_layout_view.h"
#include "script/gui/gui_families.h"

namespace {

void BindKeyCodes(LuaModule& gui) {
    gui.Constant("KEY_RETURN", KEY_RETURN)
        .Constant("KEY_ESCAPE", KEY_ESCAPE)
        .Constant("KEY_TAB", KEY_TAB)
        .Constant("KEY_BACKSPACE", KEY_BACKSPACE)
        .Constant("KEY_DELETE", KEY_DELETE)
        .Constant("KEY_HOME", KEY_HOME)
        .Constant("KEY_END", KEY_END)
        .Constant("KEY_PAGEUP", KEY_PAGEUP)
        .Constant("KEY_PAGEDOWN", KEY_PAGEDOWN)
        .Constant("KEY_LEFT", KEY_LEFT)
        .Constant("KEY_UP", KEY_UP)
        .Constant("KEY_RIGHT", KEY_RIGHT)
        .Constant("KEY_DOWN", KEY_DOWN)
        .Constant("KEY_F1", KEY_F1)
        .Constant("KEY_F2", KEY_F2)
        .Constant("KEY_F3", KEY_F3)
        .Constant("KEY_F4", KEY_F4)
        .Constant("KEY_F5", KEY_F5)
        .Constant("KEY_F6", KEY_F6)
        .Constant("KEY_F7", KEY_F7)
        .Constant("KEY_F8", KEY_F8)
        .Constant("KEY_F9", KEY_F9)
        .Constant("KEY_F10", KEY_F10)
        .Constant("KEY_F11", KEY_F11)
        .Constant("KEY_F12", KEY_F12);
}

}  // namespace

void BindGuiConstants(LuaModule& gui) {
    BindKeyCodes(gui);
    gui.Constant("VIEW_MODE_PIXEL", VIEW_MODE_PIXEL)
        .Constant("VIEW_MODE_VECTOR", VIEW_MODE_VECTOR)
        .Constant("FOLLOW_LEFT", FOLLOW_LEFT)
        .Constant("FOLLOW_TOP", FOLLOW_TOP)
        .Constant("FOLLOW_RIGHT", FOLLOW_RIGHT)
        .Constant("FOLLOW_BOTTOM", FOLLOW_BOTTOM)
        .Constant("DEFAULT_PADDING", DEFAULT_PADDING)
        .Constant("DEFAULT_INDENT", DEFAULT_INDENT)
        .Constant("ALIGN_LEFT", ALIGN_LEFT)
        .Constant("ALIGN_TOP", ALIGN_TOP)
        .Constant("ALIGN_CENTER", ALIGN_CENTER)
        .Constant("ALIGN_RIGHT", ALIGN_RIGHT)
        .Constant("ALIGN_BOTTOM", ALIGN_BOTTOM)
        .Constant("ALIGN_FILL", ALIGN_FILL)
        .Constant("FIELD_TEXT", FIELD_TEXT)
        .Constant("FIELD_INT", FIELD_INT)
        .Constant("FIELD_FLOAT", FIELD_FLOAT)
        .Constant("FIELD_UINT", FIELD_UINT)
        .Constant("FIELD_UFLOAT", FIELD_UFLOAT)
        .Constant("FIELD_NODIGITS", FIELD_NODIGITS)
        .Constant("MSG_OK", MSG_OK)
        .Constant("MSG_CANCEL", MSG_CANCEL)
        .Constant("ALERT_INFO", ALERT_INFO)
        .Constant("ALERT_WARNING", ALERT_WARNING)
        .Constant("ALERT_QUESTION", ALERT_QUESTION);
}
