#pragma once

#include <type_traits>

#include "app/tools/script.h"
#include "app/tools/script_manager.h"

// The one way in which script objects call their tables. Included by the classes of script objects only.

namespace script_call {

inline void Push(QK_Lua& lua, bool value) {
    lua.AddArgument(value);
}

inline void Push(QK_Lua& lua, int value) {
    lua.AddArgument(value);
}

template <class T>
void Push(QK_Lua& lua, T* object) {
    lua.AddObjectArgument(object);
}

}  // namespace script_call

template <class Result, class... Arguments>
long Script::Ask(const char* function, Then then, Result* out, Arguments... arguments) {
    QK_Lua& lua = *fManager;
    if (lua.PrepareToCallObject(fTableName, function) != QK_Lua::kSuccess)
        return QK_Lua::kNoFunction;
    (script_call::Push(lua, arguments), ...);
    if constexpr (std::is_void_v<Result>)
        lua.CompleteCall();
    else
        lua.CompleteCall(out);
    if (then == Then::Collect)
        lua.CollectGarbage();
    return QK_Lua::kSuccess;
}
