#include "script/host/module_folders.h"

#include <lauxlib.h>
#include <lua.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

/// The key in the registry of the list of folders that the searcher looks in.
constexpr const char* kFoldersKey = "CompiledModuleFolders";

/// Appends a text to a field of the table `package`, through the C interface, so that no folder name is ever read
/// as Lua.
void AppendToPackagePath(lua_State* state, const char* field, const std::string& addition) {
    lua_getglobal(state, "package");
    if (lua_istable(state, -1)) {
        lua_getfield(state, -1, field);
        const char* before = lua_tostring(state, -1);
        const std::string joined = std::string(before ? before : "") + addition;
        lua_pop(state, 1);
        lua_pushlstring(state, joined.data(), joined.size());
        lua_setfield(state, -2, field);
    }
    lua_pop(state, 1);
}

/// The file that `package.cpath` would try for `name` in the folder of modules, and the function in it that opens the
/// module.
std::string ModuleFile(const std::string& modules, std::string name) {
    std::replace(name.begin(), name.end(), '.', '/');
    return modules + "/" + name + ".so";
}

std::string OpenFunction(std::string name) {
    // Lua leaves out what comes before a hyphen, which tells versions of one module apart.
    if (const size_t hyphen = name.find('-'); hyphen != std::string::npos)
        name.erase(0, hyphen + 1);
    std::replace(name.begin(), name.end(), '.', '_');
    return "luaopen_" + name;
}

bool IsReadable(const std::string& file) {
    FILE* const handle = std::fopen(file.c_str(), "rbe");
    return handle && std::fclose(handle) == 0;
}

/// A searcher of `package.searchers`: given the module's name, returns its loader and its file, or the text that
/// tells where it looked.
int SearchFolders(lua_State* state) {
    const std::string name = luaL_checkstring(state, 1);
    std::string tried;
    lua_getfield(state, LUA_REGISTRYINDEX, kFoldersKey);
    const int folders = lua_gettop(state);
    const int count = lua_istable(state, folders) ? static_cast<int>(lua_rawlen(state, folders)) : 0;
    for (int index = 1; index <= count; ++index) {
        lua_rawgeti(state, folders, index);
        const std::string file = ModuleFile(lua_tostring(state, -1), name);
        lua_pop(state, 1);
        if (!IsReadable(file)) {
            tried += "\n\tno file '" + file + "'";
            continue;
        }
        lua_getglobal(state, "package");
        lua_getfield(state, -1, "loadlib");
        lua_pushlstring(state, file.data(), file.size());
        lua_pushstring(state, OpenFunction(name).c_str());
        lua_call(state, 2, 2);
        if (lua_isnil(state, -2))
            return luaL_error(state, "error loading module '%s' from file '%s':\n\t%s", name.c_str(), file.c_str(),
                              lua_tostring(state, -1));
        lua_pop(state, 1);
        lua_pushlstring(state, file.data(), file.size());
        return 2;
    }
    lua_pushlstring(state, tried.data(), tried.size());
    return 1;
}

/// Appends a folder of modules to the searcher's list, and the searcher to `package.searchers` with the first folder.
void AddToSearcher(lua_State* state, const std::string& modules) {
    lua_getfield(state, LUA_REGISTRYINDEX, kFoldersKey);
    if (!lua_istable(state, -1)) {
        lua_pop(state, 1);
        lua_getglobal(state, "package");
        lua_getfield(state, -1, "searchers");
        if (!lua_istable(state, -1)) {
            lua_pop(state, 2);
            return;
        }
        lua_pushcfunction(state, SearchFolders);
        lua_rawseti(state, -2, static_cast<int>(lua_rawlen(state, -2)) + 1);
        lua_pop(state, 2);
        lua_newtable(state);
        lua_pushvalue(state, -1);
        lua_setfield(state, LUA_REGISTRYINDEX, kFoldersKey);
    }
    lua_pushlstring(state, modules.data(), modules.size());
    lua_rawseti(state, -2, static_cast<int>(lua_rawlen(state, -2)) + 1);
    lua_pop(state, 1);
}

}  // namespace

void AddCompiledModuleFolder(lua_State* state, const QK_Path& folder) {
    const QK_Path modules = folder.Child("modules");
    if (modules.Std().find_first_of(";?") == std::string::npos)
        AppendToPackagePath(state, "cpath", ";" + std::string(modules.Child("?.so")));
    else
        AddToSearcher(state, modules.Std());
}
