/*
 * Builds the script package `QK`. `tolua_pkg_qk_open` hands the opener to `LuaOpenPackage`, and
 * the opener creates the module and passes it through the four binders in turn, each adding its
 * own family to the same table.
 */
#include "script/qk/qk_package.h"

#include "base/math/qk_math.h"
#include "base/text/qk_string.h"
#include "base/thread/qk_thread.h"
#include "script/binder/lua_binder.h"
#include "script/binder/lua_package.h"

namespace {

void BindString(LuaModule& qk) {
    LuaClass<QK_String>(qk, "String")
        .New<const char*>()
        .New<const QK_String&>()
        .Constructible()
        .Method("Buffer", Pick<const char*() const>(&QK_String::Buffer))
        .Method("Set", [](QK_String& self, const char* text) { self.Set(text); });
}

void BindFunctions(LuaModule& qk) {
    // Round goes half away from zero: 2.5 becomes 3.0 and gives 3, -2.5 becomes -3.0 and gives -3.
    // Clamp tests `low` first, so `low` wins for a small x even if the bounds are crossed.
    qk.Function("Beep", [] { QK_Beep(); })
        .Function("Snooze", QK_Snooze)
        .Function("Round", [](float x) { return TruncateToInt(x > 0 ? x + 0.5f : x - 0.5f); })
        .Function("Clamp", [](float x, float low, float high) { return x < low    ? low
                                                                       : high < x ? high
                                                                                  : x; })
        .Function("Lerp", QK_Math::Lerp)
        .Function("Slerp", QK_Math::Slerp);
}

}  // namespace

int luaopen_pkg_qk(lua_State* state) {
    LuaModule qk(LuaModule(state), "QK");
    BindColors(qk);
    BindString(qk);
    BindGeometry(qk);
    BindFunctions(qk);
    return 1;
}

int tolua_pkg_qk_open(lua_State* state) {
    return LuaOpenPackage(state, luaopen_pkg_qk, "pkg_qk");
}
