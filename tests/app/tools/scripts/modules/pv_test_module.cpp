// A compiled Lua module, for the tests of the scripts folders' "modules". Lua here is built as C++, so only the
// entry point that `require` looks up has C linkage.

#include <lauxlib.h>
#include <lua.h>

namespace {

int Twice(lua_State* state) {
    lua_pushnumber(state, 2 * luaL_checknumber(state, 1));
    return 1;
}

}  // namespace

extern "C" int luaopen_pv_test_module(lua_State* state) {
    lua_newtable(state);
    lua_pushcfunction(state, Twice);
    lua_setfield(state, -2, "twice");
    return 1;
}
