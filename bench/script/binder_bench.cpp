/*
 * Times 100000 calls of the bound Vector2 Dot from Lua against as many calls of a stub written
 * directly on the tolua API, and reports the ratio of their best times.
 */
#include <tolua.h>

#include "base/math/qk_vector2.h"
#include "bench/ratio.h"
#include "tests/script/support/lua_fixture.h"

namespace {

int HandWrittenDot(lua_State* state) {
    tolua_Error error;
    if (!tolua_isusertype(state, 1, "const QK_Vector2", false, &error) ||
        !tolua_isusertype(state, 2, "const QK_Vector2", false, &error) || !tolua_isnoobj(state, 3, &error))
        tolua_error(state, "#ferror in function 'Dot'.", &error);
    const auto* self = static_cast<QK_Vector2*>(tolua_tousertype(state, 1, nullptr));
    const auto* other = static_cast<QK_Vector2*>(tolua_tousertype(state, 2, nullptr));
    tolua_pushnumber(state, self->Dot(*other));
    return 1;
}

void BoundCallOverHandWrittenStub(benchmark::State& state) {
    QK_Lua lua;
    lua.InitQK();
    lua_register(lua, "HandWrittenDot", HandWrittenDot);
    // Both sides run this same loop, so its cost is in both times; the local v keeps global
    // lookups out of it.
    RunLua(lua, "v = QK.Vector2:new() function Repeat(f) local v = v for i = 1, 100000 do f(v, v) end end");
    ReportRatio(
        state, [&] { RunLua(lua, "Repeat(v.Dot)"); }, [&] { RunLua(lua, "Repeat(HandWrittenDot)"); });
}
BENCHMARK(BoundCallOverHandWrittenStub);

}  // namespace
