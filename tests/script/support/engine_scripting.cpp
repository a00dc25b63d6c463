/*
 * Prepares a host for engine tests by opening the packages and defining short constructors in Lua.
 * The vectors they make belong to the collector, whereas a lent object stays with its C++ owner
 * and must outlive its use by scripts.
 */
#include "tests/script/support/engine_scripting.h"

#include <tolua.h>

#include "script/vexo/vexo_package.h"

void OpenEngineScripting(QK_Lua& lua) {
    lua.InitAll();
    tolua_pkg_vexo_open(lua);
    EXPECT_EQ(RunLua(lua, R"(
        local function made(class, ...)
            local object = class:new_local()
            tolua.takeownership(object)
            object:Set(...)
            return object
        end
        function vec(x, y) return made(QK.Vector2, x, y) end
        function vec3(x, y, z) return made(QK.Vector3, x, y, z) end
        function rgb(r, g, b) return QK.ColorOps:RgbColor(r, g, b) end)"),
              "");
}

void LendObject(lua_State* state, const char* name, void* object, const char* type) {
    LuaPushNew(state, object, type, nullptr);
    lua_setglobal(state, name);
}
