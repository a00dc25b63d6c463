/*
 * Owns the loaded menu and tool scripts and runs script files in the one Lua state. A reload saves
 * preferences and drops the old scripts, runs the utility files, loads menu scripts and then
 * tools, and at the end hands preferences back and updates the shortcuts. Files come from a
 * built-in and a user folder, and a user's file replaces the built-in one of the same name.
 * Loading a script means running its file and then reading the global ScriptName, which names the
 * table the script object is loaded from.
 */
#include "app/tools/script_manager.h"

#include <tolua.h>

#include <algorithm>
#include <set>

#include "app/support_folders.h"
#include "app/tools/bindings/plix_package.h"
#include "app/tools/menu_script.h"
#include "app/tools/script_interface.h"
#include "app/tools/script_prefs.h"
#include "app/tools/tool_script.h"
#include "base/io/qk_file_lister.h"
#include "base/message/qk_message.h"
#include "engine/layer/base/vexo_layer.h"
#include "gui/window/qk_app.h"
#include "script/host/module_folders.h"
#include "script/vexo/layer_script.h"
#include "script/vexo/vexo_package.h"

namespace {

constexpr const char* kScriptNameGlobal = "ScriptName";
constexpr const char* kPlainScriptFunction = "VexoScript";

/// Sorted, without hidden names.
std::vector<QK_String> NamesIn(const QK_Path& folder) {
    return QK_FileLister(folder).Names();
}

}  // namespace

ScriptManager::ScriptManager() {
    // The state has to be initialised before the two packages can be opened in it.
    InitAll();
    tolua_pkg_vexo_open(State());
    tolua_pkg_plix_open(State());
}

ScriptManager::~ScriptManager() {
    // Letting the vectors destroy the scripts would lose their settings; ReleaseScripts saves each
    // one first.
    ReleaseScripts();
}

QK_Path ScriptManager::BuiltInFolder() const {
    return fFolders ? fFolders->first : BuiltInSupportFolder(kScriptsFolder);
}

QK_Path ScriptManager::UserFolder() const {
    return fFolders ? fFolders->second : UserSupportFolder(kScriptsFolder);
}

void ScriptManager::UseFolders(const QK_Path& builtIn, const QK_Path& user) {
    // Call this before the first reload if Lua modules are to come from these folders too, since
    // AddModulePaths runs once and uses the folders in force at that time.
    fFolders.emplace(builtIn, user);
}

QK_Message* ScriptManager::Prefs() {
    if (QK_App::gApp)
        return QK_App::gApp->Prefs();
    // Made on first use and then kept, so settings saved by ReleaseScripts are still there for the
    // next LoadPrefs.
    if (!fPrefsWithoutApp)
        fPrefsWithoutApp = std::make_unique<QK_Message>();
    return fPrefsWithoutApp.get();
}

ToolScript* ScriptManager::Tool(int index) const {
    // The range is tested before the element is touched. Spacers keep their index, so a null in
    // the middle does not mean the end of the tools.
    if (index < 0 || index >= CountTools() || fToolScripts[index]->fIsSpacer)
        return nullptr;
    return fToolScripts[index].get();
}

MenuScript* ScriptManager::MenuScriptAt(int index) const {
    return index >= 0 && index < CountMenuScripts() ? fMenuScripts[index].get() : nullptr;
}

void ScriptManager::AddModulePaths() {
    fModulePathsAdded = true;
    // The lock covers the whole loop, since both folders are added to the shared Lua state.
    const std::lock_guard lock(gLuaLock);
    for (const QK_Path& folder : {BuiltInFolder(), UserFolder()}) {
        if (!folder.IsEmpty())
            AddCompiledModuleFolder(State(), folder);
    }
}

void ScriptManager::ReloadScripts() {
    if (!fModulePathsAdded)
        AddModulePaths();
    // Old scripts go first, because the loaders append to the lists and because saving here lets
    // the new objects read the same settings back below. Utility files run before the others, so
    // what they define globally is there when menu and tool files run.
    ReleaseScripts();
    ReloadUtilityScripts();
    ReloadMenuScripts();
    ReloadToolScripts();

    ScriptPrefs prefs(Prefs());
    for (const auto& script : fMenuScripts)
        script->LoadPrefs(&prefs);
    for (const auto& tool : fToolScripts)
        tool->LoadPrefs(&prefs);
    // This comes last because it walks the finished tool list.
    UpdateToolKeyBindings();
}

void ScriptManager::ReleaseScripts() {
    ScriptPrefs prefs(Prefs());
    while (!fMenuScripts.empty()) {
        // Preferences are saved while the object still exists; pop_back then destroys it.
        fMenuScripts.back()->SavePrefs(&prefs);
        fMenuScripts.pop_back();
    }
    while (!fToolScripts.empty()) {
        fToolScripts.back()->SavePrefs(&prefs);
        fToolScripts.pop_back();
    }
}

void ScriptManager::ReloadUtilityScripts() {
    if (!fModulePathsAdded)
        AddModulePaths();
    std::vector<QK_Path> files;
    std::set<QK_String> userNames;
    const QK_Path user = UserFolder().IsEmpty() ? QK_Path() : UserFolder().Child("utility");
    if (!user.IsEmpty() && user.DirExists()) {
        for (const QK_String& name : NamesIn(user))
            userNames.insert(name);
    }
    const QK_Path builtIn = BuiltInFolder().Child("utility");
    for (const QK_String& name : NamesIn(builtIn)) {
        // Built-in files that the user has not replaced run first, then the user's. With built-in
        // a.lua and b.lua and the user's b.lua and c.lua, the order is built-in a, user b, user c.
        if (!userNames.contains(name))
            files.push_back(builtIn.Child(name));
    }
    for (const QK_String& name : userNames)
        files.push_back(user.Child(name));
    for (const QK_Path& file : files) {
        if (!IsScript(file))
            continue;
        // Whatever the file leaves on the Lua stack is dropped again. The result is not looked at,
        // so one failing file does not keep the rest from running.
        MarkStack();
        DoFile(file, false);
        RestoreStack();
    }
}

void ScriptManager::ReloadMenuScripts() {
    if (!fModulePathsAdded)
        AddModulePaths();
    const QK_Path user = UserFolder().IsEmpty() ? QK_Path() : UserFolder().Child("menu");
    const QK_Path builtIn = BuiltInFolder().Child("menu");
    std::vector<QK_Path> userScripts, builtInScripts;
    std::vector<QK_String> userFolders, builtInFolders;
    std::set<QK_String> names;
    if (!user.IsEmpty()) {
        for (const QK_String& name : NamesIn(user)) {
            if (IsScript(user.Child(name))) {
                userScripts.push_back(user.Child(name));
                // Only script names are noted, so a user's folder does not hide a built-in script.
                names.insert(name);
            } else if (user.Child(name).DirExists()) {
                userFolders.push_back(name);
            }
        }
    }
    for (const QK_String& name : NamesIn(builtIn)) {
        if (IsScript(builtIn.Child(name))) {
            // The insertion fails when the user has a script of this name, and the built-in one is
            // then left out.
            if (names.insert(name).second)
                builtInScripts.push_back(builtIn.Child(name));
        } else if (builtIn.Child(name).DirExists()) {
            builtInFolders.push_back(name);
        }
    }
    LoadMenuScripts(builtInScripts);
    LoadMenuScripts(userScripts);

    // The listings come sorted. A user's folder merges with the program's of the same name.
    for (const QK_String& name : userFolders) {
        // If the user has Draw and the program has Bone and Draw, the merged Draw loads first and
        // Bone follows in the loop below.
        const bool shared = std::ranges::find(builtInFolders, name) != builtInFolders.end();
        ReloadSubScripts(user.Child(name), shared ? builtIn.Child(name) : QK_Path());
    }
    for (const QK_String& name : builtInFolders) {
        if (std::ranges::find(userFolders, name) == userFolders.end())
            ReloadSubScripts(QK_Path(), builtIn.Child(name));
    }
}

void ScriptManager::ReloadSubScripts(const QK_Path& user, const QK_Path& builtIn) {
    // Scripts of this folder wait in these lists while nested folders are loaded by recursion,
    // which is why the nested ones get the lower indexes.
    std::vector<QK_Path> userScripts, builtInScripts;
    std::set<QK_String> names;
    if (!user.IsEmpty()) {
        for (const QK_String& name : NamesIn(user)) {
            const QK_Path entry = user.Child(name);
            if (IsScript(entry)) {
                userScripts.push_back(entry);
                names.insert(name);
            } else if (entry.DirExists()) {
                // Nested folders come from the user's side only, and load before the folder that holds them.
                ReloadSubScripts(entry, QK_Path());
            }
        }
    }
    if (!builtIn.IsEmpty()) {
        for (const QK_String& name : NamesIn(builtIn)) {
            if (IsScript(builtIn.Child(name)) && !names.contains(name))
                builtInScripts.push_back(builtIn.Child(name));
        }
    }
    LoadMenuScripts(builtInScripts);
    LoadMenuScripts(userScripts);
}

void ScriptManager::LoadMenuScripts(const std::vector<QK_Path>& files) {
    for (const QK_Path& file : files) {
        // A file that gives no script is skipped and takes no index.
        if (std::unique_ptr<MenuScript> script = LoadMenuScript(file))
            fMenuScripts.push_back(std::move(script));
    }
}

QK_String ScriptManager::RunScriptFile(const QK_Path& file) {
    // A file that sets no name must not take that of the file before it.
    ClearGlobal(kScriptNameGlobal);
    MarkStack();
    const int result = DoFile(file, false);
    RestoreStack();
    if (result != kSuccess)
        return {};
    QK_String tableName;
    // An empty result tells the callers to make no script object, whether the file failed to run
    // or ran without setting a name.
    if (GetGlobal(kScriptNameGlobal, &tableName) != kSuccess || tableName.IsEmpty()) {
        PrintError(file.Name() + ": ScriptName not found");
        return {};
    }
    return tableName;
}

std::unique_ptr<MenuScript> ScriptManager::LoadMenuScript(const QK_Path& file) {
    const QK_String tableName = RunScriptFile(file);
    if (tableName.IsEmpty())
        return nullptr;
    auto script = std::make_unique<MenuScript>(this);
    script->fPath = file;
    script->Load(tableName);
    return script;
}

void ScriptManager::RunPlainScript(const char* path, ScriptInterface* scriptInterface) {
    MarkStack();
    const int result = DoFile(path, false);
    // The stack is put back before the call is prepared, so leftovers of the file cannot mix with
    // the function and its argument.
    RestoreStack();
    if (result != kSuccess || PrepareToCallFunction(kPlainScriptFunction) != kSuccess)
        return;
    AddObjectArgument(scriptInterface);
    CompleteCall();
    // The interface stays the caller's object. Its loan to Lua ends after the call and before
    // garbage is collected.
    EndLoan(scriptInterface);
    CollectGarbage();
}

bool ScriptManager::RunLayerScript(VexoLayer& layer) {
    // This interface lives on the C++ stack, so it is valid for this one run of the layer's
    // script.
    ScriptInterface scriptInterface(layer.Doc(), nullptr);
    // The script is the layer's, whichever layer the user has selected.
    scriptInterface.TakeLayer(&layer);
    return CallLayerScript(*this, layer, scriptInterface);
}

bool IsScript(const QK_Path& file) {
    return file.Extension() == "lua";
}
