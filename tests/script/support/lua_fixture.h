#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/host/qk_lua.h"

/// Runs a chunk and returns its error text, which is empty on success. The chunk may use
/// `raises(text, function, ...)`, which asserts that the call fails with an error containing the text.
std::string RunLua(lua_State* state, const std::string& source);

/// A host with the table `QK`, whose console is a list.
class LuaFixture : public testing::Test {
protected:
    LuaFixture();
    ~LuaFixture() override;

    std::string Run(const std::string& source) { return RunLua(fLua, source); }

    QK_Lua fLua;
    std::vector<std::string> fConsole;

private:
    QK_Lua::Console fConsoleBefore;
};
