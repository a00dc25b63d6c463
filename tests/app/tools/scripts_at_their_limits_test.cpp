#include <fcntl.h>
#include <luaconf.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/shell/companion_windows.h"
#include "app/timeline/page_tab_bar.h"
#include "app/timeline/timeline_wnd.h"
#include "app/tools/script_manager.h"
#include "app/view/plix_view.h"
#include "base/util/scope_guard.h"
#include "engine/layer/group/group_layer.h"
#include "engine/story/plix_utils.h"
#include "engine/vexo_globals.h"
#include "script/gui/qk_lua_console.h"
#include "script/gui/qki_console_view.h"
#include "tests/app/support/app_test.h"
#include "tests/engine/support/documents.h"
#include "tests/gui/support/real_input.h"
#include "tests/script/support/lua_fixture.h"
#include "tests/support/found.h"
#include "tests/support/run_program.h"

namespace {

ScriptManager& Scripts() {
    return *AppHost::Current().Scripts();
}

std::string LastConsoleLine() {
    return QK_LuaConsole::gConsole ? std::string(Last(QK_LuaConsole::gConsole->View().Lines()).fText.View()) : "";
}

TEST_F(AppTest, ALayerScriptThatRunsOutOfMemoryIsStoppedAndTheConsoleNamesItAndItsLayer) {
    Start();
    const size_t limit = std::exchange(QK_Lua::gMemoryLimit, size_t{64} << 20);
    const ScopeGuard restore([limit] { QK_Lua::gMemoryLimit = limit; });
    VexoLayer* panel = PlixUtils::GetPanel(PlixUtils::CurrentPage(Doc()), 0);
    const std::string script = fHome.Write("hungry.lua", R"(
        function LayerScript(context)
            calls = (calls or 0) + 1
            local held = {}
            for i = 1, 200 do held[i] = string.rep("x", 1048576) .. i end
        end)");
    NewLayer(*Doc(), LT_VECTOR, "Art", panel)->SetLayerScript(script.c_str());
    for (int draw = 0; draw < 3; ++draw)
        DrawTheStory();

    EXPECT_EQ(LastConsoleLine(), script +
                                     ": the layer script of \"Art\" ran out of memory, and was stopped; it runs no "
                                     "more on this layer");
    EXPECT_EQ(RunLua(Scripts(), "assert(calls == 1, tostring(calls))"), "");
    // What it held is gone, so the other scripts have their room.
    EXPECT_EQ(RunLua(Scripts(), "local room = string.rep('y', 24 * 1048576)"), "");
}

/// A file's name as Lua gives it in the place of an error: whole when it fits its room of LUA_IDSIZE characters with
/// the ending zero, else its end behind "...". The test's folders lie in the temporary folder, whose path may be long.
std::string AsLuaNamesIt(const std::string& path) {
    constexpr size_t kRoom = LUA_IDSIZE - 1;
    const std::string_view cut = "...";
    return path.size() <= kRoom ? path : std::string(cut) + path.substr(path.size() - (kRoom - cut.size()));
}

TEST_F(AppTest, AScriptThatRaisesAnErrorThatIsNoTextIsReportedWithItsPlace) {
    Start();
    VexoLayer* panel = PlixUtils::GetPanel(PlixUtils::CurrentPage(Doc()), 0);
    const struct {
        const char* source;
        std::string said;
        bool atALine;  ///< Raised as the script ran, where Lua gives the place; else as it loaded, named by us.
    } cases[] = {
        {"function LayerScript(context)\n error({}) end", ":2: (error object is a table value)", true},
        {"function LayerScript(context)\n error() end", ":2: (error object is a nil value)", true},
        {"function LayerScript(context)\n error(setmetatable({}, {__tostring = function() return 'no ink' end})) end",
         ":2: no ink", true},
        // One whose own description fails is still reported.
        {"function LayerScript(context)\n error(setmetatable({}, {__tostring = function() error('x') end})) end",
         ":2: (error object is a table value)", true},
        {"error({})\nfunction LayerScript(context) end", ": (error object is a table value)", false},
        {"error(setmetatable({}, {__tostring = function() return 'no paper' end}))", ": no paper", false},
    };
    for (const auto& [source, said, atALine] : cases) {
        SCOPED_TRACE(source);
        const std::string script = fHome.Write("raising.lua", source);
        VexoLayer* art = NewLayer(*Doc(), LT_VECTOR, "Art", panel);
        art->SetLayerScript(script.c_str());
        DrawTheStory();
        EXPECT_EQ(LastConsoleLine(), (atALine ? AsLuaNamesIt(script) : script) + said);
        art->SetLayerScript("");
        QK_LuaConsole::ShutdownConsole();
    }
}

TEST_F(AppTest, AScriptThatPrintsLineAfterLineIsNotHeldUpByTheConsole) {
    Start();
    // Scrolled and drawn anew for each line, the console took some twenty seconds for a hundred thousand of them: it
    // shows the lines once, when the program is back at its events.
    ASSERT_EQ(RunLua(Scripts(), "for i = 1, 1000 do print(i) end"), "");
    ASSERT_NE(QK_LuaConsole::gConsole, nullptr);
    EXPECT_EQ(QK_LuaConsole::gConsole->ScrollPosition().y, 0) << "scrolled while the script printed";
    Settle();
    EXPECT_GT(QK_LuaConsole::gConsole->ScrollPosition().y, 0);
    EXPECT_EQ(LastConsoleLine(), "1000");
    EXPECT_EQ(First(QK_LuaConsole::gConsole->View().Lines()).fText.View(), "873");
}

TEST_F(AppTest, AZeroBytePrintedOrReportedKeepsTheTextAfterIt) {
    Start();
    ASSERT_EQ(RunLua(Scripts(), "print('a\\0b', 'c') _ALERT('d\\0e')"), "");
    ASSERT_NE(QK_LuaConsole::gConsole, nullptr);
    const auto& lines = QK_LuaConsole::gConsole->View().Lines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2].fText.View(), "a\\0b\tc");
    EXPECT_EQ(lines.back().fText.View(), "d\\0e");
}

TEST_F(AppTest, AScriptRunFromTheCommandLineWritesAZeroByteAndWhatFollowsItToTheStandardStreams) {
    const std::string done = fHome.Path("done");
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    Start(fHome.Write("printing.lua", R"(
        function VexoScript(context)
            print("a\0b")
            _ALERT("c\0d")
            io.open([[)" + done + R"(]], "w"):close()
        end)"));
    const bool ran = WaitFor([&] { return QK_Path(done.c_str()).FileExists(); });
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string errors = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(ran);
    EXPECT_NE(out.find(std::string("a\0b\n", 4)), std::string::npos) << out;
    EXPECT_NE(errors.find(std::string("c\0d\n", 4)), std::string::npos) << errors;
}

/// Stands by the pipes of a test: a reader that waits on one for a writer is let go at once, and remembered.
class PipeWatch {
public:
    explicit PipeWatch(std::vector<std::string> pipes)
        : fPipes(std::move(pipes)), fThread([this](const std::stop_token& stop) { Watch(stop); }) {
        for (const std::string& pipe : fPipes)
            EXPECT_EQ(mkfifo(pipe.c_str(), 0600), 0) << pipe;
    }

    /// Whether anyone opened one of the pipes to read it since the last question.
    bool SomeoneWaited() { return fWaited.exchange(false); }

private:
    void Watch(const std::stop_token& stop) {
        while (!stop.stop_requested()) {
            for (const std::string& pipe : fPipes) {
                // Opening a pipe to write it without waiting succeeds only while someone reads it.
                const int writer = open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (writer >= 0) {
                    fWaited = true;
                    close(writer);
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    std::vector<std::string> fPipes;
    std::atomic<bool> fWaited = false;
    std::jthread fThread;
};

TEST_F(AppTest, APipeNamedAsAScriptIsPassedOverAtStartAtAReloadAndWhenTheUserOpensIt) {
    for (const char* folder : {"utility", "menu", "tool"})
        fHome.Write("content/scripts/" + std::string(folder) + "/real.lua", "ScriptName = 'Real' Real = {}");
    PipeWatch pipes({fHome.Path("content/scripts/utility/pipe.lua"), fHome.Path("content/scripts/menu/pipe.lua"),
                     fHome.Path("content/scripts/tool/pipe.lua"), fHome.Path("chosen.lua")});
    VexoGlobals::EditableFilesDir = fHome.Path("content").c_str();
    Start();
    EXPECT_FALSE(pipes.SomeoneWaited()) << "at start";
    Send(Msg::ReloadToolsAndBrushes);
    EXPECT_FALSE(pipes.SomeoneWaited()) << "at a reload";
    EXPECT_EQ(Scripts().CountMenuScripts(), 1);

    Send(Msg::Open, fHome.Path("chosen.lua"));
    // The window runs a script it opens a moment later.
    const auto start = std::chrono::steady_clock::now();
    (void)WaitFor([&] { return std::chrono::steady_clock::now() - start > std::chrono::seconds(4); });
    EXPECT_FALSE(pipes.SomeoneWaited()) << "when opened";
}

TEST_F(AppTest, AScriptThatAddsPagesAndUpdatesTheInterfaceGetsTheirTabs) {
    const std::string done = fHome.Path("done");
    Start(fHome.Write("pages.lua", R"(
        function VexoScript(context)
            VEXO.PlixUtils:AddPage(context.document, 1, 1)
            VEXO.PlixUtils:AddPage(context.document, 1, 1)
            context:UpdateUI()
            io.open([[)" + done + R"(]], "w"):close()
        end)"));
    ASSERT_TRUE(WaitFor([&] { return QK_Path(done.c_str()).FileExists(); }));
    ASSERT_EQ(PlixUtils::CountPages(Doc()), 3);
    TimelineWnd* timeline = Window().Companions().Timeline();
    ASSERT_NE(timeline, nullptr);
    EXPECT_EQ(timeline->PageTabs()->CountTabs(), 3);
}

/// The program, with a tool script that fails as it loads, so that the console opens while the window is being made.
class ConsoleAtStart : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        fHome.Write("content/scripts/tool/failing.lua", "local broken = nil broken.field = 1");
        VexoGlobals::EditableFilesDir = fHome.Path("content").c_str();
        Start();
    }

    /// The place of a window in the window manager's stacking order, the bottom one first; -1 when it is not there.
    static int StackingPlace(const std::string& title) {
        const std::string id =
            RunBeside(XdotoolUntilItSucceeds({"search", "--sync", "--onlyvisible", "--name", "^" + title + "$"}));
        std::istringstream stacking(RunBeside({"xprop", "-root", "-notype", "_NET_CLIENT_LIST_STACKING"}));
        std::string word;
        for (int place = 0; stacking >> word;) {
            if (word.rfind("0x", 0) != 0)
                continue;
            if (std::stoul(word, nullptr, 16) == std::stoul(id))
                return place;
            ++place;
        }
        return -1;
    }
};

TEST_F(ConsoleAtStart, TheConsoleShowsAboveTheMainWindowThatFillsTheScreen) {
    ASSERT_NE(QK_LuaConsole::gConsole, nullptr);
    const std::string main(Window().Title().View());
    ASSERT_TRUE(WaitFor([&] { return StackingPlace("Lua Console") >= 0 && StackingPlace(main) >= 0; }));
    EXPECT_TRUE(WaitFor([&] { return StackingPlace("Lua Console") > StackingPlace(main); }));
    // Its window manager keeps it there when the user clicks the main window.
    RealClick({&Window(), Window().Bounds().LeftTop() + QK_Point(400, 300)});
    Settle();
    EXPECT_TRUE(WaitFor([&] { return StackingPlace("Lua Console") > StackingPlace(main); }));
}

}  // namespace
