// The real program, killed after an autosave and started again.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "base/app_identity.h"
#include "base/io/file_lock.h"
#include "tests/app/support/window_keys.h"
#include "tests/gui/support/private_display.h"
#include "tests/support/found.h"
#include "tests/support/pipe_reader.h"
#include "tests/support/project_paths.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace {

/// The program, running beside the test with a home folder of its own, and killed at the latest when this goes.
class RunningProgram {
public:
    /// With an `errorLog`, standard error goes to that file, and with an `outputLog` standard output. `environment`
    /// are further words for env(1), such as "-u NAME" or "NAME=VALUE".
    RunningProgram(const TempDir& home, const std::vector<std::string>& arguments, const std::string& errorLog = "",
                   const std::string& outputLog = "", const std::vector<std::string>& environment = {}) {
        std::vector<std::string> words = {"env"};
        words.insert(words.end(), environment.begin(), environment.end());
        words.push_back("HOME=" + home.Path());
        for (const auto& [variable, folder] : {std::pair{"CONFIG", "config"}, {"DATA", "data"}, {"STATE", "state"}})
            words.push_back("XDG_" + std::string(variable) + "_HOME=" + home.Path(folder));
        words.push_back(BuildPath("panelvia"));
        words.insert(words.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        for (const auto& [descriptor, log] : {std::pair{STDERR_FILENO, &errorLog}, {STDOUT_FILENO, &outputLog}}) {
            if (!log->empty())
                posix_spawn_file_actions_addopen(&actions, descriptor, log->c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                                 0600);
        }
        // As a terminal starts it, whatever the test ignores: a test program run under nohup, or in the background
        // by a shell, which has it ignore Ctrl+C, would pass that on, and the program would go on at the requests to
        // end that the tests send. A test that wants them ignored says so to env(1), as nohup would.
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t ends;
        sigemptyset(&ends);
        for (const int signal : {SIGINT, SIGHUP, SIGTERM})
            sigaddset(&ends, signal);
        posix_spawnattr_setsigdefault(&attributes, &ends);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
        if (posix_spawnp(&fPid, argv[0], &actions, &attributes, argv.data(), environ) != 0)
            fPid = 0;
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
    }
    ~RunningProgram() { Kill(); }
    pid_t Pid() const { return fPid; }
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    bool IsRunning() {
        if (fPid > 0 && waitpid(fPid, &fStatus, WNOHANG) == fPid)
            fPid = 0;
        return fPid > 0;
    }

    /// As a crash would end it: it saves and deletes nothing.
    void Kill() {
        if (!IsRunning())
            return;
        kill(fPid, SIGKILL);
        waitpid(fPid, &fStatus, 0);
        fPid = 0;
    }

    /// Once it has ended, as a shell tells it: "exit 0", or "signal 15" for one that SIGTERM ended.
    std::string HowItEnded() const {
        if (WIFSIGNALED(fStatus))
            return "signal " + std::to_string(WTERMSIG(fStatus));
        return "exit " + std::to_string(WEXITSTATUS(fStatus));
    }

private:
    pid_t fPid = 0;
    int fStatus = 0;
};

/// Checks the condition every tenth of a second; false when it still does not hold after a generous while.
bool Eventually(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return true;
}

/// The program's shown windows that have exactly this title. Other tests share the display, and their windows are
/// never touched.
std::vector<std::string> WindowsTitled(const RunningProgram& program, const std::string& title) {
    if (program.Pid() <= 0)
        return {};
    return ShownWindowsTitled(program.Pid(), title);
}

/// A key in xdotool's spelling, sent to the window itself. Pressed on the keyboard, it would go to the window that has
/// the focus, which the window of another test that runs beside this one can take between activating this one and
/// pressing: an "n" that answers No to another program's question spoils that test. A window that has gone takes
/// nothing.
void PressIn(const std::string& window, const char* key) {
    SendKeyToWindow(window, key);
}

/// Where the program keeps its crash copy, below the home folder.
constexpr const char* kCrashCopy = "config/Norvale/Panelvia/1/Autosave.plix";

/// Settings of a user who has started the program before, so that it asks nothing on the way.
void WriteSettingsOfAReturningUser(const TempDir& home, const char* more = "") {
    home.Write("config/Norvale/Panelvia/1/Panelvia1.user.settings",
               std::string("\"PanelviaVersion\"\t\"") + kBuildNumber +
                   "\"\n\"WelcomeScreen\"\t\"FALSE\"\n\"AskToCopyAppFiles\"\t\"FALSE\"\n" + more +
                   "\"QK_Message_end\"\t\"TRUE\"\n");
}

/// The script of a run that adds a page named `page` to a new story, saves it at `path` and quits.
std::string ScriptThatSaves(const TempDir& home, const std::string& page, const std::string& path) {
    return home.Write("save.lua", R"(
        function VexoScript(context)
            VEXO.PlixUtils:AddPage(context.document, 1, 1):SetName(")" +
                                      page + R"(")
            context:FileSaveAs([[)" + path +
                                      R"(]])
            context:Quit()
        end)");
}

/// A story saved at `saved` by a script run, and the same story as the copy that a crash leaves.
void LeaveACrashCopy(const TempDir& home, const std::string& saved) {
    const std::string script = ScriptThatSaves(home, "Drawn before the crash", saved);
    {
        RunningProgram program(home, {script});
        ASSERT_TRUE(Eventually([&] { return !program.IsRunning(); }));
    }
    // As a crash leaves it.
    std::filesystem::copy_file(saved, home.Path(kCrashCopy));
}

/// A returning user who has autosave on and whose story, saved at `saved`, a crash left a copy of. False when that
/// could not be made, and the test has failed.
bool ReturnWithACrashCopy(const TempDir& home, const std::string& saved) {
    WriteSettingsOfAReturningUser(home, "\"AutoSave\"\t\"TRUE\"\n");
    LeaveACrashCopy(home, saved);
    return !::testing::Test::HasFatalFailure();
}

/// Presses `key` in each of the program's windows titled with its name, the splash and its questions, until a window
/// with one of `titles` shows. False when none showed in time; true also when the program ended instead.
bool AnswerUntilShown(RunningProgram& program, const char* key, const std::vector<std::string>& titles) {
    return Eventually([&] {
        for (const std::string& window : WindowsTitled(program, kApplicationName))
            PressIn(window, key);
        return !program.IsRunning() || std::any_of(titles.begin(), titles.end(), [&](const std::string& title) {
            return !WindowsTitled(program, title).empty();
        });
    });
}

/// Presses the quit key in the story's window, titled `story`, until another window of the program shows: the question
/// whether to save, when the story holds unsaved work. The splash may still be showing, under the same title as the
/// question. A key is lost when another window takes the focus first, on a busy machine, so it is pressed until the
/// question shows; the question holds the window, which then takes no more keys. False when nothing showed in time;
/// true also when the program ended instead.
bool AskToQuit(RunningProgram& program, const std::string& story) {
    // The question just answered can still be on the screen, slow to go beside other tests, and the next question may
    // come in the same window: the question to save is told by its coming once none is left.
    if (!Eventually([&] { return WindowsTitled(program, kApplicationName).empty() || !program.IsRunning(); }))
        return false;
    return Eventually([&] {
        if (!program.IsRunning() || !WindowsTitled(program, kApplicationName).empty())
            return true;
        // Beside other tests' windows a Ctrl+Q sent to this one was seen to go unanswered for minutes, so each try
        // activates it first.
        for (const std::string& window : WindowsTitled(program, story)) {
            RunProgram({"xdotool", "windowactivate", "--sync", window});
            PressIn(window, "ctrl+q");
        }
        return false;
    });
}

TEST(CommandLineRun, ReportsGoToStandardErrorAndNoAlertWaitsForAClick) {
    const TempDir home;
    WriteSettingsOfAReturningUser(home);
    home.Write("config/Norvale/Panelvia/1/QK_OpenGLInitTest", "");  // As a crash in OpenGL leaves it.
    const std::string picture = home.Write("notes.png", "only words");
    const std::string addPicture = "VEXO.PlixUtils:AddMedia(context.document, [[" + picture + "]])";
    const std::string script = home.Write("run.lua", R"(
        function VexoScript(context)
            context.document:Layer(99)
            )" + addPicture + R"(
            context:Quit()
        end)");
    const std::string errors = home.Path("errors.txt");
    RunningProgram program(home, {script}, errors);
    EXPECT_TRUE(Eventually([&] { return !program.IsRunning(); })) << ReadWholeFile(errors);
    EXPECT_NE(ReadWholeFile(errors).find("VexoDoc:Layer - out of range"), std::string::npos) << ReadWholeFile(errors);
    EXPECT_NE(ReadWholeFile(errors).find("OpenGL failed to initialize"), std::string::npos) << ReadWholeFile(errors);
    EXPECT_NE(ReadWholeFile(errors).find("The picture \"notes.png\" could not be read. It is damaged"),
              std::string::npos)
        << ReadWholeFile(errors);
}

// The marker that guards the making of an OpenGL context is claimed by the copy making it. Two copies started at once
// share it: the one that found the other's marker took it for a crash, turned OpenGL off and said that it had failed.
// A marker that no copy claims is still a crash's, whether the process it names has ended or its id now belongs to
// another program, which this test stands for.
TEST(CommandLineRun, AnotherCopyMakingItsOpenGLContextIsNoCrash) {
    const pid_t ended = fork();
    if (ended == 0)
        _exit(0);
    ASSERT_GT(ended, 0);
    waitpid(ended, nullptr, 0);
    const struct {
        pid_t owner;
        bool claimed;  // as the copy that makes its context claims the marker
        bool failed;
    } kCases[] = {{getpid(), true, false}, {getpid(), false, true}, {ended, false, true}};
    for (const auto& [owner, claimed, failed] : kCases) {
        SCOPED_TRACE(testing::Message() << owner << (claimed ? ", claimed" : ""));
        const TempDir home;
        WriteSettingsOfAReturningUser(home);
        const std::string marker = home.Write("config/Norvale/Panelvia/1/QK_OpenGLInitTest", std::to_string(owner));
        std::optional<FileLock> claim;
        if (claimed)
            claim.emplace(home.Path("config/Norvale/Panelvia/1/QK_OpenGLInitTest.lock").c_str());
        const std::string script = home.Write("quit.lua", "function VexoScript(context) context:Quit() end");
        const std::string errors = home.Path("errors.txt");
        RunningProgram program(home, {script}, errors);
        ASSERT_TRUE(Eventually([&] { return !program.IsRunning(); }));
        EXPECT_EQ(ReadWholeFile(errors).find("OpenGL failed to initialize") != std::string::npos, failed)
            << ReadWholeFile(errors);
        // The other copy's marker is its own to clear.
        EXPECT_EQ(std::filesystem::exists(marker), !failed);
    }
}

// The sound libraries report every device and server that they do not find, and Qt a session without a runtime
// folder: none of it is about anything the user asked for, so a start that goes well prints nothing at all.
TEST(CommandLineRun, AStartThatGoesWellPrintsNothing) {
    const TempDir home;
    WriteSettingsOfAReturningUser(home);
    const std::string script = home.Write("quit.lua", "function VexoScript(context) context:Quit() end");
    // Qt then makes a runtime folder of its own in the temporary folder, which is the test's. In a build with the
    // address sanitizer the leak check runs at exit too, and a start that goes well leaks nothing; the list of the
    // suppressions it used, which it adds under some locales, is no message of the program's.
    const std::string temporary = home.Path("tmp");
    std::filesystem::create_directory(temporary);
    const std::string errors = home.Path("errors.txt"), output = home.Path("output.txt");
    RunningProgram program(home, {script}, errors, output, {"-u", "XDG_RUNTIME_DIR", "TMPDIR=" + temporary});
    ASSERT_TRUE(Eventually([&] { return !program.IsRunning(); }));
    EXPECT_EQ(program.HowItEnded(), "exit 0");
    EXPECT_EQ(WithoutLeakCheckerReport(ReadWholeFile(errors)), "");
    EXPECT_EQ(ReadWholeFile(output), "");
}

// The settings are saved at start, twice, and again at the end. A folder where their file should be takes none, as a
// folder that may not be written would not, also for root. The fault is told once, and in a script's run on standard
// error, since an alert there would wait for a click that never comes.
TEST(CommandLineRun, SettingsThatCannotBeSavedAreReportedOnceAndHoldNothingUp) {
    const TempDir home;
    const std::string settings = home.Path("config/Norvale/Panelvia/1/Panelvia1.user.settings");
    std::filesystem::create_directories(settings);
    const std::string script = home.Write("quit.lua", "function VexoScript(context) context:Quit() end");
    const std::string errors = home.Path("errors.txt");
    RunningProgram program(home, {script}, errors);
    ASSERT_TRUE(Eventually([&] { return !program.IsRunning(); })) << "an alert waits";
    const std::string report = ReadWholeFile(errors);
    size_t mentions = 0;
    for (size_t at = report.find(settings); at != std::string::npos; at = report.find(settings, at + 1))
        ++mentions;
    EXPECT_EQ(mentions, 1u) << report;
    EXPECT_NE(report.find("Error saving file!"), std::string::npos) << report;
}

// A settings file is written into a temporary file beside it, which then takes its name: a kill between the two left
// the temporary file. The settings of the program's folder are written only at the end of a run, so one left there
// stayed for the whole of the next run, and for good in a run that was killed too. Each start now takes away those
// that killed writes of either file left, and what only looks like one stays.
TEST(CommandLineRun, AStartTakesAwayTheTemporaryFilesOfSettingsWritesThatWereKilled) {
    const TempDir home;
    WriteSettingsOfAReturningUser(home);
    const std::string user = "config/Norvale/Panelvia/1/.Panelvia1.user.settings.";
    const std::string app = "data/Norvale/Panelvia/1/.Panelvia1.app.settings.";
    const std::string killed = ".0D4BBF29-4FA0-43A6-A9F5-EB0AA5AA6F26.settings";
    const std::vector<std::string> left = {home.Write(user.substr(0, user.size() - 1) + killed, "\"PanelviaVer"),
                                           home.Write(app.substr(0, app.size() - 1) + killed, "\"Loc")};
    const std::string mine = home.Write(app + "notes", "the user's");
    // Much older than any write that another copy of the program could be making.
    for (const std::string& file : left)
        std::filesystem::last_write_time(file, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    // The script looks while the program runs, before the end writes the settings again.
    const std::string report = home.Path("left.txt");
    std::string look;
    for (const std::string& file : left)
        look += "if io.open([[" + file + "]]) then out:write([[" + file + "\n]]) end\n";
    const std::string script = home.Write("look.lua", "function VexoScript(context)\nlocal out = io.open([[" + report +
                                                          "]], 'w')\n" + look + "out:close()\ncontext:Quit()\nend\n");
    RunningProgram program(home, {script});
    ASSERT_TRUE(Eventually([&] { return !program.IsRunning(); }));
    ASSERT_TRUE(std::filesystem::exists(report)) << "the script did not run";
    EXPECT_EQ(ReadWholeFile(report), "") << "left while the program ran";
    EXPECT_EQ(ReadWholeFile(mine), "the user's");
}

// A named pipe chosen as the story's file is written as it is, not replaced; opening it waited for a reader, for ever
// when none came, and the program then took no request to end either. With nobody reading, the save fails at once
// and says so; with a reader, the reader gets the story.
TEST(CommandLineRun, ASaveOntoANamedPipeWaitsForNoReader) {
    for (const bool read : {false, true}) {
        const TempDir home;
        WriteSettingsOfAReturningUser(home);
        const std::string pipe = home.Path("story.plix");
        ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
        const std::string script = ScriptThatSaves(home, "Sent down the pipe", pipe);
        std::optional<PipeReader> reader;
        if (read) {
            reader.emplace(pipe);
            ASSERT_TRUE(reader->IsOpen());
        }
        const std::string errors = home.Path("errors.txt");
        RunningProgram program(home, {script}, errors);
        ASSERT_TRUE(Eventually([&] { return !program.IsRunning(); })) << read << ": the save waits for a reader";
        // A reader still waiting for a writer is let go.
        if (const int writer = open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC); writer >= 0)
            close(writer);
        const std::string received = reader ? reader->Received() : std::string();
        reader.reset();
        EXPECT_TRUE(std::filesystem::is_fifo(pipe)) << read;
        EXPECT_EQ(received.find("\"Sent down the pipe\"") != std::string::npos, read) << read;
        EXPECT_EQ(ReadWholeFile(errors).find("wasn't saved") != std::string::npos, !read) << ReadWholeFile(errors);
    }
}

// Lua's path of compiled modules splits at ";" and puts the module's name for every "?": a content folder whose path
// holds either is still searched, by the scripts in it that load their modules.
TEST(CommandLineRun, ScriptsInAContentFolderNamedWithPathMarksLoadTheirModules) {
    for (const char* name : {"Content", "My;Content", "What?", "a;b?c;"}) {
        const TempDir home;
        const std::string content = home.Path(name);
        std::filesystem::create_directories(content + "/scripts/modules");
        std::filesystem::copy_file(PV_TEST_MODULE, content + "/scripts/modules/pv_test_module.so");
        const std::string result = home.Path("result.txt");
        home.Write(std::string(name) + "/scripts/utility/use.lua", R"(
            local loaded, module = pcall(require, 'pv_test_module')
            local file = io.open([[)" + result + R"(]], 'w')
            file:write(loaded and tostring(module.twice(21)) or tostring(module))
            file:close())");
        WriteSettingsOfAReturningUser(home, ("\"EditableFilesDir\"\t\"" + content + "\"\n").c_str());
        const std::string script = home.Write("quit.lua", "function VexoScript(context) context:Quit() end");
        RunningProgram program(home, {script});
        ASSERT_TRUE(Eventually([&] { return !program.IsRunning(); })) << name;
        EXPECT_EQ(ReadWholeFile(result), "42") << name;
    }
}

// A save that fails leaves the story marked as changed, with the star in its title: Ctrl+S, and Yes to the question
// whether to save at a quit, which then stops. The story's folder is gone, as when it was removed, or the disk that
// held it taken away, while the story was open.
TEST(CommandLineRun, AFailedSaveKeepsTheStoryMarkedAsChanged) {
    const TempDir home;
    WriteSettingsOfAReturningUser(home, "\"AutoSave\"\t\"FALSE\"\n");
    std::filesystem::create_directory(home.Path("stories"));
    const std::string saved = home.Path("stories/work.plix");
    {
        RunningProgram program(home, {ScriptThatSaves(home, "Saved", saved)});
        ASSERT_TRUE(Eventually([&] { return !program.IsRunning(); }));
    }
    RunningProgram program(home, {saved});
    const std::string opened = std::string("work.plix - ") + kApplicationName;
    const std::string changed = "*" + opened;
    ASSERT_TRUE(Eventually([&] {
        for (const std::string& window : WindowsTitled(program, opened))
            PressIn(window, "ctrl+shift+n");  // a new panel
        return !WindowsTitled(program, changed).empty() || !program.IsRunning();
    }));
    std::filesystem::remove_all(home.Path("stories"));

    // Return answers every question and alert of the program's, which share its name for a title, until none is left;
    // the next may come a moment after the last has gone.
    const auto answerAll = [&] {
        for (int round = 0; round < 2; ++round) {
            EXPECT_TRUE(Eventually([&] {
                for (const std::string& window : WindowsTitled(program, kApplicationName))
                    PressIn(window, "Return");
                return WindowsTitled(program, kApplicationName).empty() || !program.IsRunning();
            }));
            std::this_thread::sleep_for(std::chrono::seconds(2));
        }
    };
    // The splash can still be going.
    ASSERT_TRUE(Eventually([&] { return WindowsTitled(program, kApplicationName).empty() || !program.IsRunning(); }));
    ASSERT_TRUE(Eventually([&] {
        for (const std::string& window : WindowsTitled(program, changed))
            PressIn(window, "ctrl+s");
        return !WindowsTitled(program, kApplicationName).empty() || !program.IsRunning();
    }));
    answerAll();
    EXPECT_FALSE(WindowsTitled(program, changed).empty()) << "the star went";
    EXPECT_TRUE(WindowsTitled(program, opened).empty());

    // Return answers Yes to the question whether to save, and then the alert that the save failed.
    ASSERT_TRUE(AskToQuit(program, changed));
    answerAll();
    EXPECT_FALSE(WindowsTitled(program, changed).empty()) << "the star went";
    EXPECT_TRUE(program.IsRunning()) << "it quit with the work unsaved";
}

// A script that builds a story for the user to work on, and so does not quit, leaves the window to the user: what
// goes wrong from then on is told in an alert, as in any run, and not on a standard error that nobody reads. Here the
// story's folder is gone when the user saves.
TEST(CommandLineRun, AScriptThatLeavesTheWindowOpenLeavesWhatGoesWrongAfterItToTheUsersEyes) {
    const TempDir home;
    WriteSettingsOfAReturningUser(home, "\"AutoSave\"\t\"FALSE\"\n");
    std::filesystem::create_directory(home.Path("stories"));
    const std::string script = home.Write("rig.lua", R"(
        function VexoScript(context)
            context:FileSaveAs([[)" + home.Path("stories/work.plix") +
                                                         R"(]])
        end)");
    const std::string errors = home.Path("errors.txt");
    RunningProgram program(home, {script}, errors);
    const std::string opened = std::string("work.plix - ") + kApplicationName;
    ASSERT_TRUE(Eventually([&] { return !WindowsTitled(program, opened).empty() || !program.IsRunning(); }));
    // The splash can still be going.
    ASSERT_TRUE(Eventually([&] { return WindowsTitled(program, kApplicationName).empty() || !program.IsRunning(); }));
    std::filesystem::remove_all(home.Path("stories"));

    constexpr std::string_view kFailure = "The document wasn't saved properly.";
    ASSERT_TRUE(Eventually([&] {
        for (const std::string& window : WindowsTitled(program, opened))
            PressIn(window, "ctrl+s");
        return !WindowsTitled(program, kApplicationName).empty() ||
               ReadWholeFile(errors).find(kFailure) != std::string::npos || !program.IsRunning();
    }));
    EXPECT_FALSE(WindowsTitled(program, kApplicationName).empty()) << "no alert, but " << ReadWholeFile(errors);
    EXPECT_EQ(ReadWholeFile(errors).find(kFailure), std::string::npos) << ReadWholeFile(errors);
}

TEST(CrashRecovery, WorkAutosavedBeforeAKillComesBackModified) {
    const TempDir home;
    WriteSettingsOfAReturningUser(home, "\"AutoSave\"\t\"TRUE\"\n");
    const std::string script = home.Write("work.lua", R"(
        function VexoScript(context)
            VEXO.PlixUtils:AddPage(context.document, 1, 1):SetName("Drawn before the crash")
            context.document:SetDirty()
        end)");

    const std::string autosave = home.Path(kCrashCopy);
    {
        RunningProgram program(home, {script});
        // The first autosave comes half a minute after the start.
        ASSERT_TRUE(Eventually([&] {
            return ReadWholeFile(autosave).find("\"Drawn before the crash\"") != std::string::npos ||
                   !program.IsRunning();
        }));
        ASSERT_TRUE(program.IsRunning());
        program.Kill();
    }

    RunningProgram program(home, {});
    // The star marks changes that are not saved.
    const std::string recovered = std::string("*Recovered File.plix - ") + kApplicationName;
    // The splash and then the question whether to recover, which Return answers with Yes. An untitled story may show
    // for a moment before the recovered one replaces it, on a busy machine.
    ASSERT_TRUE(AnswerUntilShown(program, "Return", {recovered}));
    // A search that meets the window as it is mapped again may see it twice for a moment, on a busy machine.
    ASSERT_TRUE(Eventually([&] { return WindowsTitled(program, recovered).size() == 1u || !program.IsRunning(); }));
    ASSERT_TRUE(program.IsRunning());

    // Unsaved work makes quitting ask first.
    ASSERT_TRUE(AskToQuit(program, recovered));
    EXPECT_TRUE(program.IsRunning()) << "it quit without asking";
    // A search that meets a window as it goes finds nothing, so ask again.
    EXPECT_TRUE(Eventually([&] { return WindowsTitled(program, recovered).size() == 1u || !program.IsRunning(); }));
}

/// A returning user with autosave off, and the script of a run that leaves work unsaved in its story, which is then
/// titled `kUnsavedStory`.
std::string StartOfUnsavedWork(const TempDir& home) {
    WriteSettingsOfAReturningUser(home, "\"AutoSave\"\t\"FALSE\"\n");
    return home.Write("work.lua", R"(
        function VexoScript(context)
            VEXO.PlixUtils:AddPage(context.document, 1, 1):SetName("Drawn before the end")
            context.document:SetDirty()
        end)");
}

const std::string kUnsavedStory = std::string("*Untitled.plix - ") + kApplicationName;

bool HoldsTheUnsavedWork(const std::string& crashCopy) {
    return ReadWholeFile(crashCopy).find("\"Drawn before the end\"") != std::string::npos;
}

// Logging out, another program, or Ctrl+C in the terminal that started it asks the program to end with a signal:
// nobody may be there to answer whether to save, so the work that is not saved goes to the crash copy at once, also
// with autosave off, and the next start offers it back.
TEST(CrashRecovery, WorkUnsavedAtLogoutComesBackAtTheNextStart) {
    for (const int signal : {SIGHUP, SIGINT, SIGTERM}) {
        const TempDir home;
        const std::string script = StartOfUnsavedWork(home);
        {
            RunningProgram program(home, {script});
            ASSERT_TRUE(
                Eventually([&] { return !WindowsTitled(program, kUnsavedStory).empty() || !program.IsRunning(); }));
            ASSERT_TRUE(program.IsRunning()) << signal;
            kill(program.Pid(), signal);
            ASSERT_TRUE(Eventually([&] { return !program.IsRunning(); })) << signal;
            // A shell or a script that started it learns that it did not end of its own accord.
            EXPECT_EQ(program.HowItEnded(), "signal " + std::to_string(signal));
        }
        ASSERT_TRUE(HoldsTheUnsavedWork(home.Path(kCrashCopy))) << signal;
        if (signal != SIGTERM)
            continue;

        RunningProgram program(home, {});
        const std::string recovered = std::string("*Recovered File.plix - ") + kApplicationName;
        // The splash and then the question whether to recover, which Return answers with Yes.
        EXPECT_TRUE(AnswerUntilShown(program, "Return", {recovered}));
        EXPECT_TRUE(program.IsRunning());
    }
}

// A program started with hang-ups ignored, as nohup starts it to outlive its terminal, goes on at a hang-up, with its
// work as it was; so does one started to ignore Ctrl+C, as a shell starts one in the background. Asked to end, it
// still ends and keeps the work.
TEST(CrashRecovery, AProgramStartedToIgnoreHangUpsGoesOnAtAHangUp) {
    for (const int signal : {SIGHUP, SIGINT}) {
        const TempDir home;
        const std::string script = StartOfUnsavedWork(home);
        // Ignored from the start, through the exec, as nohup leaves it.
        RunningProgram program(home, {script}, "", "", {"--ignore-signal=" + std::to_string(signal)});
        ASSERT_TRUE(Eventually([&] { return !WindowsTitled(program, kUnsavedStory).empty() || !program.IsRunning(); }));
        ASSERT_TRUE(program.IsRunning()) << signal;
        kill(program.Pid(), signal);
        std::this_thread::sleep_for(std::chrono::seconds(3));
        EXPECT_TRUE(program.IsRunning()) << signal << ": it ended at the signal";
        EXPECT_FALSE(std::filesystem::exists(home.Path(kCrashCopy))) << signal;
        kill(program.Pid(), SIGTERM);
        ASSERT_TRUE(Eventually([&] { return !program.IsRunning(); })) << signal;
        EXPECT_TRUE(HoldsTheUnsavedWork(home.Path(kCrashCopy))) << signal;
    }
}

/// Puts back, as it goes, what a private display sets in the environment for the programs that the test starts.
class KeptEnvironment {
public:
    KeptEnvironment() {
        for (const char* name : kNames) {
            const char* value = std::getenv(name);
            fValues.emplace_back(value != nullptr, value ? value : "");
        }
    }
    ~KeptEnvironment() {
        for (size_t index = 0; index < std::size(kNames); ++index) {
            if (fValues[index].first)
                setenv(kNames[index], fValues[index].second.c_str(), 1);
            else
                unsetenv(kNames[index]);
        }
    }
    KeptEnvironment(const KeptEnvironment&) = delete;
    KeptEnvironment& operator=(const KeptEnvironment&) = delete;

private:
    static constexpr const char* kNames[] = {
        "DISPLAY",        "XDG_RUNTIME_DIR", "QT_QPA_PLATFORM", "LIBGL_ALWAYS_SOFTWARE", "QTWEBENGINE_DISABLE_SANDBOX",
        "WAYLAND_DISPLAY"};
    std::vector<std::pair<bool, std::string>> fValues;
};

// Qt and the X library end the program on the spot when its display goes away, or when the window manager has its
// connection closed, as a forced close does. The work that is not saved goes to the crash copy first, also with
// autosave off, and the next start offers it back; with nothing unsaved, nothing is left. The display is one of the
// test's own, as the end of the shared one would end every other test's program too.
TEST(CrashRecovery, WorkUnsavedWhenTheDisplayGoesComesBackAtTheNextStart) {
    enum class End { kDisplayGone, kConnectionClosed };
    for (const End end : {End::kDisplayGone, End::kConnectionClosed}) {
        for (const bool unsaved : {true, false}) {
            const TempDir home;
            const std::string script =
                unsaved ? StartOfUnsavedWork(home) : home.Write("clean.lua", "function VexoScript(context) end");
            if (!unsaved)
                WriteSettingsOfAReturningUser(home, "\"AutoSave\"\t\"FALSE\"\n");
            const std::string story = unsaved ? kUnsavedStory : std::string("Untitled.plix - ") + kApplicationName;
            const std::string round = std::string(end == End::kDisplayGone ? "display gone" : "connection closed") +
                                      (unsaved ? ", unsaved" : ", saved");
            {
                const KeptEnvironment kept;
                PrivateDisplay display;
                ASSERT_TRUE(display.IsUp()) << round;
                RunningProgram program(home, {script});
                ASSERT_TRUE(Eventually([&] { return !WindowsTitled(program, story).empty() || !program.IsRunning(); }))
                    << round;
                ASSERT_TRUE(program.IsRunning()) << round;
                if (end == End::kDisplayGone)
                    display.KillServer();
                else
                    RunProgram({"xdotool", "windowkill", First(WindowsTitled(program, story))});
                ASSERT_TRUE(Eventually([&] { return !program.IsRunning(); })) << round;
            }
            EXPECT_EQ(HoldsTheUnsavedWork(home.Path(kCrashCopy)), unsaved) << round;
            // The lock beside the copy marks it as a crash's for the next start, and goes with it.
            const std::string folder = std::filesystem::path(home.Path(kCrashCopy)).parent_path().string();
            EXPECT_EQ(std::filesystem::exists(folder + "/Autosave.lock"), unsaved) << round;
            if (!unsaved || end != End::kDisplayGone)
                continue;

            RunningProgram program(home, {});
            const std::string recovered = std::string("*Recovered File.plix - ") + kApplicationName;
            // The splash and then the question whether to recover, which Return answers with Yes.
            EXPECT_TRUE(AnswerUntilShown(program, "Return", {recovered})) << round;
            EXPECT_TRUE(program.IsRunning()) << round;
        }
    }
}

/// The script of a run that saves its new story at `path` and goes on, written as `name` in `home`.
std::string ScriptThatSavesAs(const TempDir& home, const std::string& path, const std::string& name = "save.lua") {
    return home.Write(name, R"(
        function VexoScript(context)
            context:FileSaveAs([[)" +
                                path +
                                R"(]])
        end)");
}

// A quit saves the settings of the run: the recent files, the places of the windows, the settings changed in it. When
// the display goes, on the spot, they are saved as well, as at a logout, where no quit comes either.
TEST(CrashRecovery, TheSettingsOfTheRunAreKeptWhenTheDisplayGoes) {
    const TempDir home;
    WriteSettingsOfAReturningUser(home, "\"AutoSave\"\t\"FALSE\"\n");
    const std::string story = home.Path("kept.plix");
    const std::string script = ScriptThatSavesAs(home, story);
    {
        const KeptEnvironment kept;
        PrivateDisplay display;
        ASSERT_TRUE(display.IsUp());
        RunningProgram program(home, {script});
        const std::string saved = std::string("kept.plix - ") + kApplicationName;
        ASSERT_TRUE(Eventually([&] { return !WindowsTitled(program, saved).empty() || !program.IsRunning(); }));
        ASSERT_TRUE(program.IsRunning());
        display.KillServer();
        ASSERT_TRUE(Eventually([&] { return !program.IsRunning(); }));
    }
    const std::string settings = ReadWholeFile(home.Path("config/Norvale/Panelvia/1/Panelvia1.user.settings"));
    EXPECT_NE(settings.find("\"RecentFile1\"\t\"" + story + "\""), std::string::npos) << settings;
    EXPECT_NE(settings.find("\"PlixWnd_location\""), std::string::npos) << settings;
}

// A crash gives the program no moment to save anything: the story saved in the run that crashed is still the one
// that the next start opens as the last saved, and the first among the recent files, once it said that it was saved.
TEST(CrashRecovery, AStorySavedBeforeACrashIsTheLastSavedAtTheNextStart) {
    const TempDir home;
    WriteSettingsOfAReturningUser(home, "\"AutoSave\"\t\"FALSE\"\n\"StartupFile\"\t\"LastSaved\"\n");
    const std::string story = home.Path("kept.plix");
    const std::string script = ScriptThatSavesAs(home, story);
    const std::string saved = std::string("kept.plix - ") + kApplicationName;
    {
        RunningProgram program(home, {script});
        ASSERT_TRUE(Eventually([&] { return !WindowsTitled(program, saved).empty() || !program.IsRunning(); }));
        ASSERT_TRUE(program.IsRunning());
        program.Kill();
    }
    const std::string settings = ReadWholeFile(home.Path("config/Norvale/Panelvia/1/Panelvia1.user.settings"));
    EXPECT_NE(settings.find("\"RecentFile1\"\t\"" + story + "\""), std::string::npos) << settings;

    RunningProgram program(home, {});
    EXPECT_TRUE(Eventually([&] { return !WindowsTitled(program, saved).empty() || !program.IsRunning(); }));
    EXPECT_TRUE(program.IsRunning());
}

// Two copies of the program run side by side, and each writes its settings as they change and at its end: neither
// takes back what the other wrote. The story saved in the copy that crashed stays among the recent files when the
// copy that went on ends, and the other's story with it.
TEST(CrashRecovery, ACopyRunningBesideDoesNotTakeBackTheRecentFilesOfOneThatCrashed) {
    const TempDir home;
    WriteSettingsOfAReturningUser(home, "\"AutoSave\"\t\"FALSE\"\n");
    const std::string other = home.Path("other.plix");
    RunningProgram beside(home, {ScriptThatSavesAs(home, other, "save_other.lua")});
    const std::string otherSaved = std::string("other.plix - ") + kApplicationName;
    ASSERT_TRUE(Eventually([&] { return !WindowsTitled(beside, otherSaved).empty() || !beside.IsRunning(); }));
    ASSERT_TRUE(beside.IsRunning());

    const std::string story = home.Path("kept.plix");
    {
        RunningProgram program(home, {ScriptThatSavesAs(home, story)});
        const std::string saved = std::string("kept.plix - ") + kApplicationName;
        ASSERT_TRUE(Eventually([&] { return !WindowsTitled(program, saved).empty() || !program.IsRunning(); }));
        ASSERT_TRUE(program.IsRunning());
        program.Kill();
    }
    const std::string file = home.Path("config/Norvale/Panelvia/1/Panelvia1.user.settings");
    ASSERT_NE(ReadWholeFile(file).find("\"RecentFile1\"\t\"" + story + "\""), std::string::npos) << ReadWholeFile(file);

    kill(beside.Pid(), SIGTERM);
    ASSERT_TRUE(Eventually([&] { return !beside.IsRunning(); }));
    const std::string settings = ReadWholeFile(file);
    EXPECT_NE(settings.find("\"RecentFile1\"\t\"" + story + "\""), std::string::npos) << settings;
    EXPECT_NE(settings.find("\"RecentFile2\"\t\"" + other + "\""), std::string::npos) << settings;
}

// Two copies of the program run side by side, and each writes the recent files at once: the one that started first
// keeps the story that the other saved meanwhile, when it saves one of its own and when it quits.
TEST(CrashRecovery, TwoCopiesKeepEachOthersRecentFiles) {
    const TempDir home;
    WriteSettingsOfAReturningUser(home, "\"AutoSave\"\t\"FALSE\"\n");
    const std::string first = home.Path("first.plix");
    const std::string second = home.Path("second.plix");
    const std::string ready = home.Path("ready");
    const std::string go = home.Path("go");
    // The first copy has read the settings, and waits to save until the second has saved.
    const std::string waiting = home.Write("wait_and_save.lua", R"(
        function VexoScript(context)
            io.open([[)" + ready + R"(]], "w"):close()
            while not io.open([[)" + go + R"(]]) do end
            context:FileSaveAs([[)" + first + R"(]])
        end)");
    const std::string settingsFile = home.Path("config/Norvale/Panelvia/1/Panelvia1.user.settings");
    const auto recent = [&](int index, const std::string& story) {
        return "\"RecentFile" + std::to_string(index) + "\"\t\"" + story + "\"";
    };
    RunningProgram older(home, {waiting});
    ASSERT_TRUE(Eventually([&] { return std::filesystem::exists(ready) || !older.IsRunning(); }));
    ASSERT_TRUE(older.IsRunning());
    {
        RunningProgram newer(home, {ScriptThatSavesAs(home, second)});
        ASSERT_TRUE(Eventually([&] {
            return !WindowsTitled(newer, "second.plix - " + std::string(kApplicationName)).empty() ||
                   !newer.IsRunning();
        }));
        ASSERT_TRUE(newer.IsRunning());
        newer.Kill();
    }
    home.Write("go", "");
    const std::string saved = "first.plix - " + std::string(kApplicationName);
    ASSERT_TRUE(Eventually([&] { return !WindowsTitled(older, saved).empty() || !older.IsRunning(); }));
    std::string settings = ReadWholeFile(settingsFile);
    EXPECT_NE(settings.find(recent(1, first)), std::string::npos) << settings;
    EXPECT_NE(settings.find(recent(2, second)), std::string::npos) << settings;

    // The newer copy, started again, saves once more while the older one runs; the older one quits after it.
    {
        RunningProgram newer(home, {ScriptThatSavesAs(home, second)});
        ASSERT_TRUE(Eventually([&] {
            return !WindowsTitled(newer, "second.plix - " + std::string(kApplicationName)).empty() ||
                   !newer.IsRunning();
        }));
        newer.Kill();
    }
    ASSERT_TRUE(AskToQuit(older, saved));
    ASSERT_TRUE(Eventually([&] { return !older.IsRunning(); }));
    settings = ReadWholeFile(settingsFile);
    EXPECT_NE(settings.find(recent(1, second)), std::string::npos) << settings;
    EXPECT_NE(settings.find(recent(2, first)), std::string::npos) << settings;
    EXPECT_NE(settings.find("\"LastSavedDocument\"\t\"" + second + "\""), std::string::npos) << settings;
}

// A story among the recent files has gone since the last run. The copy started first shows the list without it, and
// when it writes its settings, after a copy beside it saved a story, it keeps that story: the list it shows is not a
// change of its own.
TEST(CrashRecovery, ARecentFileThatIsGoneDoesNotMakeACopyTakeBackTheOthersStory) {
    const TempDir home;
    const std::string gone = home.Path("gone.plix");
    WriteSettingsOfAReturningUser(home, ("\"AutoSave\"\t\"FALSE\"\n\"RecentFile1\"\t\"" + gone + "\"\n").c_str());
    const std::string ready = home.Path("ready");
    const std::string started = home.Write("started.lua", R"(
        function VexoScript(context)
            io.open([[)" + ready + R"(]], "w"):close()
        end)");
    RunningProgram older(home, {started});
    ASSERT_TRUE(Eventually([&] { return std::filesystem::exists(ready) || !older.IsRunning(); }));
    ASSERT_TRUE(older.IsRunning());

    const std::string story = home.Path("kept.plix");
    {
        RunningProgram newer(home, {ScriptThatSavesAs(home, story)});
        ASSERT_TRUE(Eventually([&] {
            return !WindowsTitled(newer, "kept.plix - " + std::string(kApplicationName)).empty() || !newer.IsRunning();
        }));
        ASSERT_TRUE(newer.IsRunning());
        newer.Kill();
    }
    // The first copy then writes a setting at once, as OK in its preferences does.
    const std::string untitled = std::string("Untitled.plix - ") + kApplicationName;
    ASSERT_TRUE(Eventually([&] {
        for (const std::string& window : WindowsTitled(older, untitled))
            PressIn(window, "ctrl+comma");
        return !WindowsTitled(older, "Preferences").empty() || !older.IsRunning();
    }));
    ASSERT_TRUE(Eventually([&] {
        for (const std::string& window : WindowsTitled(older, "Preferences"))
            PressIn(window, "Return");
        return WindowsTitled(older, "Preferences").empty() || !older.IsRunning();
    }));
    ASSERT_TRUE(older.IsRunning());
    kill(older.Pid(), SIGTERM);
    ASSERT_TRUE(Eventually([&] { return !older.IsRunning(); }));
    const std::string settings = ReadWholeFile(home.Path("config/Norvale/Panelvia/1/Panelvia1.user.settings"));
    EXPECT_NE(settings.find("\"RecentFile1\"\t\"" + story + "\""), std::string::npos) << settings;
}

// The end comes while the question whether to save is open: the run ends once it is answered, with the work kept for
// the next start when the answer kept it, Cancel, and with nothing left when the answer gave it up, No.
TEST(CrashRecovery, ALogoutDuringTheSaveQuestionKeepsWhatItsAnswerKeeps) {
    for (const char* answer : {"n", "Escape"}) {
        const TempDir home;
        const std::string crashCopy = home.Path(kCrashCopy);
        RunningProgram program(home, {StartOfUnsavedWork(home)});
        ASSERT_TRUE(Eventually([&] { return !WindowsTitled(program, kUnsavedStory).empty() || !program.IsRunning(); }));
        ASSERT_TRUE(AskToQuit(program, kUnsavedStory));
        ASSERT_TRUE(program.IsRunning()) << answer;
        kill(program.Pid(), SIGTERM);
        ASSERT_TRUE(Eventually([&] { return std::filesystem::exists(crashCopy) || !program.IsRunning(); }));
        EXPECT_TRUE(program.IsRunning()) << answer << ": it ended with the question open";
        // N answers No, and Escape Cancel.
        EXPECT_TRUE(AnswerUntilShown(program, answer, {}));
        EXPECT_FALSE(program.IsRunning()) << answer;
        EXPECT_EQ(HoldsTheUnsavedWork(crashCopy), answer == std::string_view("Escape")) << answer;
    }
}

// The questions of the start come before there is any work to keep: which story to begin with, where the user's own
// content goes, whether to bring back what a crash left. A request to end, at a logout, ends the program at once, not
// once the question is answered, which nobody may be there to do; the crash copy that was offered stays for the next
// start.
TEST(CrashRecovery, ARequestToEndDuringAQuestionOfTheStartEndsAtOnce) {
    enum class Question { kFirstStory, kContentFolder, kRecovery };
    for (const Question question : {Question::kFirstStory, Question::kContentFolder, Question::kRecovery}) {
        const TempDir home;
        std::string title = kApplicationName;
        if (question == Question::kFirstStory) {
            WriteSettingsOfAReturningUser(home, "\"StartupFile\"\t\"Startup\"\n");
            title = "What Type of Project Do You Want To Create?";
        } else if (question == Question::kContentFolder) {
            home.Write("config/Norvale/Panelvia/1/Panelvia1.user.settings",
                       std::string("\"PanelviaVersion\"\t\"") + kBuildNumber +
                           "\"\n\"WelcomeScreen\"\t\"FALSE\"\n\"AskToCopyAppFiles\"\t\"TRUE\"\n"
                           "\"QK_Message_end\"\t\"TRUE\"\n");
        } else if (!ReturnWithACrashCopy(home, home.Path("work.plix"))) {
            return;
        }
        const std::string crashCopy = ReadWholeFile(home.Path(kCrashCopy));
        const int round = static_cast<int>(question);
        RunningProgram program(home, {});
        ASSERT_TRUE(Eventually([&] { return !WindowsTitled(program, title).empty() || !program.IsRunning(); }))
            << round;
        ASSERT_TRUE(program.IsRunning()) << round;
        if (question == Question::kRecovery) {
            // The question whether to recover comes behind the splash, which is shown first under the program's name
            // too: it is up once a second window of the title shows, or another once the splash has gone. A request
            // to end that came before it would ask nothing of the question. The other two questions come before any
            // other window.
            const std::vector<std::string> first = WindowsTitled(program, title);
            const std::string splash = first.size() == 1 ? first.front() : "";
            ASSERT_TRUE(Eventually([&] {
                const std::vector<std::string> shown = WindowsTitled(program, title);
                return shown.size() > 1 || (shown.size() == 1 && shown.front() != splash) || !program.IsRunning();
            })) << round;
            ASSERT_TRUE(program.IsRunning()) << round;
        }
        kill(program.Pid(), SIGTERM);
        const auto asked = std::chrono::steady_clock::now();
        while (program.IsRunning() && std::chrono::steady_clock::now() - asked < std::chrono::seconds(30))
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_FALSE(program.IsRunning()) << round << ": it waits for the question to be answered";
        program.Kill();
        EXPECT_EQ(program.HowItEnded(), "signal 15") << round;
        EXPECT_EQ(ReadWholeFile(home.Path(kCrashCopy)), crashCopy) << round;
    }
}

// A run that is killed as a crash ends it leaves nothing on the desktop that a later start takes for the user's doing.
// The killed run was asked to quit, and killed while it asked whether to save its work, a question that takes the
// focus as it shows; the start after it, in a home of its own and with nothing unsaved, runs its script to the end.
TEST(CrashRecovery, AStartAfterARunKilledOnTheSameDesktopRunsToItsEnd) {
    const TempDir home;
    if (!ReturnWithACrashCopy(home, home.Path("work.plix")))
        return;
    const TempDir elsewhere;
    WriteSettingsOfAReturningUser(elsewhere);
    const std::string saved = elsewhere.Path("saved.plix");
    const std::string script = elsewhere.Write("save.lua", R"(
        function VexoScript(context)
            context:FileSaveAs([[)" + saved + R"(]])
            context:Quit()
        end)");

    for (int round = 0; round < 5; ++round) {
        {
            // The crash copy, recovered, holds work that is not saved; the next round is offered it again.
            RunningProgram program(home, {});
            const std::string recovered = std::string("*Recovered File.plix - ") + kApplicationName;
            ASSERT_TRUE(Eventually([&] {
                for (const std::string& window : WindowsTitled(program, kApplicationName))
                    PressIn(window, "Return");
                return WindowsTitled(program, recovered).size() == 1u || !program.IsRunning();
            }));
            ASSERT_TRUE(program.IsRunning()) << "round " << round;
            ASSERT_TRUE(AskToQuit(program, recovered));
            ASSERT_TRUE(program.IsRunning()) << "round " << round << ": it quit without asking";
        }
        // Other tests on the same display press keys now and then, each for a moment; a key left held stays down.
        std::string held;
        for (int look = 0; look < 100; ++look) {
            held.clear();
            for (const std::string& key : KeysHeldDown())
                held += " " + key;
            if (held.empty())
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        ASSERT_EQ(held, "") << "round " << round << ": the keyboard holds keys down that nobody pressed";

        std::filesystem::remove(saved);
        RunningProgram program(elsewhere, {script});
        ASSERT_TRUE(Eventually([&] { return !program.IsRunning(); }));
        ASSERT_TRUE(std::filesystem::exists(saved)) << "round " << round << ": it ended before its script ran";
    }
}

// "No" gives the crash copy up to this run's first autosave, so Escape, which usually means "not now", and the close
// box leave the question open, and the work can still come back.
TEST(CrashRecovery, EscapeAndTheCloseBoxDoNotAnswerNoToRecoveringTheWork) {
    const TempDir home;
    const std::string saved = home.Path("work.plix");
    if (!ReturnWithACrashCopy(home, saved))
        return;

    RunningProgram program(home, {});
    const std::string recovered = std::string("*Recovered File.plix - ") + kApplicationName;
    ASSERT_TRUE(Eventually([&] { return !WindowsTitled(program, kApplicationName).empty() || !program.IsRunning(); }));
    // The splash may show first, under the same title.
    const auto startedNormally = [&] {
        return !WindowsTitled(program, "What Type of Project Do You Want To Create?").empty() ||
               !WindowsTitled(program, std::string("Untitled.plix - ") + kApplicationName).empty();
    };
    for (int press = 0; press < 10 && !startedNormally(); ++press) {
        // Sent to the question alone: beside other tests, a key on the keyboard can reach another test's window, and
        // Alt+F4 there closes that program.
        for (const std::string& window : WindowsTitled(program, kApplicationName)) {
            PressIn(window, "Escape");
            CloseWithTheCloseBox(window);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    ASSERT_FALSE(startedNormally()) << "Escape or the close box answered No";
    ASSERT_TRUE(AnswerUntilShown(program, "Return",
                                 {recovered, "What Type of Project Do You Want To Create?",
                                  std::string("Untitled.plix - ") + kApplicationName}));
    // An untitled story may show for a moment before the recovered one replaces it, on a busy machine.
    Eventually([&] { return !WindowsTitled(program, recovered).empty() || !program.IsRunning(); });
    EXPECT_FALSE(WindowsTitled(program, recovered).empty()) << "Return did not recover the work";
}

// The crash copy holds what the story's file does not. A run that is killed while its story is as it was saved leaves
// nothing to offer, also when it started by declining the copy that an earlier crash left.
TEST(CrashRecovery, ARunKilledWithNothingUnsavedLeavesNothingToRecover) {
    const TempDir home;
    const std::string saved = home.Path("work.plix");
    if (!ReturnWithACrashCopy(home, saved))
        return;
    const std::string autosave = home.Path(kCrashCopy);
    const std::string crashCopy = ReadWholeFile(autosave);
    const std::string recovered = std::string("*Recovered File.plix - ") + kApplicationName;
    const std::string opened = std::string("work.plix - ") + kApplicationName;
    const auto startedOn = [&](RunningProgram& program, const char* key) {
        return AnswerUntilShown(program, key, {recovered, opened});
    };
    {
        RunningProgram program(home, {saved});
        // The splash and then the question whether to recover, which N answers with No.
        ASSERT_TRUE(startedOn(program, "n"));
        // Beside other tests' windows that come and go, a search can miss this one more than once, so look again.
        ASSERT_TRUE(Eventually([&] { return !WindowsTitled(program, opened).empty() || !program.IsRunning(); }));
        ASSERT_TRUE(program.IsRunning());
        // The first autosave comes half a minute after the start.
        ASSERT_TRUE(Eventually([&] { return ReadWholeFile(autosave) != crashCopy || !program.IsRunning(); }));
        ASSERT_TRUE(program.IsRunning());
        program.Kill();
    }

    RunningProgram program(home, {saved});
    // Return would answer Yes.
    ASSERT_TRUE(startedOn(program, "Return"));
    EXPECT_TRUE(WindowsTitled(program, recovered).empty()) << "it offered to recover a story that held no unsaved work";
    EXPECT_TRUE(Eventually([&] { return !WindowsTitled(program, opened).empty() || !program.IsRunning(); }));
    EXPECT_TRUE(program.IsRunning());
}

// Only a script makes a start a script run: a story kept in a folder whose name ends in ".lua", or reached through a
// link named so, is opened by a user, who is asked whether to bring back the crash copy.
TEST(CrashRecovery, AStoryInAFolderNamedLikeAScriptIsOfferedTheCrashCopy) {
    const TempDir home;
    std::filesystem::create_directory(home.Path("stories.lua"));
    const std::string saved = home.Path("stories.lua/work.plix");
    if (!ReturnWithACrashCopy(home, saved))
        return;
    const std::string link = home.Path("story.lua");
    std::filesystem::create_symlink(saved, link);

    for (const std::string& given : {saved, link}) {
        // A run that is killed leaves the crash copy, for the next one to be offered.
        RunningProgram program(home, {given});
        const std::string recovered = std::string("*Recovered File.plix - ") + kApplicationName;
        const std::string opened = std::string("work.plix - ") + kApplicationName;
        // The splash and then the question whether to recover, which Return answers with Yes.
        ASSERT_TRUE(AnswerUntilShown(program, "Return", {recovered, opened})) << given;
        EXPECT_TRUE(WindowsTitled(program, opened).empty()) << given << ": it opened the story without asking";
        // The story's window can be made anew on the screen as it shows, and beside other tests' windows a search can
        // miss it more than once, so look again.
        EXPECT_TRUE(Eventually([&] { return !WindowsTitled(program, recovered).empty() || !program.IsRunning(); }))
            << given;
        EXPECT_TRUE(program.IsRunning()) << given;
    }
}

// A crash copy that cannot be read back brings nothing back when the user asks for it: the run then starts as it
// would have without one, with the story it was given, and the copy stays for a later run.
TEST(CrashRecovery, ACrashCopyThatCannotBeReadGivesWayToTheStoryGiven) {
    const TempDir home;
    const std::string saved = home.Path("work.plix");
    if (!ReturnWithACrashCopy(home, saved))
        return;
    const std::string damaged = "This is no story\n";
    const std::string autosave = home.Write(kCrashCopy, damaged);

    RunningProgram program(home, {saved});
    const std::string opened = std::string("work.plix - ") + kApplicationName;
    // The splash, the question whether to recover, which Return answers with Yes, and the alert that the copy could
    // not be read.
    ASSERT_TRUE(AnswerUntilShown(program, "Return", {opened}));
    EXPECT_TRUE(program.IsRunning());
    EXPECT_EQ(ReadWholeFile(autosave), damaged);
}

}  // namespace

// The close box of the story's window, while the welcome screen shows over it, puts the picture away and goes on to
// close as it would without it: with nothing unsaved, the program ends.
TEST(CrashRecovery, TheCloseBoxUnderTheWelcomeScreenClosesTheWindow) {
    const TempDir home;
    home.Write("config/Norvale/Panelvia/1/Panelvia1.user.settings",
               std::string("\"PanelviaVersion\"\t\"") + kBuildNumber +
                   "\"\n\"WelcomeScreen\"\t\"TRUE\"\n\"AskToCopyAppFiles\"\t\"FALSE\"\n\"QK_Message_end\"\t\"TRUE\"\n");
    RunningProgram program(home, {});
    const std::string story = std::string("Untitled.plix - ") + kApplicationName;
    const std::string question = "What Type of Project Do You Want To Create?";
    ASSERT_TRUE(Eventually([&] {
        for (const std::string& window : WindowsTitled(program, question))
            PressIn(window, "Return");
        return !program.IsRunning() || !WindowsTitled(program, story).empty();
    }));
    // The welcome screen has the program's name for its title.
    ASSERT_TRUE(Eventually([&] { return !WindowsTitled(program, kApplicationName).empty() || !program.IsRunning(); }));
    ASSERT_TRUE(program.IsRunning());
    const std::vector<std::string> windows = WindowsTitled(program, story);
    ASSERT_EQ(windows.size(), 1u);
    // A request that meets the window before it takes them is lost, on a busy machine, so it is sent until it ends.
    EXPECT_TRUE(Eventually([&] {
        if (program.IsRunning())
            CloseWithTheCloseBox(windows.front());
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        return !program.IsRunning();
    })) << "the window stayed open";
    EXPECT_EQ(program.HowItEnded(), "exit 0");
}
