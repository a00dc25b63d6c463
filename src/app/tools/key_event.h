#pragma once

#include <optional>

#include "base/text/qk_string.h"
#include "script/binder/lua_type_name.h"

class PlixView;

/// A key press for the current tool. Scripts know it as KeyEvent; in C++ that name is the platform's.
class ToolKeyEvent {
public:
    PlixView* view = nullptr;                   ///< The current edit view; not owned.
    std::optional<QK_String> key{QK_String()};  ///< The key as a one-character text; a script may take it away.
    int keyCode = 0;                            ///< A character, or a negative KEY_ code.
    bool shiftKey = false;
    bool ctrlKey = false;  ///< Command.
    bool altKey = false;   ///< Option.
};

LUA_TYPE_NAME(ToolKeyEvent, "KeyEvent")
