// Rewrites the reference at the end of docs/scripting.md from what the binder has bound.

#include <fstream>
#include <iostream>
#include <sstream>

#include "app/tools/bindings/plix_package.h"
#include "script/binder/lua_reference.h"
#include "script/host/qk_lua.h"
#include "script/vexo/vexo_package.h"

// Keeps the document's text up to the marker line and replaces the rest with a reference generated
// from a Lua state into which the packages have been opened.
int main(int argumentCount, char** arguments) {
    constexpr std::string_view kMarker = "<!-- The rest is written by tools/update_scripting_reference. -->\n";
    if (argumentCount != 2) {
        std::cerr << "usage: update_scripting_reference docs/scripting.md\n";
        return 2;
    }
    std::ostringstream old;
    old << std::ifstream(arguments[1]).rdbuf();
    // An unreadable file leaves the text empty, so it also ends in the missing-marker error.
    const std::size_t marker = old.str().find(kMarker);
    if (marker == std::string::npos) {
        std::cerr << arguments[1] << " lacks the line " << kMarker;
        return 1;
    }

    QK_Lua lua;
    lua.InitAll();
    tolua_pkg_vexo_open(lua);
    tolua_pkg_plix_open(lua);
    // Opening truncates the document, so its text must be in memory and the marker found by now.
    std::ofstream file(arguments[1]);
    // The kept text stops before the marker, so the marker is written again for the next run to
    // find. Flushing brings write errors into the stream state that the exit code reports.
    file << old.str().substr(0, marker) << kMarker << LuaReference(lua) << std::flush;
    return file ? 0 : 1;
}
