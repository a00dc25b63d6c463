#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "base/io/qk_path.h"
#include "base/message/qk_message.h"
#include "base/thread/main_thread.h"
#include "gui/window/qk_app.h"
#include "media/movie/quicktime_settings.h"
#include "tests/app/support/window_keys.h"
#include "tests/gui/support/gui_test.h"
#include "tests/gui/support/real_input.h"
#include "tests/gui/support/scripted_file_dialogs.h"
#include "tests/support/project_paths.h"
#include "tests/support/run_program.h"

namespace {

/// Keeps what the movie panel replied, and the paths of a dialog that may choose several, which name its keys.
class Replies : public QK_Handler {
public:
    void HandleMessage(QK_Message* message) override {
        const QK_Message* several = message->GetMessage("path");
        if (!several)
            fPaths.emplace_back(message->GetString("path"));
        for (int key = 0; several && key < several->CountKeys(); ++key)
            fPaths.emplace_back(several->GetKeyName(key));
    }
    std::vector<std::string> fPaths;
};

class MoviePanel : public GuiTest {
protected:
    /// Answers the panel with `path`, after `choose` has set its rows; returns the settings it then stored.
    QuickTimeSettings Save(const std::function<void(std::vector<FileDialog::Option>&)>& choose) {
        ScriptedFileDialogs dialogs;
        dialogs.WillAnswer([&](FileDialog& dialog) {
            fAsked = dialog;
            choose(dialog.options);
            return std::vector<std::string>{fFolder.Path("Story.mov")};
        });
        QK_App::gApp->SaveMovieDialog(nullptr, "Save As", &fReplies, 1, "Story.mov", fFolder.Path().c_str());
        QuickTimeSettings settings;
        settings.ReadPrefs(*QK_App::gApp->Prefs());
        return settings;
    }

    static int Row(const std::vector<FileDialog::Option>& options, const char* choice, int row) {
        const auto& choices = options[row].choices;
        return int(std::find(choices.begin(), choices.end(), choice) - choices.begin());
    }

    TempDir fFolder;
    Replies fReplies;
    FileDialog fAsked;
};

TEST_F(MoviePanel, KeepsTheCodecQualityAndAlphaInThePreferences) {
    QuickTimeSettings{FourCharCode("avc1"), 7, 24}.WritePrefs(QK_App::gApp->Prefs());
    const QuickTimeSettings png = Save([](std::vector<FileDialog::Option>& rows) {
        ASSERT_EQ(rows.size(), 3u);
        EXPECT_EQ(rows[0].choices[size_t(rows[0].choice)], "H.264");
        EXPECT_EQ(rows[1].choice, 0) << "an unknown quality is the highest";
        EXPECT_FALSE(rows[2].applies(rows)) << "H.264 keeps no alpha";
        rows[0].choice = Row(rows, "PNG", 0);
        rows[1].choice = 2;
        rows[2].choice = 1;
        EXPECT_TRUE(rows[2].applies(rows));
    });
    EXPECT_EQ(fAsked.extensions, std::vector<std::string>{"mov"});
    EXPECT_EQ(fReplies.fPaths, std::vector<std::string>{fFolder.Path("Story.mov")});
    EXPECT_EQ(png.codec, FourCharCode("png "));
    EXPECT_EQ(png.depth, QuickTimeSettings::kAlphaDepth);
    EXPECT_EQ(png.Quality().number, 512);

    const QuickTimeSettings h264 = Save([](std::vector<FileDialog::Option>& rows) {
        EXPECT_EQ(rows[2].choice, 1) << "the box remembers alpha";
        rows[0].choice = Row(rows, "H.264", 0);
    });
    EXPECT_EQ(h264.depth, QuickTimeSettings::kOpaqueDepth) << "alpha only where the codec keeps it";
}

TEST_F(MoviePanel, ShowsItsRowsBelowTheFileChooser) {
    // The real panel, photographed from inside its own loop, to be looked at, and then cancelled.
    // Taken under a name of this process's own and then put in place, as another run of the test may be taking the
    // same picture meanwhile.
    const std::string picture = BuildPath("screenshots/movie_panel.png");
    const std::string taken = BuildPath("screenshots/movie_panel." + std::to_string(getpid()) + ".png");
    std::filesystem::create_directories(std::filesystem::path(picture).parent_path());
    PostToMainThread([taken] {
        RunBeside(XdotoolUntilItSucceeds(
            {"search", "--sync", "--onlyvisible", "--name", "Save As", "windowactivate", "--sync"}));
        RunBeside({"import", "-window", "root", taken});
        RealKey("Escape");
    });
    QK_App::gApp->SaveMovieDialog(nullptr, "Save As", &fReplies, 1, "Story.mov", fFolder.Path().c_str());
    EXPECT_TRUE(fReplies.fPaths.empty());
    std::error_code error;
    std::filesystem::rename(taken, picture, error);
    EXPECT_FALSE(error) << taken << ": " << error.message();
}

/// The user, beside the main thread, which runs the dialog and its question, each in a loop of its own.
void TypeName(const std::string& name) {
    RunProgram(
        XdotoolUntilItSucceeds({"search", "--sync", "--onlyvisible", "--name", "Save As", "windowactivate", "--sync"}));
    RunProgram({"xdotool", "key", "ctrl+a"});
    RunProgram({"setxkbmap", "de"});  // For the umlaut.
    RunProgram({"env", "LC_ALL=C.UTF-8", "xdotool", "type", "--", name});
    RunProgram({"setxkbmap", "us"});
    RunProgram({"xdotool", "key", "Return"});
}

/// The dialog's shown windows, the question that it asks included. They are this process's, and a window closing
/// meanwhile is passed over, where a search of xdotool's would end with an X error and count none.
std::vector<std::string> SaveAsWindows() {
    return ShownWindowsTitled(getpid(), "Save As");
}

/// Waits, for ten seconds at most, until the count of the windows called "Save As" is one that `wanted` accepts.
void WaitForWindowsOfTheTitle(const std::function<bool(size_t)>& wanted) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!wanted(SaveAsWindows().size()) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

/// Escape for the dialog, once it has the keyboard again after the question on top of it has gone.
void EscapeTheDialog() {
    for (const std::string& window : SaveAsWindows())
        RunProgram({"xdotool", "windowactivate", "--sync", window});
    RunProgram({"xdotool", "key", "Escape"});
}

// The desktop library's own dialog reads quotes as a list of names ("a" "b"): a name typed with them is one name.
TEST_F(MoviePanel, TakesANameTypedWithQuotesWhole) {
    // The dialog keeps its state in a settings file whose place the process takes from the first test's home: a
    // later dialog would make that folder again after the test that owned it.
    if (RanInItsOwnProcess())
        return;
    const std::string path = fFolder.Path("my \"film\" \u00fc.mov");
    {
        const std::jthread user([&] { TypeName("my \"film\" \u00fc"); });
        QK_App::gApp->SaveMovieDialog(nullptr, "Save As", &fReplies, 1, "Story.mov", fFolder.Path().c_str());
    }
    EXPECT_EQ(fReplies.fPaths, std::vector<std::string>{path});

    // Such a name that is taken is not replaced before the user agrees, as any other: here No, and then Cancel.
    fReplies.fPaths.clear();
    fFolder.Write("my \"film\" \u00fc.mov", "kept");
    {
        const std::jthread user([&] {
            TypeName("my \"film\" \u00fc.mov");
            // The question is a second window of that title.
            WaitForWindowsOfTheTitle([](size_t count) { return count >= 2; });
            RunProgram({"xdotool", "key", "Escape"});
            WaitForWindowsOfTheTitle([](size_t count) { return count <= 1; });
            EscapeTheDialog();
        });
        QK_App::gApp->SaveMovieDialog(nullptr, "Save As", &fReplies, 1, "Story.mov", fFolder.Path().c_str());
    }
    EXPECT_TRUE(fReplies.fPaths.empty());
    EXPECT_EQ(ReadWholeFile(path), "kept");
}

// So is the name of a folder to be made for a group of files, such as the pictures of a sequence.
TEST_F(MoviePanel, MakesAFolderTypedWithQuotesUnderTheWholeName) {
    if (RanInItsOwnProcess())
        return;
    const std::string path = fFolder.Path("frames \"draft\" \u00fc");
    {
        const std::jthread user([&] { TypeName("frames \"draft\" \u00fc"); });
        QK_App::gApp->SaveFileGroupDialog(nullptr, "Save As", &fReplies, 1, "frames", fFolder.Path().c_str(), nullptr);
    }
    EXPECT_EQ(fReplies.fPaths, std::vector<std::string>{path});
    EXPECT_TRUE(std::filesystem::is_directory(path));
    EXPECT_FALSE(std::filesystem::exists(fFolder.Path("draft")));
}

// And so is the name of a file to open, which the list of files puts in the field as it is, whether one or several
// may be chosen; where the whole name is no file, the quotes still set several names apart.
TEST_F(MoviePanel, OpensAFileNamedWithQuotes) {
    if (RanInItsOwnProcess())
        return;
    const std::string quoted = fFolder.Write("my \"film\".mov", "quoted");
    fFolder.Write("film", "the part between the quotes");
    for (const bool several : {false, true}) {
        SCOPED_TRACE(several);
        fReplies.fPaths.clear();
        {
            const std::jthread user([&] {
                TypeName(quoted);
                // Not opened, the dialog would stay, or say that no such file is there: the user gives up.
                for (int window = 0; window < 2; ++window) {
                    WaitForWindowsOfTheTitle([](size_t count) { return count == 0; });
                    if (!SaveAsWindows().empty())
                        RunProgram({"xdotool", "key", "Escape"});
                }
            });
            QK_App::gApp->OpenFileDialog(nullptr, "Save As", &fReplies, 1, nullptr, nullptr, nullptr, several);
        }
        EXPECT_EQ(fReplies.fPaths, std::vector<std::string>{quoted});
    }
}

}  // namespace
