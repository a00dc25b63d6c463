#include <string_view>

#include "base/message/qk_message.h"
#include "gui/widgets/qk_alert.h"
#include "script/gui/gui_families.h"
#include "script/gui/gui_package.h"
#include "script/gui/interface_thread.h"
#include "script/gui/qk_simple_dialog.h"
#include "script/host/qk_lua.h"

namespace {

constexpr std::string_view kSimpleDialogSource = R"(
function QK.GUI.SimpleDialog(title, subClass)
    local dialog = QK.GUI.QK_SimpleDialog:new(title)
    for key, value in pairs(subClass) do
        dialog[key] = value
    end
    QK.GUI.SimpleDialogRegister(dialog)
    return dialog
end)";

/// Keeps the path that a file panel reports.
class QKi_OpenSaveHandler : public QK_Handler {
public:
    static constexpr int kPathChosen = MSG_INNER_CONTROL;

    void HandleMessage(QK_Message* message) override {
        if (message->fWhat == kPathChosen)
            fPath = message->GetString("path");
    }

    std::string fPath;
};

std::string QK_OpenFileDialog(const char* title) {
    RequireInterfaceThread();
    QKi_OpenSaveHandler handler;
    QK_App::OpenFileDialog(QK_Lua::GetMainWnd(), title, &handler, handler.kPathChosen);
    return handler.fPath;
}

std::string QK_SaveFileDialog(const char* title) {
    RequireInterfaceThread();
    QKi_OpenSaveHandler handler;
    QK_App::SaveFileDialog(QK_Lua::GetMainWnd(), title, &handler, handler.kPathChosen);
    return handler.fPath;
}

int Alert(unsigned kind, const char* message, const char* informative, const char* extra, const char* button1,
          const char* button2, const char* button3) {
    RequireInterfaceThread();
    return QK_DoAlert(QK_Lua::GetActiveWindow(), kind, message, informative, extra, button1, button2, button3);
}

LuaCreated<QK_SimpleDialog> NewDialog(const char* title) {
    RequireInterfaceThread();
    return {new QK_SimpleDialog(title)};
}

/// A dialog in a window is that window's to delete.
QK_SimpleDialog& NotShowing(QK_SimpleDialog& dialog) {
    RequireInterfaceThread();
    if (dialog.Window())
        throw std::runtime_error("the dialog is showing");
    return dialog;
}

/// Its destruction detaches its Lua value.
void DeleteDialog(QK_SimpleDialog& self) {
    RequireInterfaceThread();
    if (self.DialogWnd())
        self.DismissDialog();
    else
        delete &NotShowing(self);
}

bool Validate(QK_SimpleDialog&, QK_TextControl* field, float min, float max) {
    return QK_Dialog::ValidateFloat(field, min, max);
}

/// Takes any number of arguments, of which the last is the script's object.
int QKi_SimpleDialogRegister(lua_State* state) {
    tolua_Error error{1, false, LuaTypeName<QK_SimpleDialog>()};
    if (!tolua_isusertype(state, 1, error.type, false, &error) || !LuaObjectAt(state, 1))
        tolua_error(state, "#ferror in function 'SimpleDialogRegister'.", &error);
    static_cast<QK_SimpleDialog*>(LuaObjectAt(state, 1))->SetState(state);
    return 0;
}

}  // namespace

void BindDialogs(LuaModule& gui) {
    lua_State* state = gui.State();
    gui.Function("OpenFile", QK_OpenFileDialog)
        .Function("SaveFile", QK_SaveFileDialog)
        .Function("Alert", Alert, {nullptr, nullptr, "OK", nullptr, nullptr});

    LuaDeclareBase(state, LuaTypeName<QK_Dialog>());
    LuaClass<QK_SimpleDialog, QK_Dialog>(gui, "QK_SimpleDialog")
        .ClassFunction("new", NewDialog)
        .Method("delete", DeleteDialog)
        .Collectable()
        .Method("GetLayout", &QK_SimpleDialog::GetLayout)
        .Method("DoModal", [](QK_SimpleDialog& self) { return NotShowing(self).DoModal(); })
        .Method("DoModeless",
                [](QK_SimpleDialog& self) {
                    RequireInterfaceThread();
                    self.DoModeless(true);
                })
        .Method({"Validate", "ValidateFloat"}, Validate);

    luaL_loadbuffer(state, kSimpleDialogSource.data(), kSimpleDialogSource.size(), "tolua: embedded Lua code");
    lua_call(state, 0, 0);
}

void qk_gui_register_extras(lua_State* state) {
    lua_pushglobaltable(state);
    for (const char* module : {"QK", "GUI"})
        luaL_getsubtable(state, -1, module);
    lua_pushcfunction(state, QKi_SimpleDialogRegister);
    lua_setfield(state, -2, "SimpleDialogRegister");
    lua_pop(state, 3);
}
