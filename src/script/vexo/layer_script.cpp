#include "script/vexo/layer_script.h"

#include <lauxlib.h>
#include <lua.h>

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

/// Lua instructions between two looks at a layer script's budget.
constexpr int kBudgetStep = 1 << 20;
/// A layer script runs once a frame for each layer that has it; one that takes some 256 million instructions, a second
/// or more, at a time would leave the window no time for anything else, and one that never returns would keep it for
/// good.
constexpr int kBudgetSteps = 256;

/// Steps that the layer script running on this thread has left, and its file.
thread_local int tStepsLeft = 0;
thread_local const char* tScript = "";

void SpendStep(lua_State* state, lua_Debug*) {
    if (--tStepsLeft > 0)
        return;
    // From now on every instruction raises the error, so that a script that catches it cannot go on.
    lua_sethook(state, SpendStep, LUA_MASKCOUNT, 1);
    luaL_error(state, "%s: the layer script ran for too long, and was stopped; it runs no more on this layer", tScript);
}

/// Stops a layer script, or the file that defines it, that runs past its budget: `Spent` tells. The hook it replaces,
/// that of a layer script that made this layer evaluate, comes back after, with its steps.
class StepBudget {
public:
    StepBudget(lua_State* state, const char* script)
        : fState(state),
          fFormerHook(lua_gethook(state)),
          fFormerMask(lua_gethookmask(state)),
          fFormerCount(lua_gethookcount(state)),
          fFormerSteps(tStepsLeft),
          fFormerScript(tScript) {
        tStepsLeft = kBudgetSteps;
        tScript = script;
        lua_sethook(state, SpendStep, LUA_MASKCOUNT, kBudgetStep);
    }
    ~StepBudget() {
        lua_sethook(fState, fFormerHook, fFormerMask, fFormerCount);
        tStepsLeft = fFormerSteps;
        tScript = fFormerScript;
    }
    StepBudget(const StepBudget&) = delete;
    StepBudget& operator=(const StepBudget&) = delete;

    bool Spent() const { return tStepsLeft <= 0; }

private:
    lua_State* fState;
    lua_Hook fFormerHook;
    int fFormerMask;
    int fFormerCount;
    int fFormerSteps;
    const char* fFormerScript;
};

/// Every file defines the same global, so each layer keeps the function under a name of its own.
void LoadLayerScript(QK_Lua& lua, VexoLayer& layer) {
    // Set first: the file may itself make the layer evaluate.
    layer.fLayerScriptLoaded = true;
    layer.fLayerScriptFunction = "";
    // A file without the function must not inherit that of the file before it.
    lua.ClearGlobal(kFunction);

    const QK_String name = QK_String::StringWithFormat("LS_%p", static_cast<void*>(&layer));
    lua.MarkStack();
    const StepBudget budget(lua.State(), layer.LayerScript());
    if (lua.DoFile(layer.LayerScript(), false) == QK_Lua::kSuccess &&
        lua.RenameGlobal(kFunction, name) == QK_Lua::kSuccess)
        layer.fLayerScriptFunction = name;
    lua.RestoreStack();
}

/// Run again, it would ask for as much once a frame, and leave the rest of the program without.
void StopForWantOfMemory(QK_Lua& lua, VexoLayer& layer) {
    layer.fLayerScriptFunction = "";
    QK_Lua::PrintError(
        QK_String::StringWithFormat("%s: the layer script of \"%s\" ran out of memory, and was stopped; "
                                    "it runs no more on this layer",
                                    layer.LayerScript(), layer.Name()));
    // What it held is garbage now; the next script should not find it in the way.
    lua_gc(lua.State(), LUA_GCCOLLECT, 0);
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
    {
        const StepBudget budget(lua.State(), layer.LayerScript());
        const bool outOfMemory = lua.CompleteCall(QK_Lua::NoMemory::kCallerTells) == QK_Lua::kOutOfMemory;
        if (budget.Spent())
            layer.fLayerScriptFunction = "";
        if (outOfMemory)
            StopForWantOfMemory(lua, layer);
    }
    LuaDetach(lua, argument);
    lua.CollectGarbage();
    return true;
}
