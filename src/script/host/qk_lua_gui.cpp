/*
 * Opens the GUI bindings on the host's state and answers which window is active.
 */
#include <mutex>

#include "gui/window/qk_app.h"
#include "script/gui/gui_package.h"
#include "script/host/qk_lua.h"

void QK_Lua::InitQK_GUI() {
    const std::lock_guard lock(gLuaLock);
    tolua_pkg_qk_gui_open(fState);
    qk_gui_register_extras(fState);
}

void QK_Lua::InitAll() {
    // `QK` goes first, as `QK.GUI` lies inside it.
    InitQK();
    InitQK_GUI();
}

QK_Wnd* QK_Lua::GetActiveWindow() {
    return QK_App::ActiveWindow();
}
