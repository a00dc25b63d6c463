#pragma once

#include <type_traits>

#include "app/tools/script.h"
#include "app/tools/script_manager.h"

class InputDeviceEvent;
class ScriptInterface;
class ScriptPrefs;
class ToolKeyEvent;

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

/// What callers make for one call only, mostly on their stack. A script may keep one, for the callbacks of a
/// modeless dialog for instance, and must find it gone afterwards.
template <class T>
inline constexpr bool kLentForOneCall = std::is_same_v<T, ScriptInterface> || std::is_same_v<T, ScriptPrefs> ||
                                        std::is_same_v<T, ToolKeyEvent> || std::is_same_v<T, InputDeviceEvent>;

template <class T>
void EndLoan(QK_Lua& lua, T argument) {
    if constexpr (std::is_pointer_v<T> && kLentForOneCall<std::remove_pointer_t<T>>) {
        if (argument)
            lua.EndLoan(argument);
    }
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
    (script_call::EndLoan(lua, arguments), ...);
    if (then == Then::Collect)
        lua.CollectGarbage();
    return QK_Lua::kSuccess;
}
