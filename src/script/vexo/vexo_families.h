/*
 * Declares the function that registers each family of classes, for luaopen_pkg_vexo to call in
 * turn. Constants and settings take the globals module as well; the other families receive just
 * the package's own module.
 */
#pragma once

#include "script/binder/lua_adaptors.h"
#include "script/binder/lua_binder.h"

// The families that make up the engine's package.

void BindConstants(LuaModule& globals, LuaModule& vexo);
void BindSettings(LuaModule& globals, LuaModule& vexo);
void BindChannels(LuaModule& vexo);
void BindLayerRecords(LuaModule& vexo);
void BindLayer(LuaModule& vexo);
void BindContentLayers(LuaModule& vexo);
void BindGroupLayers(LuaModule& vexo);
void BindModelLayers(LuaModule& vexo);
void BindDocument(LuaModule& vexo);
void BindMesh(LuaModule& vexo);
void BindShapes(LuaModule& vexo);
void BindSkeleton(LuaModule& vexo);
void BindModel(LuaModule& vexo);
