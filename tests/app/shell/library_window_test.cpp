// The content library's panel in the running program, with its page in the web pane.

#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "app/shell/companion_windows.h"
#include "app/shell/library_wnd.h"
#include "app/view/main_layer.h"
#include "base/util/scope_guard.h"
#include "engine/story/plix_utils.h"
#include "engine/vexo_globals.h"
#include "gui/window/framework_messages.h"
#include "gui/window/qk_app.h"
#include "gui/window/window_menu.h"
#include "library/content_library_server.h"
#include "media/audio/qk_audio_mixer.h"
#include "tests/app/support/app_test.h"
#include "tests/engine/support/documents.h"
#include "tests/engine/support/media_scene.h"
#include "tests/gui/support/fake_clock.h"
#include "tests/gui/support/real_input.h"
#include "tests/gui/support/screenshot.h"
#include "tests/media/support/fake_audio_system.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace {

class LibraryWindow : public AppTest {
protected:
    static LibraryWnd* Library() { return dynamic_cast<LibraryWnd*>(Window().Companions().Panel(PanelKind::Library)); }

    /// The server's threads: none while the library is closed.
    static int ServerThreads() {
        int count = 0;
        for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
            std::string name;
            std::ifstream(task.path() / "comm") >> name;
            count += name.starts_with("libhttp-");
        }
        return count;
    }

    static NativeMenuState StateOf(int code) {
        WindowMenu& menus = *WindowMenu::For(&Window());
        menus.MenuWillOpen();
        return menus.StateOfCommand(code);
    }

    /// A map whose top folder lists the files.
    static void ListInLibrary(const std::vector<std::string>& files) {
        QK_Message map;
        for (const std::string& file : files)
            map.GetOrAddMessage("My Library")->Set(file.c_str(), "");
        ASSERT_TRUE(map.Save(QK_App::gApp->PrefsDir().Child("LibraryMap.txt")));
    }

    /// A picture "tree.png" in `files`, listed in the top folder.
    static std::string ListAPicture(const TempDir& files) {
        const std::string picture = files.Write(
            "tree.png", ReadWholeFile(QK_App::ResourceDir().Child("Library RSRC").Child("search.png").Std()));
        ListInLibrary({picture});
        return picture;
    }

    /// A command to the panel's server, as the page sends it, while the main thread goes on serving it.
    static std::string Run(const std::string& query, const std::string& id = "") {
        const ZephraContentLibraryCommands& server = *Library()->Commands();
        const std::string url = "http://127.0.0.1:" + std::to_string(server.MainPort()) +
                                "/apps/qks/api.py?token=" + server.Token() + "&" + query;
        std::vector<std::string> arguments = {"curl", "-s", "--max-time", "20", "-G", url};
        if (!id.empty())
            arguments.insert(arguments.end(), {"--data-urlencode", "id=" + id});
        std::atomic<bool> answered = false;
        std::string reply;
        std::thread page([&] {
            reply = RunProgram(arguments).output;
            answered = true;
        });
        EXPECT_TRUE(WaitFor([&] { return answered.load(); })) << query;
        page.join();
        Settle();
        return reply;
    }

    /// A file dropped on the page.
    static void Drop(const std::string& file) {
        QK_Message dropped(MSG_WEB_FILE_DROP);
        dropped.Set(file.c_str(), true);
        Library()->HandleMessage(&dropped);
    }

    static bool PageWaits() {
        return WaitFor([] { return Library() && Library()->Commands() && Library()->Commands()->LongPollWaiting(); });
    }

    static bool ShowsTheProject() {
        return Run("op=scanFolder&id=Current+Project").find("Current Project/Scene 1") != std::string::npos;
    }
};

TEST_F(LibraryWindow, DocksAndFloatsFromTheMenuAndKeepsTheProject) {
    if (RanInItsOwnProcess())
        return;
    Start();
    EXPECT_EQ(ServerThreads(), 0);
    // Its own row opens it floating; the Docking row docks it.
    Send(Msg::ToggleLibrary);
    ASSERT_TRUE(Library() && Library()->Commands() && !Library()->IsDocked());
    EXPECT_TRUE(StateOf(Msg::ToggleLibrary).checked);
    EXPECT_FALSE(StateOf(Msg::DockLibrary).checked);
    ASSERT_TRUE(PageWaits());
    EXPECT_TRUE(ShowsTheProject());
    const int threads = ServerThreads();
    EXPECT_GT(threads, 0);
    SaveScreenshot(Library()->Window(), "library floating");

    // Each change ends the old server while the page waits for news, and the new one shows the same project.
    for (const bool docked : {true, false, true}) {
        Send(Msg::DockLibrary);
        ASSERT_TRUE(Library() && Library()->Commands());
        EXPECT_EQ(Library()->IsDocked(), docked);
        EXPECT_EQ(StateOf(Msg::DockLibrary).checked, docked);
        EXPECT_EQ(StateOf(Msg::ToggleLibrary).checked, !docked);
        EXPECT_EQ(ServerThreads(), threads);
        ASSERT_TRUE(PageWaits()) << docked;
        EXPECT_TRUE(ShowsTheProject()) << docked;
    }
    SaveScreenshot(&Window(), "library docked");

    Send(Msg::ToggleLibrary);
    EXPECT_EQ(Library(), nullptr);
    EXPECT_EQ(ServerThreads(), 0);
    // Closed, its Docking row opens it where it was: docked.
    Send(Msg::DockLibrary);
    ASSERT_TRUE(Library() && Library()->IsDocked());
    ASSERT_TRUE(PageWaits());

    // Its floating window closed by hand takes the server with it.
    Send(Msg::DockLibrary);
    ASSERT_TRUE(Library() && !Library()->IsDocked());
    Library()->Window()->CloseWindow();
    Settle();
    EXPECT_EQ(Library(), nullptr);
    EXPECT_EQ(ServerThreads(), 0);
    Send(Msg::ToggleLibrary);
    ASSERT_TRUE(PageWaits());

    // Quitting while the page waits.
    Send(MSG_QUIT);
    Relaunch();
    EXPECT_EQ(ServerThreads(), 0);
}

// The page hears of a drag only while the pointer is over it, and an item let go of soon after it left looks to the
// page as if it was let go of there. Dragged from the page and let go of over the story at once, it joins the story;
// let go of on the page, it does not.
TEST_F(LibraryWindow, AnItemLetGoOfOverTheStoryAtOnceJoinsIt) {
    if (RanInItsOwnProcess())
        return;
    Start();
    TempDir files;
    ListAPicture(files);
    Send(Msg::ToggleLibrary);
    ASSERT_TRUE(Library() && !Library()->IsDocked());
    ASSERT_TRUE(PageWaits());
    ASSERT_TRUE(WaitFor([] { return Run("op=scanFolder&id=My+Library").find("tree.png") != std::string::npos; }));
    Settle();
    // The page shows "My Library" at first: its first item's picture is right of the tree, which takes 40% of the
    // width and 8 pixels more, below the tool bar.
    const Spot item(Library(), QK_Point(Library()->Width() * 2 / 5 + 8 + 6 + 40, 72));
    const auto drag = [&](Spot to) {
        RealMove(item);
        RealPress();
        to.window->WndToScreen(to.where);
        const int scale = to.window->PixelScaleFactor();
        // The browser engine begins a drag after a few pixels, and its loop holds the program until the button goes
        // up: the whole way is one run of the program that moves the pointer. The button goes up 50 ms after the
        // pointer left the page.
        RunBeside({"sh", "-c",
                   "xdotool mousemove_relative 10 4 sleep 0.05 mousemove_relative 10 4 sleep 0.05 mousemove_relative "
                   "20 4 sleep 0.3 mousemove " +
                       std::to_string(to.where.x * scale) + " " + std::to_string(to.where.y * scale) +
                       " sleep 0.05 mouseup 1"});
        Settle();
    };
    const auto mentions = [] {
        const std::string text = DocumentText(*Doc());
        size_t count = 0;
        for (size_t at = text.find("tree.png"); at != std::string::npos; at = text.find("tree.png", at + 1))
            ++count;
        return count;
    };
    drag(Spot(&Window(), QK_Point(Window().Bounds().Width() / 2, Window().Bounds().Height() / 2)));
    EXPECT_TRUE(WaitFor([&] { return mentions() > 0; }));
    const size_t added = mentions();

    drag(Spot(Library(), QK_Point(Library()->Width() / 2, Library()->Height() / 2)));
    std::this_thread::sleep_for(std::chrono::seconds(1));
    Settle();
    EXPECT_EQ(mentions(), added) << "let go of on the page";
    Send(Msg::ToggleLibrary);
}

TEST_F(LibraryWindow, AListedItemIsAddedToTheStoryAndDeletedOnlyAfterYes) {
    if (RanInItsOwnProcess())
        return;
    Start();
    TempDir files;
    const std::string picture = ListAPicture(files);
    Send(Msg::ToggleLibrary);
    ASSERT_TRUE(Library() && Library()->Commands());

    const std::string before = DocumentText(*Doc());
    Run("op=addItem", "\"My Library\"::/etc/hostname");
    EXPECT_EQ(DocumentText(*Doc()), before) << "a file that the library does not list";
    Run("op=addItem", "\"My Library\"::" + picture);
    EXPECT_TRUE(WaitFor([&] { return DocumentText(*Doc()).find("tree.png") != std::string::npos; }));

    // Deleting asks on the main thread while the page's request waits; No keeps the entry.
    fAlerts->WillPress(0);
    EXPECT_NE(Run("op=delItem", "\"My Library\"::" + picture).find("<Cancel"), std::string::npos);
    // Yes with "Always delete without confirming" ticked: the choice is in the settings file at once.
    fAlerts->WillPress(1, true);
    EXPECT_NE(Run("op=delItem", "\"My Library\"::" + picture).find(R"(<OK op="delItem")"), std::string::npos);
    EXPECT_EQ(fAlerts->Take().size(), 2u);
    QK_Message settings;
    ASSERT_EQ(settings.Load(QK_App::gApp->Prefs()->GetString("prefs_path")), QK_Message::FileLoad::kRead);
    EXPECT_TRUE(settings.GetBool("LibraryDontConfirmDelete"));
    // The top folder itself cannot go, and nobody is asked about it (an alert would take its last button, Yes).
    EXPECT_NE(Run("op=delItem", "My Library").find("<Cancel"), std::string::npos);
    EXPECT_TRUE(fAlerts->Take().empty());
    QK_Message saved;
    ASSERT_EQ(saved.Load(QK_App::gApp->PrefsDir().Child("LibraryMap.txt")), QK_Message::FileLoad::kRead);
    EXPECT_EQ(saved.GetMessage("My Library")->CountKeys(), 0);

    // Closing the story empties "Current Project"; a new one fills it again.
    EXPECT_TRUE(ShowsTheProject());
    fAlerts->WillPress(1);  // do not save
    Send(Msg::Close);
    ASSERT_EQ(Doc(), nullptr);
    EXPECT_EQ(Run("op=scanFolder&id=Current+Project").find("<Folder"), std::string::npos);
    Send(Msg::NewEmptyDocument);
    EXPECT_TRUE(ShowsTheProject());
    Send(Msg::ToggleLibrary);
}

TEST_F(LibraryWindow, APanelThatGoesWhileItsQuestionIsOpenDeletesNothing) {
    if (RanInItsOwnProcess())
        return;
    Start();
    const std::string listed = "/pictures/kept.png";
    ListInLibrary({listed});
    // Closing it, or docking it, from inside the question: the server's thread stops waiting at once, and the "yes"
    // that comes afterwards is nobody's.
    for (const int action : {Msg::ToggleLibrary, Msg::DockLibrary}) {
        Send(Msg::ToggleLibrary);
        ASSERT_TRUE(Library() && Library()->Commands()) << action;
        ASSERT_TRUE(PageWaits());
        fAlerts->WillPress(1);
        fAlerts->fWhileShown = [action] { Send(action); };
        EXPECT_EQ(Run("op=delItem", "\"My Library\"::" + listed).find("<OK"), std::string::npos) << action;
        EXPECT_EQ(fAlerts->Take().size(), 1u);
        QK_Message saved;
        ASSERT_EQ(saved.Load(QK_App::gApp->PrefsDir().Child("LibraryMap.txt")), QK_Message::FileLoad::kRead);
        EXPECT_TRUE(saved.GetMessage("My Library")->HasKey(listed.c_str())) << action;
        if (Library())
            Send(Msg::ToggleLibrary);
        EXPECT_EQ(ServerThreads(), 0) << action;
    }
}

TEST_F(LibraryWindow, EightPagesWorkWhileTheStoryChanges) {
    if (RanInItsOwnProcess())
        return;
    Start();
    ListInLibrary({"/pictures/tree.png"});
    Send(Msg::ToggleLibrary);
    ASSERT_TRUE(Library() && Library()->Commands());
    const ZephraContentLibraryCommands& server = *Library()->Commands();
    const std::string base =
        "http://127.0.0.1:" + std::to_string(server.MainPort()) + "/apps/qks/api.py?token=" + server.Token() + "&op=";
    // Listings and searches, and requests that ask the main thread: a deletion's question, a drop's place.
    const std::vector<std::string> requests = {"scanFolder&id=Current+Project",
                                               "search&key=tree",
                                               "scanFolder&id=My+Library",
                                               "itemDragEnd&x=5&y=5",
                                               "delItem&id=%22My+Library%22::/pictures/other.png",
                                               "queryItemOps&id=My+Library",
                                               "scanCategory&id=currentproject",
                                               "continueSearch"};
    std::atomic<int> answered = 0;
    std::vector<std::thread> pages;
    for (size_t page = 0; page < 8; ++page) {
        pages.emplace_back([&, page] {
            for (size_t round = 0; round < 6; ++round) {
                const std::string reply =
                    RunProgram({"curl", "-s", "--max-time", "60", base + requests[(page + round) % requests.size()]})
                        .output;
                answered += reply.starts_with("<?xml");
            }
        });
    }
    for (int edit = 0; edit < 20; ++edit)
        Send(Msg::AddScene);
    EXPECT_TRUE(WaitFor([&] { return answered == 8 * 6; })) << answered;
    for (std::thread& page : pages)
        page.join();
    EXPECT_NE(Run("op=scanFolder&id=Current+Project").find("Current Project/Scene 21"), std::string::npos);
    Send(Msg::ToggleLibrary);
}

TEST_F(LibraryWindow, SwitchedOffTheLibraryLeavesItsPanelEmpty) {
    Start();
    const ScopedValue off(VexoGlobals::UseZelkoLibrary, false);
    Send(Msg::ToggleLibrary);
    ASSERT_NE(Library(), nullptr);
    EXPECT_EQ(Library()->Commands(), nullptr);
    EXPECT_EQ(Library()->CountChildren(), 0);
    EXPECT_EQ(ServerThreads(), 0);
    Send(Msg::ToggleLibrary);
}

// Another copy of the program keeps its own library panel over the same map: what either adds is shown by the other,
// and survives the other's changes and its closing.
TEST_F(LibraryWindow, WhatAnotherCopyAddsMeanwhileIsShownAndKept) {
    if (RanInItsOwnProcess())
        return;
    Start();
    ListInLibrary({});
    Send(Msg::ToggleLibrary);
    ASSERT_TRUE(PageWaits());

    ListInLibrary({"/pictures/theirs.png"});
    EXPECT_NE(Run("op=scanFolder&id=My+Library").find("theirs.png"), std::string::npos);
    ListInLibrary({"/pictures/theirs.png", "/pictures/later.png"});
    TempDir files;
    const std::string ours = files.Write("ours.png", "");
    Drop(ours);
    ListInLibrary({"/pictures/theirs.png", "/pictures/later.png", ours, "/pictures/last.png"});
    Send(Msg::ToggleLibrary);
    ASSERT_EQ(Library(), nullptr);

    QK_Message saved;
    ASSERT_EQ(saved.Load(QK_App::gApp->PrefsDir().Child("LibraryMap.txt")), QK_Message::FileLoad::kRead);
    const QK_Message& top = *saved.GetMessage("My Library");
    for (const std::string& file : {std::string("/pictures/later.png"), ours, std::string("/pictures/last.png")})
        EXPECT_TRUE(top.HasKey(file.c_str())) << file;
    EXPECT_EQ(top.CountKeys(), 4);
}

// Where the library's file cannot be written, a dropped file and a deletion that the user has confirmed are refused,
// and the user is told so.
TEST_F(LibraryWindow, AChangeThatCannotBeSavedIsRefusedAndSaysSo) {
    if (RanInItsOwnProcess())
        return;
    Start();
    TempDir files;
    const std::string kept = files.Write("kept.png", "");
    ListInLibrary({kept});
    Send(Msg::ToggleLibrary);
    ASSERT_TRUE(PageWaits());
    const std::string map = QK_App::gApp->PrefsDir().Child("LibraryMap.txt").Std();
    std::filesystem::remove(map);
    std::filesystem::create_directory(map);
    const ScopeGuard restore([&] { std::filesystem::remove(map); });

    Drop(files.Write("new.png", ""));
    fAlerts->WillPress(1);
    EXPECT_NE(Run("op=delItem", "\"My Library\"::" + kept).find("<Cancel"), std::string::npos);
    const std::string notSaved = "The library could not be saved, so it was left as it was.";
    EXPECT_EQ(fAlerts->Take(),
              (std::vector<std::string>{notSaved, "The reference for this entry will be deleted from the library.",
                                        notSaved}));
    const std::string listed = Run("op=scanFolder&id=My+Library");
    EXPECT_NE(listed.find("kept.png"), std::string::npos);
    EXPECT_EQ(listed.find("new.png"), std::string::npos);
    Send(Msg::ToggleLibrary);
}

// A library file cut short, as by a full disk or a crash of another program, is kept aside; the user, who finds the
// library empty, is told why when the panel opens, and only then.
TEST_F(LibraryWindow, ALibraryFileCutShortIsKeptAsideAndTheUserIsTold) {
    if (RanInItsOwnProcess())
        return;
    Start();
    ListInLibrary({"/pictures/first.png", "/pictures/second.png"});
    const std::string map = QK_App::gApp->PrefsDir().Child("LibraryMap.txt").Std();
    std::string cut = ReadWholeFile(map);
    cut.resize(cut.size() / 2);
    { std::ofstream(map, std::ios::binary | std::ios::trunc) << cut; }
    const std::string aside = map + ".unreadable";
    const ScopeGuard clean([&] { std::filesystem::remove(aside); });

    Send(Msg::ToggleLibrary);
    ASSERT_TRUE(PageWaits());
    EXPECT_EQ(fAlerts->Take(), std::vector<std::string>{"The list of your library's folders and files could not be "
                                                        "read, so the library begins empty."});
    EXPECT_EQ(ReadWholeFile(aside), cut);
    EXPECT_EQ(Run("op=scanFolder&id=My+Library").find("<Item"), std::string::npos);
    Send(Msg::ToggleLibrary);
    Send(Msg::ToggleLibrary);
    ASSERT_TRUE(PageWaits());
    EXPECT_TRUE(fAlerts->Take().empty());
    Send(Msg::ToggleLibrary);
}

TEST_F(LibraryWindow, APipeNamedLikeMediaIsRefusedAsUnreadableRatherThanWaitedFor) {
    if (RanInItsOwnProcess())
        return;
    Start();
    TempDir files;
    const std::vector<std::string> pipes = {files.Path("pipe.wav"), files.Path("pipe.png"), files.Path("pipe.mov"),
                                            files.Path("pipe.psd"), files.Path("pipe.svg")};
    for (const std::string& pipe : pipes)
        ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::vector<std::string> refusals = {"The sound \"pipe.wav\" could not be read.",
                                               "The picture \"pipe.png\" could not be read.",
                                               "The movie \"pipe.mov\" could not be read.",
                                               "The picture \"pipe.psd\" could not be read.", "Could not open file."};
    ListInLibrary(pipes);
    Send(Msg::ToggleLibrary);
    ASSERT_TRUE(PageWaits());
    const std::string before = DocumentText(*Doc());
    // Opening a pipe waits for a writer that never comes: the program would hang in either way in.
    for (size_t index = 0; index < pipes.size(); ++index) {
        std::vector<std::string> said;
        Run("op=addItem", "\"My Library\"::" + pipes[index]);
        EXPECT_TRUE(WaitFor([&] { return !(said = fAlerts->Take()).empty(); })) << pipes[index];
        EXPECT_EQ(said, std::vector<std::string>{refusals[index]});
        Send(Msg::Import, pipes[index]);
        EXPECT_TRUE(WaitFor([&] { return !(said = fAlerts->Take()).empty(); })) << pipes[index];
        EXPECT_EQ(said, std::vector<std::string>{refusals[index]});
    }
    EXPECT_EQ(DocumentText(*Doc()), before);
    Send(Msg::ToggleLibrary);
}

class LibraryPreview : public LibraryWindow {
protected:
    FakeClock fClock;        ///< Playback and the preview's timer go by it.
    FakeAudioSystem fAudio;  ///< Outlives the main pane's mixer.
    MediaFiles fFiles;
};

TEST_F(LibraryPreview, ASoundItemPlaysUntilItEndsAndNotWhileTheStoryPlays) {
    if (RanInItsOwnProcess())
        return;
    Start();
    const std::string loud = fFiles.Sound("loud.wav", "0.5", 0.2f);
    const std::string soft = fFiles.Sound("soft.wav", "0.25", 0.2f);
    ListInLibrary({loud, soft});
    Send(Msg::ToggleLibrary);
    ASSERT_TRUE(Library() && Library()->Commands());
    QK_AudioMixer& mixer = *Window().GetMainLayer()->SoundMixer();
    auto select = [](const std::string& file) { Run("op=queryItemOps", "\"My Library\"::" + file); };

    select(loud);
    ASSERT_TRUE(Library()->PreviewRuns() && Library()->PreviewTimerRuns());
    EXPECT_NEAR(fAudio.Pull(100).back(), 0.5f, 0.01f);
    // A second sound takes the place of the first.
    select(soft);
    EXPECT_EQ(mixer.CountTracks(), 1);
    EXPECT_NEAR(fAudio.Pull(100).back(), 0.25f, 0.01f);
    // Once it has played to its end, the timer's next tick lets it go and stops itself.
    fClock.Advance(0.1);
    EXPECT_TRUE(Library()->PreviewRuns());
    fAudio.Pull(QK_AudioMixer::kSampleRate);
    fClock.Advance(0.1);
    EXPECT_FALSE(Library()->PreviewRuns() || Library()->PreviewTimerRuns());
    EXPECT_EQ(mixer.CountTracks(), 0);

    Send(Msg::TogglePlayback);
    ASSERT_TRUE(Window().GetMainLayer()->IsPlaying());
    select(loud);
    EXPECT_FALSE(Library()->PreviewRuns());
    Send(Msg::TogglePlayback);

    // Closed while it plays, the panel stops the sound and its timer.
    select(loud);
    ASSERT_TRUE(Library()->PreviewTimerRuns());
    Send(Msg::ToggleLibrary);
    EXPECT_EQ(Library(), nullptr);
    EXPECT_EQ(mixer.CountTracks(), 0);
    Settle();
}

}  // namespace
