#include <tolua.h>

#include <deque>
#include <map>
#include <new>

#include "script/binder/lua_member.h"

namespace {

using Members = std::deque<LuaMember>;

char gCatalogKey;

int DestroyMembers(lua_State* state) {
    static_cast<Members*>(lua_touserdata(state, 1))->~Members();
    return 0;
}

/// Made before any handle, so that Lua finalises it after all of them.
Members& MembersOf(lua_State* state) {
    lua_rawgetp(state, LUA_REGISTRYINDEX, &gCatalogKey);
    auto* members = static_cast<Members*>(lua_touserdata(state, -1));
    lua_pop(state, 1);
    if (members)
        return *members;

    members = new (lua_newuserdata(state, sizeof(Members))) Members;
    lua_newtable(state);
    lua_pushcfunction(state, DestroyMembers);
    lua_setfield(state, -2, "__gc");
    lua_setmetatable(state, -2);
    lua_rawsetp(state, LUA_REGISTRYINDEX, &gCatalogKey);
    return *members;
}

}  // namespace

std::vector<const LuaMember*> LuaCatalog(lua_State* state) {
    std::vector<const LuaMember*> catalog;
    std::map<std::string, std::size_t> places;
    for (const LuaMember& member : MembersOf(state)) {
        // A later registration replaces an earlier one of the same name.
        const auto [place, isNew] = places.try_emplace(member.scope + '.' + member.name, catalog.size());
        if (isNew)
            catalog.push_back(&member);
        else
            catalog[place->second] = &member;
    }
    return catalog;
}

LuaMember& LuaAddToCatalog(lua_State* state, LuaMember member) {
    return MembersOf(state).emplace_back(std::move(member));
}
