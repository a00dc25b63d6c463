/*
 * Exercises the C++ side of the Lua host: calling script functions, running files and reading
 * globals. A call goes in a fixed order, first a PrepareToCall method, then the arguments, then
 * CompleteCall, which gives a status and fills in the result. The tests check the codes for each
 * kind of failure, that results stay untouched when a call fails, and that the Lua stack ends up
 * empty. Console output is collected by the fixture.
 */
#include <gmock/gmock.h>
#include <tolua.h>

#include <thread>
#include <utility>

#include "base/math/qk_point.h"
#include "base/thread/main_thread.h"
#include "tests/base/support/open_main_thread_queue.h"
#include "tests/script/support/lua_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using LuaHost = LuaFixture;

TEST_F(LuaHost, CallsMethodsAndLeavesTheStackAlone) {
    // Trap raises an error on any lookup, so merely searching it for a method runs failing script
    // code. The host has to turn that into an ordinary status code.
    ASSERT_EQ(Run(R"(
        Tool = {Scale = 2, Times = function(self, point, extra) return self.Scale * point.x + extra end}
        Trap = setmetatable({}, {__index = function() error("no lookups") end}))"),
              "");
    QK_Point point(3, 0);
    int result = 0;
    ASSERT_EQ(fLua.PrepareToCallObject("Tool", "Times"), 0);
    fLua.AddObjectArgument(&point);
    fLua.AddArgument(0.5f);
    EXPECT_EQ(fLua.CompleteCall(&result), 0);
    // The script returns 2 * 3 + 0.5 = 6.5, which is rounded to 7 for an int rather than cut to 6.
    EXPECT_EQ(result, 7);

    EXPECT_EQ(fLua.PrepareToCallObject("Tool", "Scale"), -3);
    EXPECT_EQ(fLua.PrepareToCallObject("Missing", "Times"), -3);
    EXPECT_EQ(fLua.PrepareToCallObject("Trap", "Times"), -3);
    EXPECT_EQ(fLua.PrepareToCallObject("Times"), -3);
    EXPECT_TRUE(fLua.ObjectSupportsFunction("Tool", "Times"));
    EXPECT_EQ(lua_gettop(fLua), 0);
    // Another thread can take the lock, so neither the finished call nor the refused ones left it
    // held.
    std::thread([] { EXPECT_TRUE(QK_Lua::gLuaLock.Lock(0) && QK_Lua::gLuaLock.Unlock()); }).join();
}

TEST_F(LuaHost, AFailedCallNeverGivesAResult) {
    ASSERT_EQ(Run("function Fail() error('broken') end"), "");
    // The second round replaces _ALERT with a number, so the error cannot be reported through it.
    // The status is still -10 and the text is kept, but the console gets only the first round's
    // message.
    for (const char* setUp : {"", "_ALERT = 5"}) {
        ASSERT_EQ(Run(setUp), "");
        QK_String text = "kept";
        ASSERT_EQ(fLua.PrepareToCallFunction("Fail"), 0);
        EXPECT_EQ(fLua.CompleteCall(&text), -10);
        EXPECT_EQ(text, "kept");
    }
    EXPECT_THAT(fConsole, ElementsAre("test:1: broken"));
}

TEST_F(LuaHost, ACallOrAFileThatRunsOutOfMemoryIsReported) {
    const TempDir folder;
    const std::string file = folder.Write("grow.lua", "local held = string.rep('x', 64 * 1048576)");
    ASSERT_EQ(Run("function Grow() return string.rep('x', 64 * 1048576) end"), "");
    // The limit is lowered to 16 MiB only after Grow is defined; the 64 MiB string then cannot be
    // made. The limit is shared by all hosts, so it is put back before the results are checked.
    const size_t limit = std::exchange(QK_Lua::gMemoryLimit, size_t{16} << 20);
    QK_String text = "kept";
    ASSERT_EQ(fLua.PrepareToCallFunction("Grow"), 0);
    EXPECT_EQ(fLua.CompleteCall(&text), -10);
    ASSERT_EQ(fLua.PrepareToCallFunction("Grow"), 0);
    // With kCallerTells the host returns its own code and prints nothing, which is why the console
    // has two messages for three failures.
    EXPECT_EQ(fLua.CompleteCall(QK_Lua::NoMemory::kCallerTells), QK_Lua::kOutOfMemory);
    EXPECT_EQ(fLua.DoFile(file.c_str(), false), -5);
    QK_Lua::gMemoryLimit = limit;
    EXPECT_EQ(text, "kept");
    EXPECT_THAT(fConsole, ElementsAre("not enough memory", file + ": not enough memory"));
    EXPECT_EQ(lua_gettop(fLua), 0);
}

TEST_F(LuaHost, RunsFilesAndReadsGlobals) {
    const TempDir folder;
    EXPECT_EQ(fLua.DoFile(folder.Path("missing.lua").c_str(), false), -6);
    EXPECT_EQ(
        fLua.DoFile(folder.Write("a.lua", "#!/bin/panelvia\nhalf = -2.5 print(nil, 'a', {}, 1)\nx()").c_str(), false),
        -5);
    EXPECT_THAT(fConsole, ElementsAre("\ta\t1", HasSubstr("a.lua:3:")));

    int number = 1;
    // The name is used as a plain key and is not run as code, so even this text works as a
    // global's name.
    EXPECT_EQ(fLua.RenameGlobal("half", "x; os.exit()"), 0);
    EXPECT_EQ(fLua.GetGlobal("x; os.exit()", &number), 0);
    // -2.5 rounds away from zero to -3.
    EXPECT_EQ(number, -3);
    EXPECT_EQ(fLua.GetGlobal("missing", &number), -4);
    // Unlike a failed call, a missing global does overwrite the number, with 0.
    EXPECT_EQ(number, 0);
    EXPECT_EQ(fLua.RenameGlobal("missing", "other"), -4);
    EXPECT_EQ(lua_gettop(fLua), 0);
}

// Each thread makes 500 calls in several steps on one Lua stack. If the steps of two calls mixed,
// a sum would hold the other thread's b. Add prints only when a is 0, so each thread prints once.
TEST_F(LuaHost, CallsFromSeveralThreadsDoNotInterleave) {
    ASSERT_EQ(Run("function Add(a, b) if a == 0 then print(b) end return a + b end"), "");
    const OpenMainThreadQueue queue;
    const auto work = [this](int b) {
        for (int a = 0; a < 500; ++a) {
            int sum = 0;
            fLua.PrepareToCallFunction("Add");
            fLua.AddArgument(a);
            fLua.AddArgument(b);
            fLua.CompleteCall(&sum);
            ASSERT_EQ(sum, a + b);
        }
    };
    {
        const std::jthread first(work, 1000);
        const std::jthread second(work, 2000);
    }
    // Output printed on other threads waits in the main thread's queue, so the list stays empty
    // until the tasks are run. Which thread came first is not fixed.
    EXPECT_TRUE(fConsole.empty());
    RunMainThreadTasks();
    EXPECT_THAT(fConsole, testing::UnorderedElementsAre("1000", "2000"));
}

}  // namespace
