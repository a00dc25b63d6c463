// The content library's panel in the running program, with its page in the web pane.

#include <atomic>
#include <thread>

#include "app/shell/companion_windows.h"
#include "app/shell/library_wnd.h"
#include "gui/window/qk_app.h"
#include "library/content_library_server.h"
#include "tests/app/support/app_test.h"
#include "tests/engine/support/documents.h"
#include "tests/gui/support/screenshot.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace {

using LibraryWindow = AppTest;

/// A command to the panel's server, as the page sends it.
std::string Command(const ZephraContentLibraryCommands& server, const std::string& query, const std::string& id = "") {
    const std::string url = "http://127.0.0.1:" + std::to_string(server.MainPort()) +
                            "/apps/qks/api.py?token=" + server.Token() + "&" + query;
    std::vector<std::string> arguments = {"curl", "-s", "--max-time", "10", "-G", url};
    if (!id.empty())
        arguments.insert(arguments.end(), {"--data-urlencode", "id=" + id});
    return RunProgram(arguments).output;
}

TEST_F(LibraryWindow, OpensThePageOverItsServerAndKeepsTheProjectWhenRedocked) {
    if (RanInItsOwnProcess())
        return;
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

TEST_F(LibraryWindow, AListedItemIsAddedToTheStoryAndDeletedOnlyAfterYes) {
    if (RanInItsOwnProcess())
        return;
    Start();
    TempDir files;
    const std::string picture =
        files.Write("tree.png", ReadWholeFile(QK_App::ResourceDir().Child("Library RSRC").Child("search.png").Std()));
    QK_Message map;
    map.GetOrAddMessage("My Library")->Set(picture.c_str(), "");
    ASSERT_TRUE(map.Save(QK_App::gApp->PrefsDir().Child("LibraryMap.txt")));
    Send(Msg::ToggleLibrary);
    auto* library = dynamic_cast<LibraryWnd*>(Window().Companions().Panel(PanelKind::Library));
    ASSERT_TRUE(library && library->Commands());

    // The server adds the item on the main thread after its reply, so the page's request runs beside it.
    auto run = [&](const std::string& op, const std::string& file) {
        std::atomic<bool> answered = false;
        std::string reply;
        std::thread page([&] {
            reply = Command(*library->Commands(), "op=" + op, "\"My Library\"::" + file);
            answered = true;
        });
        EXPECT_TRUE(WaitFor([&] { return answered.load(); }));
        page.join();
        Settle();
        return reply;
    };
    auto add = [&](const std::string& file) { run("addItem", file); };
    const std::string before = DocumentText(*Doc());
    add("/etc/hostname");
    EXPECT_EQ(DocumentText(*Doc()), before) << "a file that the library does not list";
    add(picture);
    EXPECT_TRUE(WaitFor([&] { return DocumentText(*Doc()).find("tree.png") != std::string::npos; }));

    // Deleting asks on the main thread while the page's request waits; No keeps the entry.
    fAlerts->WillPress(0);
    EXPECT_NE(run("delItem", picture).find("<Cancel"), std::string::npos);
    fAlerts->WillPress(1);
    EXPECT_NE(run("delItem", picture).find(R"(<OK op="delItem")"), std::string::npos);
    EXPECT_EQ(fAlerts->Take().size(), 2u);
    QK_Message saved;
    ASSERT_EQ(saved.Load(QK_App::gApp->PrefsDir().Child("LibraryMap.txt")), QK_Message::FileLoad::kRead);
    EXPECT_EQ(saved.GetMessage("My Library")->CountKeys(), 0);
    Send(Msg::ToggleLibrary);
}

}  // namespace
