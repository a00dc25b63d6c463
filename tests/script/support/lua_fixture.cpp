/*
 * Runs test chunks under the Lua lock and collects console output for the fixture.
 */
#include "tests/script/support/lua_fixture.h"

#include <tolua.h>

#include <mutex>

namespace {

constexpr const char* kPrelude = R"(
    function raises(text, f, ...)
        local ok, message = pcall(f, ...)
        if ok or not message:find(text, 1, true) then
            error("expected <" .. text .. "> but got <" .. tostring(message) .. ">", 2)
        end
    end)";

}  // namespace

// The prelude is loaded separately, so errors count lines from the chunk's own start. Restoring
// the stack top drops any error value after its text is copied.
std::string RunLua(lua_State* state, const std::string& source) {
    const std::lock_guard lock(QK_Lua::gLuaLock);
    const int top = lua_gettop(state);
    std::string error;
    if (luaL_dostring(state, kPrelude) || luaL_loadbuffer(state, source.data(), source.size(), "=test") ||
        lua_pcall(state, 0, 0, 0))
        error = luaL_tolstring(state, -1, nullptr);
    lua_settop(state, top);
    return error;
}

LuaFixture::LuaFixture()
    : fConsoleBefore(QK_Lua::SetConsole([this](const char* text, rgb_color) { fConsole.emplace_back(text); })) {
    fLua.InitQK();
}

// The installed console function captures this fixture, so it must not outlive it.
LuaFixture::~LuaFixture() {
    QK_Lua::SetConsole(fConsoleBefore);
}
