#pragma once

#include "script/binder/lua_type_name.h"

class QK_Lua;
class VexoLayer;

/// The work of `EngineHost::RunLayerScript`: runs the layer's script file on first use, then calls the function
/// `LayerScript` that it defined with `argument`, which the script can use only until it returns. Any thread may call
/// this; the Lua lock lets one in at a time. False when no function ran.
bool CallLayerScript(QK_Lua& lua, VexoLayer& layer, void* argument, const char* argumentType);

template <class T>
bool CallLayerScript(QK_Lua& lua, VexoLayer& layer, T& argument) {
    return CallLayerScript(lua, layer, &argument, LuaTypeName<T>());
}
