#include "script/vexo/layer_script.h"

#include <mutex>
#include <stdexcept>

#include "base/util/scope_guard.h"
#include "engine/layer/base/vexo_layer.h"
#include "script/binder/lua_handles.h"
#include "script/host/qk_lua.h"

namespace {

constexpr const char* kFunction = "LayerScript";

/// Layer scripts running on this thread: one may make another layer evaluate.
thread_local int tRunningLayerScripts = 0;

/// Every file defines the same global, so each layer keeps the function under a name of its own.
void LoadLayerScript(QK_Lua& lua, VexoLayer& layer) {
    // Set first: the file may itself make the layer evaluate.
    layer.fLayerScriptLoaded = true;
    layer.fLayerScriptFunction = "";
    // A file without the function must not inherit that of the file before it.
    lua.ClearGlobal(kFunction);

    const QK_String name = QK_String::StringWithFormat("LS_%p", static_cast<void*>(&layer));
    lua.MarkStack();
    if (lua.DoFile(layer.LayerScript(), false) == QK_Lua::kSuccess &&
        lua.RenameGlobal(kFunction, name) == QK_Lua::kSuccess)
        layer.fLayerScriptFunction = name;
    lua.RestoreStack();
}

}  // namespace

bool IsLayerScriptRunning() {
    return tRunningLayerScripts > 0;
}

void RequireOutsideLayerScript() {
    // The layers are being walked as the story is drawn: one that went or came would break the walk.
    if (IsLayerScriptRunning())
        throw std::runtime_error(
            "a layer script cannot add, remove or move layers, undo, or open, save or close a story");
}

bool CallLayerScript(QK_Lua& lua, VexoLayer& layer, void* argument, const char* argumentType) {
    if (*layer.LayerScript() == '\0')
        return false;
    const std::lock_guard lock(QK_Lua::gLuaLock);
    if (!layer.fLayerScriptLoaded)
        LoadLayerScript(lua, layer);
    if (layer.fLayerScriptFunction.IsEmpty() || !layer.Doc() ||
        lua.PrepareToCallFunction(layer.fLayerScriptFunction) != QK_Lua::kSuccess)
        return false;

    lua.AddArgument(argument, argumentType);
    ++tRunningLayerScripts;
    const ScopeGuard running([] { --tRunningLayerScripts; });
    lua.CompleteCall();
    LuaDetach(lua, argument);
    lua.CollectGarbage();
    return true;
}
