#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <thread>

#include "base/io/qk_path.h"
#include "base/message/qk_message.h"
#include "base/thread/main_thread.h"
#include "gui/window/qk_app.h"
#include "media/movie/quicktime_settings.h"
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
    const QK_Path picture = BuildPath("screenshots/movie_panel.png");
    picture.Parent().CreateDirs();
    picture.DeleteFile();
    PostToMainThread([picture] {
        RunBeside(XdotoolUntilItSucceeds(
            {"search", "--sync", "--onlyvisible", "--name", "Save As", "windowactivate", "--sync"}));
        RunBeside({"import", "-window", "root", picture.Std()});
        RealKey("Escape");
    });
    QK_App::gApp->SaveMovieDialog(nullptr, "Save As", &fReplies, 1, "Story.mov", fFolder.Path().c_str());
    EXPECT_TRUE(fReplies.fPaths.empty());
    EXPECT_TRUE(picture.FileExists());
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

/// Waits, for ten seconds at most, until the count of the windows called "Save As" passes the shell's `test`.
void WaitForWindowsOfTheTitle(const std::string& test) {
    RunProgram(
        {"timeout", "10", "sh", "-c",
         "until [ \"$(xdotool search --onlyvisible --name 'Save As' | wc -l)\" " + test + " ]; do sleep 0.05; done"});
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
            WaitForWindowsOfTheTitle("-ge 2");  // The question is a second window of that title.
            RunProgram({"xdotool", "key", "Escape"});
            WaitForWindowsOfTheTitle("-le 1");
            RunProgram({"xdotool", "key", "Escape"});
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
                    WaitForWindowsOfTheTitle("-eq 0");
                    RunProgram({"sh", "-c", "xdotool search --onlyvisible --name 'Save As' && xdotool key Escape"});
                }
            });
            QK_App::gApp->OpenFileDialog(nullptr, "Save As", &fReplies, 1, nullptr, nullptr, nullptr, several);
        }
        EXPECT_EQ(fReplies.fPaths, std::vector<std::string>{quoted});
    }
}

}  // namespace
