#pragma once

#include "script/binder/lua_type_name.h"

class QK_Lua;
class VexoLayer;

/// The work of `EngineHost::RunLayerScript`: runs the layer's script file on first use, then calls the function
/// `LayerScript` that it defined with `argument`, which the script can use only until it returns. Any thread may call
/// this; the Lua lock lets one in at a time. False when no function ran.
bool CallLayerScript(QK_Lua& lua, VexoLayer& layer, void* argument, const char* argumentType);

/// Whether a layer script is running on this thread. It runs while its story is evaluated or drawn, so it may change
/// what its layers hold but not which layers there are, nor which story is open.
bool IsLayerScriptRunning();

/// Raises a script error in a layer script: for the calls that add, remove, move or replace layers, or that open,
/// save or close a story.
void RequireOutsideLayerScript();

template <class T>
bool CallLayerScript(QK_Lua& lua, VexoLayer& layer, T& argument) {
    return CallLayerScript(lua, layer, &argument, LuaTypeName<T>());
}

template <auto kFunction, class Result, class... Parameters>
Result OutsideLayerScript(Parameters... arguments) {
    RequireOutsideLayerScript();
    return kFunction(arguments...);
}

template <auto kFunction, class Result, class... Parameters>
constexpr auto OutsideLayerScriptFor(Result (*)(Parameters...)) {
    return &OutsideLayerScript<kFunction, Result, Parameters...>;
}

/// The bound function, refused with a script error while a layer script runs.
template <auto kFunction>
inline constexpr auto kOutsideLayerScript = OutsideLayerScriptFor<kFunction>(kFunction);
