#pragma once

struct lua_State;

#include "base/io/qk_path.h"

/// Has `require` look for compiled modules ("name.so", "a/b.so" for "a.b") in the sub-folder "modules" of `folder`,
/// after every place that it looked in before. The folder goes to the end of `package.cpath`, as text alone, unless
/// its name holds a ";" or a "?", which that path would read as a separator or as the module's name: such a folder is
/// searched by a searcher of its own, as the path would have searched it.
void AddCompiledModuleFolder(lua_State* state, const QK_Path& folder);
