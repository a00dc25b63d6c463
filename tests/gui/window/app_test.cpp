/*
 * Drives the application object through whole life cycles and checks what is left behind: start-up
 * arguments, quitting, settings files, strings, resource images and file dialog answers. The
 * fixture's tests swap the toolkit's warning hook for a list, so a test can state exactly which
 * warnings a fault raises. Most state crosses a restart or a fresh launch through files below the
 * fixture's home folder, which is why the order of saving, damaging and launching matters.
 * Environment variables, the language list and static counters are shared by the whole process, so
 * tests that change them put them back or reset them.
 */
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>

#include "base/io/file_replacement.h"
#include "base/util/scope_guard.h"
#include "gfx/font/qk_font.h"
#include "gfx/image/qk_color_ops.h"
#include "gui/window/framework_messages.h"
#include "gui/window/toolkit_hooks.h"
#include "media/image/qk_image_io.h"
#include "platform/secret_store.h"
#include "platform/user_settings.h"
#include "tests/base/support/file_size_limit.h"
#include "tests/gui/support/gui_test.h"
#include "tests/gui/support/scripted_file_dialogs.h"
#include "tests/support/found.h"

using testing::ElementsAre;

namespace {

class App : public GuiTest {
protected:
    std::string PrefsFile() const { return fHome.Path("config/Norvale/Panelvia/1/Panelvia1.user.settings"); }
    // Inside this class the name App means the class itself and hides the base's accessor, so the
    // call has to be qualified.
    TestApp& Test() const { return GuiTest::App(); }

    // The first test of a process starts the framework, which installs its own hook.
    void SetUp() override {
        GuiTest::SetUp();
        hook.emplace(gToolkitHooks.showWarning,
                     [this](const char*, const char*, const char* detail) { warnings.push_back(detail); });
    }

    // Declared before the hook that writes to it. Members are destroyed in reverse order, so the
    // hook goes first and cannot add to a dead list.
    std::vector<std::string> warnings;
    // Optional because the hook may be replaced only after the base's SetUp has run, which is
    // later than the construction of the fixture.
    std::optional<ScopedValue<decltype(gToolkitHooks.showWarning)>> hook;
};

/// Opens a main window that refuses to close once, and then leaves the rest to `fScript`.
struct ScriptedApp : TestApp {
    struct MainWindow : QK_Wnd {
        MainWindow() : QK_Wnd("Main", {50, 50, 199, 199}, true) { gMainWnd = this; }
        // The first question makes the count 1 and is refused, the second makes it 2 and is agreed
        // to.
        bool CloseOK() override { return ++questions > 1; }
        // Static, so that the count can still be read after the window has gone. ReadyToRun sets
        // it back to zero for the next round.
        static inline int questions = 0;
    };

    // Makes the argument after -log its value, so that "/log" is not taken for a file to open.
    bool OptionTakesValue(const char* option) const override { return QK_String(option) == "-log"; }
    void ReadyToRun(const char* path) override {
        fStartupPath = path;
        MainWindow::questions = 0;
        (new MainWindow)->Show();
        // Runs after the window is shown, because the script closes it through gMainWnd.
        fScript();
    }
    void OnQuit() override { ++fQuits; }

    std::function<void()> fScript;
    std::string fStartupPath;
    int fQuits = 0;
};

}  // namespace

TEST_F(App, RunsUntilQuittingIsAgreedOrTheLastWindowCloses) {
    // With "/log" used up by -log and "-v" standing alone, two files remain: "/a.plix" is handed
    // to ReadyToRun, and both count as start-up files.
    const ScopedValue arguments(QK_App::fCommandLineArguments,
                                {"panelvia", "-log", "/log", "-v", "/a.plix", "/b.plix"});
    for (const bool byClosing : {false, true}) {
        // The old application is destroyed before the next is constructed. Passing the new one
        // straight to reset would have both alive for a moment.
        fApp.reset();
        auto* app = new ScriptedApp;
        fApp.reset(app);
        app->fScript = [&] {
            app->OpenFiles({"/c.plix"});
            for (int attempt = 0; attempt < 2; ++attempt) {
                // Checked before both attempts: on the second pass it shows that the refusal left
                // the application running normally.
                EXPECT_FALSE(app->IsTerminating());
                byClosing ? gMainWnd->CloseWindow() : app->Quit();
            }
        };
        app->Run();
        EXPECT_EQ(app->fStartupPath, "/a.plix");
        EXPECT_EQ(QK_App::gStartupFiles.Count(), 2);
        EXPECT_THAT(app->Codes(), ElementsAre(MSG_OPEN_FILE));
        // One refusal and one agreement. A third question would mean that quitting asks again
        // after the window has agreed to close.
        EXPECT_EQ(ScriptedApp::MainWindow::questions, 2);
        EXPECT_EQ(app->fQuits, 1);
        EXPECT_EQ(gMainWnd, nullptr);
    }
}

TEST_F(App, PreferencesSurviveARestartAFullDiskAndDamage) {
    const int smallHeight = QK_App::gRegularFont->FontHeight();
    fApp->Prefs()->Set("UseLargeFonts", true);
    fApp->AppPrefs()->Set("Runs", 3);
    // The fourth component is not kept: 4 goes in and 255 comes back after the restart.
    QK_ColorOps::Selection = {1, 2, 3, 4};
    RestartApp();
    EXPECT_GT(QK_App::gRegularFont->FontHeight(), smallHeight);
    EXPECT_EQ(fApp->AppPrefs()->GetInt("Runs"), 3);
    EXPECT_EQ(QK_ColorOps::Selection, (rgb_color{1, 2, 3, 255}));
    EXPECT_EQ(fApp->Prefs()->GetString("prefs_path"), PrefsFile());
    struct stat folder {};
    ASSERT_EQ(stat(fApp->AppPrefsDir(), &folder), 0);
    EXPECT_EQ(folder.st_mode & S_IWOTH, 0u);

    const std::string saved = ReadWholeFile(PrefsFile());
    // The settings are saved again and again, at start, after changes and at the end: one fault, one warning.
    {
        // Saves fail while this object lives, and the inner scope ends it before the file is read
        // again and later saves must succeed.
        const FileSizeLimit fullDisk(20);
        EXPECT_FALSE(fApp->SavePrefs());
        EXPECT_FALSE(fApp->SavePrefs());
    }
    EXPECT_THAT(warnings, ElementsAre(PrefsFile()));
    // A failed save must leave the earlier file whole, not cut off at the limit.
    EXPECT_EQ(ReadWholeFile(PrefsFile()), saved);

    // Saving replaces the file with what could be read of it, so the whole text is kept beside it, never over a copy
    // kept before. A start that ends before it saves, as one killed at its first question, leaves the file as damaged
    // as it was: the next start names the copy kept then, and keeps no other.
    const std::string damaged = "\"Kept\"\t\"1\"\n\xff\x01\"Text\" \"x y";
    // The first two starts read the same text and share one copy. The third differs by a "z", so
    // it needs a second copy.
    const struct {
        std::string text;
        const char* copy;
        bool saves;
    } kStarts[] = {
        {damaged, ".unreadable", false},
        {damaged, ".unreadable", true},
        {damaged + "z", ".unreadable.2", true},
    };
    for (const auto& [text, copy, saves] : kStarts) {
        warnings.clear();
        ASSERT_TRUE(ReplaceFileContents(PrefsFile().c_str(), text));
        fApp->Launch();
        // The well-formed line ahead of the damage is still read.
        EXPECT_TRUE(fApp->Prefs()->GetBool("Kept"));
        EXPECT_THAT(warnings, ElementsAre(PrefsFile() + "\nIts text as it was is kept in " + PrefsFile() + copy))
            << "the damage and the copy are named";
        if (saves) {
            ASSERT_TRUE(fApp->SavePrefs());
        }
        // Compared after the save, when the settings file itself no longer holds this text.
        EXPECT_EQ(ReadWholeFile(PrefsFile() + copy), text);
    }
    EXPECT_EQ(ReadWholeFile(PrefsFile() + ".unreadable"), damaged);
    EXPECT_FALSE(std::filesystem::exists(PrefsFile() + ".unreadable.3"));

    // Once a save has gone well, the next fault is news.
    warnings.clear();
    const FileSizeLimit fullDisk(20);
    EXPECT_FALSE(fApp->SavePrefs());
    EXPECT_THAT(warnings, ElementsAre(PrefsFile()));
}

TEST_F(App, AKeyAddedAtTheEndOfTheSettingsFileIsKept) {
    ASSERT_TRUE(fApp->SavePrefs());
    // The line that the README gives to copy, added after the file's last line.
    const std::string added = "\"supportServer\"\t\"https://support.example\"\n";
    // The new line lands behind the end mark that a save writes last, and must be read all the
    // same.
    ASSERT_TRUE(ReplaceFileContents(PrefsFile().c_str(), ReadWholeFile(PrefsFile()) + added));
    fApp->Launch();
    EXPECT_STREQ(fApp->Prefs()->GetString("supportServer"), "https://support.example");
    EXPECT_TRUE(warnings.empty());
    RestartApp();
    EXPECT_STREQ(fApp->Prefs()->GetString("supportServer"), "https://support.example");
    // After the restart the end mark is last again, so the added key has moved in front of it.
    EXPECT_TRUE(ReadWholeFile(PrefsFile()).ends_with("\"QK_Message_end\"\t\"TRUE\"\n"));
}

TEST_F(App, SettingsStayInTheHomeFolderWhenTheXdgFoldersAreRelativeOrHomeIsUnset) {
    // Copied into strings at once, since later changes to the environment may invalidate what
    // getenv returned.
    const std::string home = std::getenv("HOME");
    const std::string account = getpwuid(getuid())->pw_dir;
    // Runs however the test ends, so that later saves find the fixture's folders again.
    const ScopeGuard restore([&] {
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", fHome.Path("config").c_str(), 1);
        setenv("XDG_DATA_HOME", fHome.Path("data").c_str(), 1);
    });
    // A relative folder is to be ignored, not taken below wherever the program was started.
    setenv("XDG_CONFIG_HOME", "config", 1);
    setenv("XDG_DATA_HOME", "data", 1);
    EXPECT_EQ(fApp->PrefsDir().Std(), home + "/.config/Norvale/Panelvia/1");
    EXPECT_EQ(fApp->AppPrefsDir().Std(), home + "/.local/share/Norvale/Panelvia/1");
    for (const char* unset : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"})
        unsetenv(unset);
    // Only asked: the account's own folder is no place for a test's settings.
    EXPECT_EQ(UserSettings::ConfigFolder(), account + "/.config");
    EXPECT_EQ(UserSettings::DataFolder(), account + "/.local/share");
}

TEST_F(App, StringsComeFromTheChosenLocale) {
    QK_App::SetResourceDir(fHome.Path().c_str());
    fHome.Write("Strings/Strings.FR.txt", "/Strings/Locale=FR\n/Strings/OK=D'accord\n");
    // No strings exist for "xx", and "fr-CA" is served by the FR file, ahead of "en".
    UserSettings::ReplaceLanguages({{"xx", "fr-CA", "en"}});
    RestartApp();
    // The list is dropped before the strings are asked for: the language was settled during the
    // restart.
    UserSettings::ReplaceLanguages(std::nullopt);
    EXPECT_STREQ(QK_App::AppString("/Strings/OK=OK"), "D'accord");
    EXPECT_STREQ(QK_App::LocaleEnglishName(), "French");
}

TEST_F(App, AMissingResourceImageIsReportedOnce) {
    QK_App::SetResourceDir(fHome.Path().c_str());
    const QK_BaseImage picture(5, 7);
    ASSERT_EQ(QK_ImageIo::SaveImage(fHome.Path("icon.png").c_str(), &picture, QK_ImageIo::Format_PNG, 0), 0);
    EXPECT_EQ(fApp->ResourceImage("icon")->height, 7);

    const QK_image* cross = fApp->ResourceImage("gone");
    // The same pointer for the second request shows that the substitute image is remembered, which
    // also keeps the warning to one.
    EXPECT_EQ(fApp->ResourceImage("gone"), cross);
    EXPECT_THAT(warnings, ElementsAre("gone"));
    // Byte 1 is red. It is full on the diagonal at 10,10 and absent beside it at 10,15.
    EXPECT_EQ(cross->PixelPtr(10, 10)[1], 255);
    EXPECT_EQ(cross->PixelPtr(10, 15)[1], 0);
}

TEST_F(App, FileDialogsAnswerWithMessages) {
    ScriptedFileDialogs dialogs;
    TestApp& app = Test();
    // Cancelling returns false and sends nothing: code 1 is missing from the list at the end.
    EXPECT_FALSE(QK_App::ChooseFolderDialog(nullptr, "Cancelled", &app, 1));

    dialogs.WillChoose({"/b.png", "/a.jpg"});
    EXPECT_TRUE(QK_App::OpenFileDialog(nullptr, "Open", &app, 2, "Images", "*.PNG;*.jpg", nullptr, true));
    // The patterns lose their star and dot and become lower case.
    EXPECT_THAT(Last(dialogs.Asked()).extensions, ElementsAre("png", "jpg"));
    // The paths are the key names of the "path" entry, in the order chosen, so index 1 is the
    // second file.
    EXPECT_STREQ(app.fMessages.back().GetMessage("path")->GetKeyName(1), "/a.jpg");

    dialogs.WillChoose({"/scene.plix"});
    QK_App::SaveFileDialog(nullptr, "Save", &app, 3, "scene.PLIX", "/no/such/folder");
    // The extension comes from the suggested name, and a folder that does not exist is replaced by
    // an empty start folder.
    EXPECT_THAT(Last(dialogs.Asked()).extensions, ElementsAre("plix"));
    EXPECT_EQ(Last(dialogs.Asked()).startFolder, "");

    dialogs.WillAnswer([](FileDialog& dialog) {
        dialog.options.at(0).text += " 2";
        return std::vector<std::string>{"/out"};
    });
    QK_App::SaveFileGroupDialog(nullptr, "Group", &app, 4, "Story", nullptr, "Name:");
    EXPECT_STREQ(app.fMessages.back().GetString("subItemName"), "Story 2");

    dialogs.WillAnswer([](FileDialog& dialog) {
        // Choices are positions in the option lists, while the settings keep the values behind
        // them, such as a depth of 32.
        dialog.options.at(0).choice = 4;
        dialog.options.at(1).choice = 3;
        dialog.options.at(2).choice = 1;
        return std::vector<std::string>{"/film.mov"};
    });
    app.SaveMovieDialog(nullptr, "Movie", &app, 5, "film.mov", nullptr);
    EXPECT_EQ(app.Prefs()->GetInt("qtCodec"), 0x706E6720);
    EXPECT_EQ(app.Prefs()->GetInt("qtQuality"), 1);
    EXPECT_EQ(app.Prefs()->GetInt("qtDepth"), 32);
    EXPECT_THAT(app.Codes(), ElementsAre(2, 3, 4, 5));
}

TEST(DesktopServices, WorkWithoutADesktop) {
    // Save reports false here, yet the secret can be loaded until it is removed.
    EXPECT_FALSE(SecretStore::Save("token", "s3cret"));
    EXPECT_EQ(SecretStore::Load("token"), "s3cret");
    SecretStore::Remove("token");
    EXPECT_EQ(SecretStore::Load("token"), std::nullopt);

    EXPECT_EQ(QK_App::DateTimeString(0, 1), "");
    // A billion seconds after the Unix epoch falls in September 2001, far enough from New Year to
    // give that year in any time zone.
    EXPECT_TRUE(QK_App::DateTimeString(QK_App::kLongDate, 1000000000).Contains("2001"));
}
