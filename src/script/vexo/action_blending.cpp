/*
 * Lets a script blend poses from parallel Lua tables. Each form copies `count` entries of its
 * tables into vectors, passes their raw arrays to the layer, then stores the entries back under
 * the same keys.
 */
#include "script/vexo/action_blending.h"

#include <vector>

#include "engine/layer/base/vexo_layer.h"

namespace {

// `tolua_error` raises a Lua error and does not return, so callers need no exit path after it.
void RefuseArgument(lua_State* state, tolua_Error detail) {
    tolua_error(state, "#ferror in function 'BlendActions'.", &detail);
}

template <class T>
bool IsOnTop(lua_State* state) {
    // `tolua_isusertype` lets nil through, hence the extra test for an object. For numbers,
    // `lua_isnumber` also takes a string such as "0.5".
    tolua_Error ignored;
    if constexpr (LuaObject<T>)
        return tolua_isusertype(state, lua_gettop(state), LuaTypeName<const T>(), false, &ignored) &&
               LuaObjectAt(state, -1);
    else
        return lua_isnumber(state, -1);
}

template <class T>
std::vector<T> ReadEntries(lua_State* state, LuaTableValue table, int count) {
    // Counted as the script passes them: self, frame, relative or mode, count.
    constexpr int kCountArgument = 4;
    if (count < 0)
        RefuseArgument(state, {kCountArgument, false, "count"});
    std::vector<T> entries;
    for (int i = 0; i < count; ++i) {
        // Lua keys start at 1, so i = 0 reads key 1. A number table shorter than `count` yields
        // nil and is refused.
        lua_rawgeti(state, table.index, i + 1);
        if (!IsOnTop<T>(state))
            RefuseArgument(state, {table.index, true, LuaObject<T> ? "QK_String" : "number"});
        entries.push_back(LuaArgument<T>(state, -1).Pass());
        lua_pop(state, 1);
    }
    return entries;
}

template <class T>
void WriteEntries(lua_State* state, LuaTableValue table, const std::vector<T>& entries) {
    for (int i = 0; i < int(entries.size()); ++i) {
        LuaResult<T>::Push(state, entries[i]);
        // `lua_rawseti` pops the pushed value, so the stack keeps its height.
        lua_rawseti(state, table.index, i + 1);
    }
}

}  // namespace

void BlendActionTables(VexoLayer& layer, int frame, bool relative, int count, LuaTableValue names,
                       LuaTableValue weights, lua_State* state) {
    const auto nameList = ReadEntries<QK_String>(state, names, count);
    const auto weightList = ReadEntries<float>(state, weights, count);
    layer.BlendPoses(frame, relative, count, nameList.data(), weightList.data());
    WriteEntries(state, names, nameList);
    WriteEntries(state, weights, weightList);
}

void BlendActionTablesWithMode(VexoLayer& layer, int frame, int mode, int count, LuaTableValue names,
                               LuaTableValue weights, LuaTableValue settings, lua_State* state) {
    const auto nameList = ReadEntries<QK_String>(state, names, count);
    const auto weightList = ReadEntries<float>(state, weights, count);
    const auto settingList = ReadEntries<int>(state, settings, count);
    layer.BlendPosesWithMode(frame, mode, count, nameList.data(), weightList.data(), settingList.data());
    WriteEntries(state, names, nameList);
    WriteEntries(state, weights, weightList);
    WriteEntries(state, settings, settingList);
}
