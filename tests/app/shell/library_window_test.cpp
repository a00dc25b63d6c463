// The content library's panel in the running program, with its page in the web pane.

#include "app/shell/companion_windows.h"
#include "app/shell/library_wnd.h"
#include "library/content_library_server.h"
#include "tests/app/support/app_test.h"
#include "tests/gui/support/screenshot.h"
#include "tests/support/run_program.h"

namespace {

using LibraryWindow = AppTest;

/// A command to the panel's server, as the page sends it.
std::string Command(const ZephraContentLibraryCommands& server, const std::string& query) {
    const std::string url = "http://127.0.0.1:" + std::to_string(server.MainPort()) +
                            "/apps/qks/api.py?token=" + server.Token() + "&" + query;
    return RunProgram({"curl", "-s", "--max-time", "10", url}).output;
}

TEST_F(LibraryWindow, OpensThePageOverItsServerAndKeepsTheProjectWhenRedocked) {
    Start();
    auto Library = [] { return dynamic_cast<LibraryWnd*>(Window().Companions().Panel(PanelKind::Library)); };
    Send(Msg::ToggleLibrary);
    ASSERT_NE(Library(), nullptr);
    ASSERT_NE(Library()->Commands(), nullptr);
    EXPECT_TRUE(WaitFor([&] { return Library()->Commands()->LongPollWaiting(); })) << "the page has started";
    EXPECT_NE(Command(*Library()->Commands(), "op=scanFolder&id=Current+Project").find("Current Project/Scene 1"),
              std::string::npos);
    SaveScreenshot(&Window(), "library docked");

    for (int turn = 0; turn < 2; ++turn) {
        Window().Companions().ToggleDocking(PanelKind::Library);
        Settle();
        ASSERT_NE(Library()->Commands(), nullptr);
        EXPECT_TRUE(WaitFor([&] { return Library()->Commands()->LongPollWaiting(); })) << turn;
        if (turn == 0)
            SaveScreenshot(Library()->Window(), "library floating");
        EXPECT_NE(Command(*Library()->Commands(), "op=scanFolder&id=Current+Project").find("Current Project/Scene 1"),
                  std::string::npos)
            << turn;
    }
    Send(Msg::ToggleLibrary);
    Settle();
    EXPECT_EQ(Library(), nullptr);
}

}  // namespace
