#pragma once

struct lua_State;

/// From now until the state is closed, destroying a view, a menu or a dialog detaches its Lua value. Closing the
/// state leaves the dialogs that are still open without their scripts.
void FollowViewLifetimes(lua_State* state);

/// The same for documents, their layers, meshes and skeletons, from any thread. Follows the view lifetimes too, when it
/// does not yet.
void FollowLayerLifetimes(lua_State* state);
