#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string_view>
#include <thread>

#include "app/app_info.h"
#include "app/dialogs/export_style_menu.h"
#include "app/shell/autosave.h"
#include "app/shell/web_export.h"
#include "app/view/anim_wnd.h"
#include "app/view/background_render.h"
#include "app/view/render_wnd.h"
#include "base/io/file_replacement.h"
#include "base/util/scope_guard.h"
#include "engine/document/vexo_doc.h"
#include "engine/layer/audio/audio_layer.h"
#include "engine/story/plix_utils.h"
#include "engine/vexo_globals.h"
#include "gfx/font/qk_font.h"
#include "gui/widgets/qk_button.h"
#include "gui/widgets/qk_dynamic_text.h"
#include "gui/widgets/qk_progress_bar.h"
#include "gui/widgets/qk_scrolling_view.h"
#include "gui/widgets/smart_alert_layer.h"
#include "gui/window/qk_layer.h"
#include "gui/window/qk_screen.h"
#include "media/image/qk_image_io.h"
#include "tests/app/dialogs/support/dialog_runner.h"
#include "tests/app/support/app_test.h"
#include "tests/base/support/file_size_limit.h"
#include "tests/base/support/no_new_threads.h"
#include "tests/engine/support/media_scene.h"
#include "tests/gui/support/fake_clock.h"
#include "tests/gui/support/screenshot.h"
#include "tests/gui/support/synthetic_input.h"
#include "tests/support/desktop_opener.h"
#include "tests/support/pipe_reader.h"
#include "tests/support/project_paths.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace {

template <class Window>
Window* OpenWindowOfKind() {
    for (QK_Wnd* window : QK_Wnd::AllWindows()) {
        if (auto* found = dynamic_cast<Window*>(window))
            return found;
    }
    return nullptr;
}

std::vector<QK_ProgressBar*> Bars(QK_Wnd& window) {
    std::vector<QK_ProgressBar*> bars;
    for (int index = 0; index < window.Layer(0)->CountChildren(); ++index) {
        if (auto* bar = dynamic_cast<QK_ProgressBar*>(window.Layer(0)->GetChild(index)))
            bars.push_back(bar);
    }
    return bars;
}

class ExportWindowsTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        Start();
        Doc()->SetShape(320, 180);
    }

    QK_Path PathOf(const char* name) const { return fFolder.Path(name).c_str(); }

    /// Exports the story through the menu item and its dialog, made so long that the export is still running when the
    /// test is done with it. The file dialog is given a movie's file, or the folder for pictures.
    WeakPtr<AnimWnd> StartLongExport(const char* format, const QK_Path& chosen) {
        constexpr int kFrames = 999000;  // The story then ends before the last frame that the dialog takes.
        PlixUtils::SetPageDuration(PlixUtils::CurrentPage(Doc()), kFrames);
        PlixUtils::UpdateDocumentDuration(Doc());
        Doc()->SetClean();
        VexoGlobals::PreferredExportFormat = format;
        fFileDialogs.WillChoose({chosen.Buffer()});
        WhenModal([](QK_Wnd& dialog) { dialog.Layer(0)->SendMessage(MSG_OK); });
        Send(Msg::ExportMovie);
        return OpenWindowOfKind<AnimWnd>();
    }

    int FramesWritten() const {
        int count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(fFolder.Path()))
            count += entry.path().extension() == ".png" || entry.path().extension() == ".jpg";
        return count;
    }

    /// Exports the story to the file in a window of its own, as the export command does once its dialog is answered.
    WeakPtr<AnimWnd> ExportWindow(const char* format, const char* name, int lastFrame) const {
        auto options = std::make_unique<VexoRenderOptions>();
        options->fExportFormat = VexoExportFormat::FromString(format);
        options->fOutputPath = PathOf(name);
        options->fEndFrame = lastFrame;
        return new AnimWnd({0, 0, 351, 211}, Doc(), std::move(options), nullptr, true, false);
    }

    /// The headlines of the alerts shown until `done` holds for them.
    std::vector<std::string> AlertsUntil(const std::function<bool(const std::vector<std::string>&)>& done) {
        std::vector<std::string> alerts;
        EXPECT_TRUE(WaitFor([&] {
            for (std::string& alert : fAlerts->Take())
                alerts.push_back(std::move(alert));
            return done(alerts);
        }));
        return alerts;
    }

    static constexpr double kPoll = 0.05;

    TempDir fFolder;
    std::optional<FakeClock> fClock;
};

TEST_F(ExportWindowsTest, RenderFrameSavesThePictureAndReportsAFailure) {
    Send(Msg::RenderFrame, PathOf("frame.png").Buffer());
    QK_BaseImage picture;
    ASSERT_EQ(QK_ImageIo::LoadImage(PathOf("frame.png"), &picture), 0);
    EXPECT_EQ(picture.Width(), 320);
    EXPECT_EQ(picture.Row32(90)[160].a, 255) << "the panel";

    Send(Msg::RenderFrame);
    auto* window = OpenWindowOfKind<RenderWnd>();
    ASSERT_TRUE(window && window->IsFinished());
    SaveScreenshot(window, "render_window");
    // The warning says why, in the system's words: a missing folder, a full disk.
    std::filesystem::create_symlink("/dev/full", fFolder.Path("full.png"));
    const std::pair<std::string, int> kFailures[] = {{fFolder.Path("missing/frame.jpg"), ENOENT},
                                                     {fFolder.Path("full.png"), ENOSPC}};
    for (const auto& [path, error] : kFailures) {
        QK_Message save(Msg::FirstSaveRender + QK_ImageIo::Format_JPEG);
        save.Set("path", path.c_str());
        window->SendMessage(&save);
        EXPECT_EQ(fAlerts->Take().size(), 1u);
        EXPECT_THAT(fAlerts->LastLines(),
                    testing::Contains("This file could not be written: " + path + ": " + std::strerror(error)));
    }

    // It has the keyboard, and Escape closes it.
    EXPECT_TRUE(WaitFor([&] { return window->HasFocus(); }));
    const WeakPtr<RenderWnd> shown = window;
    PressKey(window, KEY_ESCAPE);
    EXPECT_TRUE(WaitFor([&] { return !shown; }));
}

TEST_F(ExportWindowsTest, AFinishedRenderOutlivesItsDocument) {
    Doc()->SetBackCol({10, 200, 30, 255});
    Send(Msg::RenderFrame);
    const WeakPtr<RenderWnd> window = OpenWindowOfKind<RenderWnd>();
    ASSERT_TRUE(window && window->IsFinished());
    Send(Msg::Close);
    ASSERT_TRUE(window && Doc() == nullptr);
    QK_Message save(Msg::FirstSaveRender + QK_ImageIo::Format_JPEG);
    save.Set("path", PathOf("after.jpg").Buffer());
    window->SendMessage(&save);
    QK_BaseImage picture;
    ASSERT_EQ(QK_ImageIo::LoadImage(PathOf("after.jpg"), &picture), 0);
    EXPECT_NEAR(picture.Row32(2)[2].g, 200, 8) << "the document's background";
    EXPECT_TRUE(fAlerts->Take().empty());
}

TEST_F(ExportWindowsTest, ARenderThatCannotRunEndsWithAWarning) {
    Doc()->SetShape(30000, 20000);  // Its frame would not fit in memory.
    Send(Msg::RenderFrame, PathOf("frame.png").Buffer());
    EXPECT_THAT(fAlerts->Take(), testing::ElementsAre("There is not enough memory to render the document."));
    EXPECT_TRUE(WaitFor([] { return !OpenWindowOfKind<RenderWnd>(); }));
    EXPECT_FALSE(PathOf("frame.png").FileExists());
}

// As when the system's threads or memory have run out: the render warns, and the program goes on.
TEST_F(ExportWindowsTest, ARenderWhoseThreadCannotStartEndsWithAWarning) {
    {
        const NoNewThreads noThreads;
        Send(Msg::RenderFrame, PathOf("frame.png").Buffer());
    }
    EXPECT_THAT(fAlerts->Take(), testing::ElementsAre("There is not enough memory to render the document."));
    EXPECT_TRUE(WaitFor([] { return !OpenWindowOfKind<RenderWnd>(); }));
    EXPECT_FALSE(PathOf("frame.png").FileExists());
}

TEST_F(ExportWindowsTest, ARenderWindowClosedBeforeItFinishedSavesNothing) {
    for (const bool byEscape : {false, true}) {
        WhenModal([byEscape](QK_Wnd& window) {
            Window().SendMessage(Msg::AutosaveTick);  // The render is reading the document.
            if (byEscape)
                PressKey(&window, KEY_ESCAPE);
            else
                window.CloseWindow();
        });
        Send(Msg::RenderFrame, PathOf("frame.png").Buffer());
        EXPECT_FALSE(PathOf("frame.png").FileExists()) << byEscape;
        EXPECT_FALSE(Window().Autosaver().File().FileExists()) << byEscape;
        EXPECT_TRUE(WaitFor([] { return !OpenWindowOfKind<RenderWnd>(); })) << byEscape;
    }
}

TEST_F(ExportWindowsTest, ExportMovieWritesTheMovieThatTheDialogAsksFor) {
    VexoGlobals::PreferredExportFormat = "Preset|MP4 (H.264-AAC)";
    const QK_Path movie = PathOf("story.mp4");
    fFileDialogs.WillChoose({movie.Buffer()});
    WhenModal([](QK_Wnd& dialog) {
        SaveScreenshot(&dialog, "export_movie_dialog");
        // The dialog has the pages laid end to end, which no saved document may have.
        Window().SendMessage(Msg::AutosaveTick);
        dialog.Layer(0)->SendMessage(MSG_OK);
    });
    // The export window looks at its render thread by a timer, and closes itself a second after the end: on a clock
    // of the test's own, it is still there to be looked at however slowly the movie was made.
    fClock.emplace();
    Send(Msg::ExportMovie);
    EXPECT_FALSE(Window().Autosaver().File().FileExists());
    ASSERT_TRUE(OpenWindowOfKind<AnimWnd>());
    EXPECT_GT(OpenWindowOfKind<AnimWnd>()->Bounds().Width(), 320);
    ASSERT_TRUE(WaitFor([&] {
        fClock->Advance(kPoll);
        return VexoGlobals::PreviousExportedMovie == movie;
    }));
    SaveScreenshot(OpenWindowOfKind<AnimWnd>(), "export_window");
    // It says that it is done, and where the movie is; the movie's bar says what it measured.
    const std::vector<QK_ProgressBar*> bars = Bars(*OpenWindowOfKind<AnimWnd>());
    ASSERT_GE(bars.size(), 2u);
    EXPECT_EQ(bars.front()->Label(), QK_String("Finished, saved in ") + movie.Buffer());
    EXPECT_EQ(bars.back()->Label(), "Writing the movie: 100%");
    EXPECT_EQ(OpenWindowOfKind<AnimWnd>()->Title(), "Exported story.mp4");
    EXPECT_TRUE(fAlerts->Take().empty());
    EXPECT_GT(movie.FileSize(), 1000);
    delete OpenWindowOfKind<AnimWnd>();  // Closing it would start the desktop's player.
}

// The export window shows the movie with the desktop's program as it closes. Where the desktop opened none, the user
// was told nothing and could only guess why no player came.
TEST_F(ExportWindowsTest, AMovieThatTheDesktopOpensNoProgramForSaysWhy) {
    const ScopeGuard succeeding([] { SetDesktopOpenerStatus(0); });
    const struct {
        int status;
        const char* why;
    } openers[] = {
        {3, "No program is set to open files of this kind."},
        {4, "The program chosen to open it gave up."},
        {0, nullptr},
    };
    for (const auto& opener : openers) {
        SCOPED_TRACE(opener.status);
        SetDesktopOpenerStatus(opener.status);
        const size_t opened = OpenedOnTheDesktop().size();
        const WeakPtr<AnimWnd> window = ExportWindow("Preset|MP4 (H.264-AAC)", "story.mp4", 2);
        FakeClock clock;
        ASSERT_TRUE(WaitFor([&] {
            clock.Advance(kPoll);
            return QK_String(Bars(*window).front()->Label()).BeginsWith("Finished");
        }));
        window->CloseWindow();
        ASSERT_TRUE(WaitFor([&] { return OpenedOnTheDesktop().size() > opened; }));
        if (!opener.why) {
            Settle();
            EXPECT_TRUE(fAlerts->Take().empty());
            continue;
        }
        EXPECT_EQ(AlertsUntil([](const auto& alerts) { return !alerts.empty(); }),
                  std::vector<std::string>{"Nothing opened \"story.mp4\"."});
        EXPECT_EQ(fAlerts->LastLines(), (std::vector<std::string>{"Nothing opened \"story.mp4\".", opener.why,
                                                                  PathOf("story.mp4").Buffer()}));
    }
}

// A story wider than 2048 pixels renders on one worker, but the window gave the movie's encoder threads as for four
// workers, and x264's pictures follow the number of its threads: the movie was not the one that render_document makes
// on one worker. It now is, to the byte.
TEST_F(ExportWindowsTest, AWideMovieIsTheOneThatTheToolMakesOnTheSameWorkers) {
    Doc()->SetShape(2100, 900);
    PlixUtils::SetPageDuration(PlixUtils::CurrentPage(Doc()), 6);
    PlixUtils::UpdateDocumentDuration(Doc());
    const std::string story = fFolder.Path("wide.plix");
    Doc()->SetPath(story.c_str());
    ASSERT_EQ(Doc()->Save("wide"), kResultOk);
    VexoGlobals::PreferredExportFormat = "Preset|MP4 (H.264-AAC)";
    const QK_Path movie = PathOf("window.mp4");
    fFileDialogs.WillChoose({movie.Buffer()});
    WhenModal([](QK_Wnd& dialog) { dialog.Layer(0)->SendMessage(MSG_OK); });
    fClock.emplace();
    Send(Msg::ExportMovie);
    ASSERT_TRUE(WaitFor([&] {
        fClock->Advance(kPoll);
        return VexoGlobals::PreviousExportedMovie == movie;
    }));
    delete OpenWindowOfKind<AnimWnd>();  // Closing it would start the desktop's player.
    const std::string tool = fFolder.Path("tool.mp4");
    ASSERT_EQ(RunProgram({BuildPath("tools/render_document"), story, tool, "--threads", "1"}).status, 0);
    const std::string written = ReadWholeFile(movie.Buffer());
    EXPECT_GT(written.size(), 1000u);
    EXPECT_TRUE(written == ReadWholeFile(tool));
}

TEST_F(ExportWindowsTest, EachBarSaysWhatItMeasures) {
    auto options = std::make_unique<VexoRenderOptions>();
    options->fExportFormat = VexoExportFormat::FromString("Image|PNG");
    options->fOutputPath = PathOf("frame.png");
    options->fEndFrame = 1000000;
    const WeakPtr<AnimWnd> window = new AnimWnd({0, 0, 351, 211}, Doc(), std::move(options), nullptr, true, false);
    const auto expectLabelled = [&](const char* when) {
        const std::vector<QK_ProgressBar*> bars = Bars(*window);
        ASSERT_FALSE(bars.empty());
        for (size_t index = 0; index < bars.size(); ++index) {
            const std::string lead = bars.size() == 1
                                         ? "Rendering frames: "
                                         : "Rendering frames on thread " + std::to_string(index + 1) + ": ";
            EXPECT_TRUE(bars[index]->Label().BeginsWith(lead.c_str())) << when << bars[index]->Label().Buffer();
            EXPECT_TRUE(bars[index]->Label().EndsWith("%")) << when;
        }
    };
    // From the start, before the export has been asked how far it is.
    expectLabelled("at first: ");
    ASSERT_TRUE(WaitFor([&] { return FramesWritten() > 0; }));
    Settle();
    SaveScreenshot(window.Get(), "export_window_rendering");
    expectLabelled("rendering: ");
    fAlerts->WillPress(1);
    window->CloseWindow();
    EXPECT_TRUE(WaitFor([&] { return !window; }));
}

TEST_F(ExportWindowsTest, ClosingDuringAnExportAsksFirst) {
    auto options = std::make_unique<VexoRenderOptions>();
    options->fOutputPath = PathOf("frame.jpg");
    options->fEndFrame = 1000000;
    const WeakPtr<AnimWnd> window = new AnimWnd({0, 0, 351, 211}, Doc(), std::move(options), nullptr, true, false);
    fAlerts->WillPress(0);
    window->CloseWindow();
    ASSERT_TRUE(window);
    // Escape closes what the close box closes, and asks the same.
    fAlerts->WillPress(0);
    PressKey(window.Get(), KEY_ESCAPE);
    ASSERT_TRUE(window);
    EXPECT_EQ(fAlerts->Take().size(), 2u);
    fAlerts->WillPress(1);
    window->CloseWindow();
    EXPECT_TRUE(WaitFor([&] { return !window; }));
    const int written = FramesWritten();
    Settle();
    EXPECT_EQ(FramesWritten(), written) << "a render thread is still at work";
}

// The bars stood still while the question whether to stop the export was open, though the export went on behind it.
// They now go on moving; an export that ends under the question is finished once the user says No, as the window must
// not close under it.
TEST_F(ExportWindowsTest, TheBarsGoOnMovingUnderTheQuestionWhetherToStop) {
    constexpr int kLastFrame = 150;
    PlixUtils::SetPageDuration(PlixUtils::CurrentPage(Doc()), kLastFrame + 1);
    PlixUtils::UpdateDocumentDuration(Doc());
    auto options = std::make_unique<VexoRenderOptions>();
    options->fExportFormat = VexoExportFormat::FromString("Image|PNG");
    options->fOutputPath = PathOf("frame.png");
    options->fEndFrame = kLastFrame;
    options->fMultithreaded = false;
    const WeakPtr<AnimWnd> window = new AnimWnd({0, 0, 351, 211}, Doc(), std::move(options), nullptr, true, false);
    ASSERT_TRUE(WaitFor([&] { return FramesWritten() > 0; }));
    const auto shown = [&] { return Bars(*window).front()->Value(); };
    float asked = -1;
    bool moved = false;
    bool endedUnderIt = false;
    fAlerts->fWhileShown = [&] {
        asked = shown();
        moved = WaitFor([&] { return shown() > asked; });
        endedUnderIt = WaitFor([&] { return FramesWritten() == kLastFrame + 1 && shown() == 1.0f; });
        Settle();
    };
    fAlerts->WillPress(0);  // No, go on.
    window->CloseWindow();
    EXPECT_GE(asked, 0) << "no question";
    EXPECT_TRUE(moved) << "the bar stood at " << asked;
    EXPECT_TRUE(endedUnderIt);
    ASSERT_TRUE(window) << "closed under the question";
    EXPECT_TRUE(WaitFor([&] { return Bars(*window).front()->Label().BeginsWith("Finished, saved in "); }));
    EXPECT_TRUE(WaitFor([&] { return !window; })) << "the window closes itself once it is done";
    EXPECT_EQ(FramesWritten(), kLastFrame + 1);
}

// An export that failed while the question whether to stop it was open, answered Yes, closed without a word: the user
// took the frames for written up to the stop. The failure is now told, as it is where the window stays open.
TEST_F(ExportWindowsTest, AnExportThatFailsUnderTheQuestionWhetherToStopIsToldWhenTheAnswerIsYes) {
    const QK_Path folder = PathOf("frames");
    ASSERT_TRUE(folder.CreateDir());
    // So many frames that the export is still writing them when the question opens, however slowly the test goes.
    const WeakPtr<AnimWnd> window = ExportWindow("Image|PNG", "frames/frame.png", 1000000);
    ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(folder.Child("frame_00003.png").Buffer()); }));
    std::atomic<bool> framesOver = false;
    const ScopedValue hook(BackgroundRender::gFramesOver, std::function<void()>([&] { framesOver = true; }));
    fAlerts->fWhileShown = [&] {
        // As by another program, or the disk it was on taken away: moved to the bin at once, and emptied later. Frames
        // of a still story are written by the thousand each second, and removing the folder file by file could lose
        // to them until the export had written them all, and ended without a failure.
        const std::string bin = fFolder.Path("bin");
        ASSERT_EQ(std::rename(folder.Buffer(), bin.c_str()), 0) << std::strerror(errno);
        EXPECT_TRUE(WaitFor([&] { return framesOver.load(); })) << "the export went on";
        EXPECT_GT(std::filesystem::remove_all(bin), 0u);
    };
    fAlerts->WillPress(1);  // Yes, stop it.
    window->CloseWindow();
    EXPECT_TRUE(WaitFor([&] { return !window; }));
    Settle();
    EXPECT_THAT(fAlerts->Take(), testing::ElementsAre("Rendering in progress.", testing::_));
    EXPECT_THAT(fAlerts->LastLines(),
                testing::Contains(testing::AllOf(
                    testing::StartsWith("This file could not be written: " + fFolder.Path("frames/frame_")),
                    testing::EndsWith(std::string(": ") + std::strerror(ENOENT)))));
    EXPECT_FALSE(folder.DirExists());
}

TEST_F(ExportWindowsTest, AMovieGoesOnWhileItsStoryIsEditedSavedAndClosed) {
    const QK_Path movie = PathOf("story.mp4");
    const WeakPtr<AnimWnd> window = StartLongExport("Preset|MP4 (H.264-AAC)", movie);
    ASSERT_TRUE(window);
    const int edits[] = {Msg::NewPanel, Msg::AddScene, Msg::DuplicateScene, Msg::NextFrame,
                         Msg::Undo,     Msg::Redo,     Msg::AutosaveTick,   Msg::RefreshControls};
    for (const int code : edits)
        Send(code);
    Send(Msg::SaveAs, PathOf("edited.plix").Buffer());
    Send(Msg::Close);
    ASSERT_EQ(Doc(), nullptr);
    Settle();
    ASSERT_TRUE(window) << "the export has a copy of its own";
    delete window.Get();  // Cancelled. Closing it would start the desktop's player.
    EXPECT_TRUE(movie.FileExists());
    EXPECT_TRUE(fAlerts->Take().empty());
}

// Ctrl+Q pressed in the window of a finished export closed the story and the window, but the program went on with an
// empty main window: the window closes only once its own key is handled, and quitting took it for one that refused.
TEST_F(ExportWindowsTest, CtrlQInTheWindowOfAFinishedExportQuits) {
    PlixUtils::SetPageDuration(PlixUtils::CurrentPage(Doc()), 3);
    VexoGlobals::PreferredExportFormat = "Preset|MP4 (H.264-AAC)";
    fFileDialogs.WillChoose({PathOf("story.mp4").Buffer()});
    WhenModal([](QK_Wnd& dialog) { dialog.Layer(0)->SendMessage(MSG_OK); });
    FakeClock clock;
    Send(Msg::ExportMovie);
    const WeakPtr<AnimWnd> window = OpenWindowOfKind<AnimWnd>();
    ASSERT_TRUE(window);
    ASSERT_TRUE(WaitFor([&] {
        clock.Advance(kPoll);
        return QK_String(Bars(*window).front()->Label()).BeginsWith("Finished");
    }));
    const size_t opened = OpenedOnTheDesktop().size();
    PressKey(window.Get(), 'q', MODIFIER_COMMAND);
    Settle();
    EXPECT_TRUE(fApp->IsTerminating());
    EXPECT_FALSE(window);
    EXPECT_TRUE(WaitFor([&] { return OpenedOnTheDesktop().size() > opened; })) << "the movie is shown as ever";
    EXPECT_TRUE(fAlerts->Take().empty());
}

TEST_F(ExportWindowsTest, QuittingDuringAnExportAsksAndThenStopsItsThreads) {
    const WeakPtr<AnimWnd> window = StartLongExport("Image|PNG", fFolder.Path().c_str());
    ASSERT_TRUE(window);
    ASSERT_TRUE(WaitFor([&] { return FramesWritten() > 0; }));
    fAlerts->WillPress(0);  // No, it goes on.
    Send(MSG_QUIT);
    ASSERT_FALSE(fApp->IsTerminating());
    ASSERT_TRUE(window);

    fAlerts->WillPress(1);
    Send(MSG_QUIT);
    ASSERT_TRUE(fApp->IsTerminating());
    EXPECT_FALSE(window);
    const int written = FramesWritten();
    Settle();
    EXPECT_EQ(FramesWritten(), written) << "a render thread is still at work";
    EXPECT_EQ(fAlerts->Take().size(), 2u) << "the two questions";
}

// The warning gives the system's reason, as a movie's does; it gave only the path.
TEST_F(ExportWindowsTest, FramesThatCannotBeWrittenGiveOneWarningSayingWhy) {
    const std::pair<const char*, const char*> kFormats[] = {{"Image|PNG", "missing/frame.png"},
                                                            {"Image|JPEG", "missing/frame.jpg"},
                                                            {"Image|Targa", "missing/frame.tga"},
                                                            {"Image|BMP", "missing/frame.bmp"},
                                                            {"Image|PSD", "missing/frame.psd"}};
    for (const auto& [format, name] : kFormats) {
        SCOPED_TRACE(format);
        const WeakPtr<AnimWnd> window = ExportWindow(format, name, 3);
        EXPECT_EQ(AlertsUntil([&](const auto&) { return !window; }).size(), 1u);
        EXPECT_THAT(fAlerts->LastLines(),
                    testing::Contains(testing::AllOf(
                        testing::StartsWith("This file could not be written: " + fFolder.Path("missing/frame")),
                        testing::EndsWith(std::string(": ") + std::strerror(ENOENT)))));
        EXPECT_FALSE(QK_Path(PathOf("missing")).DirExists());
    }
}

// An HTML5 export into a folder where a file of the user's has the name of the story's folder keeps the file, and
// says why the page is not made, where it named the page alone.
TEST_F(ExportWindowsTest, AnHTML5ExportWhoseFolderIsAFileSaysWhyAndKeepsTheFile) {
    Doc()->SetPath(PathOf("Story.plix"));
    const QK_Path notes = ExportFolderFor(fFolder.Path().c_str(), *Doc());
    std::ofstream(notes.Buffer()) << "the user's notes";
    fFileDialogs.WillChoose({fFolder.Path()});
    WhenModal([](QK_Wnd& dialog) { dialog.Layer(0)->SendMessage(MSG_OK); });
    Send(Msg::ExportHTML5);
    EXPECT_THAT(AlertsUntil([](const auto& shown) { return !shown.empty(); }),
                testing::ElementsAre(std::string("Error exporting HTML5: This file could not be written: ") +
                                     notes.Child("index.html").Buffer() + ": " + std::strerror(ENOTDIR)));
    std::ifstream kept(notes.Buffer());
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "the user's notes");
}

// The alert of a failed HTML5 export stood a long path without spaces on one line and cut it at the window's edge
// ("…/pvplayer/panelvia.j"), as a word was never cut. A label now goes on with such a word on the next lines.
TEST_F(ExportWindowsTest, TheAlertOfAFailedHTML5ExportShowsAllOfALongPath) {
    fAlerts.reset();  // The alert itself, as the user sees it.
    const std::string deep =
        "stories_of_the_whole_summer_of_twenty_six/kites_and_boats_by_the_lake_second_draft/"
        "pages_for_the_reading_on_the_first_of_september";
    const QK_Path folder = fFolder.Path(deep).c_str();
    ASSERT_TRUE(folder.CreateDirs());
    const QK_Path player = ExportFolderFor(folder, *Doc()).Child("pvplayer/panelvia.js");
    ASSERT_TRUE(player.CreateDirs());  // A folder where the player goes.
    fFileDialogs.WillChoose({folder.Buffer()});
    WhenModal([](QK_Wnd& dialog) { dialog.Layer(0)->SendMessage(MSG_OK); });
    std::string shown;
    WhenModal(
        [&](QK_Wnd& alert) {
            SaveScreenshot(&alert, "html5_failure_with_a_long_path");
            auto* found = dynamic_cast<SmartAlertLayer*>(alert.Layer(0));
            if (!found) {
                ADD_FAILURE() << "not an alert: " << alert.Title().Buffer();
                return alert.EndModal(0);
            }
            SmartAlertLayer& layer = *found;
            for (int index = 0; index < layer.CountChildren(); ++index) {
                auto* label = dynamic_cast<QK_DynamicText*>(layer.GetChild(index));
                if (!label)
                    continue;
                shown = label->Value();
                const QK_Font& font = *label->Font();
                // However the words fall, the text takes at least as many lines as its width is of the label's.
                const int least = (font.StringWidth(label->Value()) + label->Width() - 1) / label->Width();
                EXPECT_GE(label->Height(), least * font.LineToLineHeight()) << shown;
                EXPECT_EQ(label->Frame().Intersection(layer.Bounds()), label->Frame());
                break;
            }
            layer.fButtons[0]->PressVisibly();
        },
        kApplicationName);
    Send(Msg::ExportHTML5);
    EXPECT_EQ(shown, std::string("Error exporting HTML5: This file could not be written: ") + player.Buffer() + ": " +
                         std::strerror(EISDIR));
}

// A path of 3,900 bytes in folders of 52 made the alert of a failed HTML5 export 1,450 pixels tall, and its button
// stood below the bottom of any screen. An alert's texts too tall for its screen now scroll in a box above the buttons.
TEST_F(ExportWindowsTest, TheAlertOfAFailedHTML5ExportIntoADeepFolderFitsTheScreen) {
    fAlerts.reset();
    const std::string name = "kites_and_boats_by_the_lake_in_the_summer_of_2026_ab";
    std::string deep = name;
    while (fFolder.Path(deep).size() < 3850)
        deep += "/" + name;
    const QK_Path folder = fFolder.Path(deep).c_str();
    ASSERT_TRUE(folder.CreateDirs());
    const QK_Path player = ExportFolderFor(folder, *Doc()).Child("pvplayer/panelvia.js");
    ASSERT_TRUE(player.CreateDirs());
    fFileDialogs.WillChoose({folder.Buffer()});
    WhenModal([](QK_Wnd& dialog) { dialog.Layer(0)->SendMessage(MSG_OK); });
    std::string shown;
    WhenModal(
        [&](QK_Wnd& alert) {
            auto* layer = dynamic_cast<SmartAlertLayer*>(alert.Layer(0));
            if (!layer) {
                ADD_FAILURE() << "not an alert: " << alert.Title().Buffer();
                return alert.EndModal(0);
            }
            SaveScreenshot(&alert, "html5_failure_into_a_deep_folder");
            QKScreenInfo screen;
            ASSERT_TRUE(QK_Screen::ScreenInfoForWnd(&alert, screen));
            QK_Point top = alert.Bounds().LeftTop(), bottom = alert.Bounds().RightBottom();
            alert.WndToScreen(top);
            alert.WndToScreen(bottom);
            EXPECT_TRUE(screen.fSafeFrame.Contains(top) && screen.fSafeFrame.Contains(bottom))
                << "the alert reaches " << bottom.y << " on a screen down to " << screen.fSafeFrame.bottom;
            QK_Button& ok = *layer->fButtons[0];
            EXPECT_EQ(ok.Frame().Intersection(layer->Bounds()), ok.Frame());
            if (!layer->fTextScroller) {
                ADD_FAILURE() << "the text does not scroll";
                return alert.EndModal(0);
            }
            QK_ScrollingView& scroller = *layer->fTextScroller;
            const std::vector<QK_DynamicText*> labels = ViewsOf<QK_DynamicText>(&scroller);
            ASSERT_EQ(labels.size(), 1u);
            shown = labels[0]->Value();
            const QK_Font& font = *labels[0]->Font();
            const int least = (font.StringWidth(shown.c_str()) + labels[0]->Width() - 1) / labels[0]->Width();
            EXPECT_GE(labels[0]->Height(), least * font.LineToLineHeight());
            PressKey(&alert, KEY_DOWN);
            EXPECT_GT(scroller.ScrollPosition().y, 0) << "the arrow keys scroll it";
            // The wheel brings the last line to the bottom of the box, a step a notch.
            for (int notch = 0; notch * font.LineToLineHeight() < labels[0]->Height(); ++notch)
                TurnWheel(Spot(&scroller), -1);
            const int hidden = labels[0]->Height() - scroller.ScrollingBounds().Height();
            EXPECT_GT(hidden, 0);
            EXPECT_EQ(scroller.ScrollPosition().y, hidden);
            Click(Spot(&ok));
        },
        kApplicationName);
    Send(Msg::ExportHTML5);
    EXPECT_EQ(shown, std::string("Error exporting HTML5: This file could not be written: ") + player.Buffer() + ": " +
                         std::strerror(EISDIR));
    EXPECT_FALSE(OpenWindowOfKind<SmartAlertWnd>()) << "the button did not end the alert";
}

// A movie that cannot be made where the user asked is refused saying why in the system's words: a missing folder, or
// one that may not be written, which only a user other than root may be refused.
TEST_F(ExportWindowsTest, AMovieThatCannotBeWrittenSaysWhy) {
    std::filesystem::create_directory(fFolder.Path("shut"));
    std::filesystem::permissions(fFolder.Path("shut"),
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    std::vector<std::pair<const char*, int>> cases = {{"missing/movie.mp4", ENOENT}};
    if (::geteuid() != 0)
        cases.emplace_back("shut/movie.mp4", EACCES);
    for (const auto& [name, error] : cases) {
        SCOPED_TRACE(name);
        const WeakPtr<AnimWnd> window = ExportWindow("Preset|MP4 (H.264-AAC)", name, 1);
        EXPECT_THAT(AlertsUntil([&](const auto& shown) { return !shown.empty(); }),
                    testing::ElementsAre("Unable to create movie"));
        EXPECT_THAT(fAlerts->LastLines(),
                    testing::ElementsAre("Unable to create movie",
                                         std::string("movie.mp4: unable to open writer: ") + std::strerror(error)));
        delete window.Get();
    }
    std::filesystem::permissions(fFolder.Path("shut"), std::filesystem::perms::owner_all);
    EXPECT_TRUE(std::filesystem::is_empty(fFolder.Path("shut")));
}

// A movie into a named pipe says why it cannot be made: nobody reads the pipe, or an MP4 movie is finished by going
// back over its file, which a pipe does not allow. The reader gets nothing rather than a part of a movie. The warning
// said only that the writer could not be opened. The file and the reasons make one line, which the alert showed run
// together from three.
TEST_F(ExportWindowsTest, AMovieIntoANamedPipeSaysWhy) {
    const std::string pipe = fFolder.Path("movie.mp4");
    for (const bool read : {false, true}) {
        SCOPED_TRACE(read ? "read" : "unread");
        ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
        std::optional<PipeReader> reader;
        if (read) {
            reader.emplace(pipe);
            ASSERT_TRUE(reader->IsOpen());
        }
        const WeakPtr<AnimWnd> window = ExportWindow("Preset|MP4 (H.264-AAC)", "movie.mp4", 1);
        EXPECT_THAT(AlertsUntil([&](const auto& shown) { return !shown.empty(); }),
                    testing::ElementsAre("Unable to create movie"));
        const std::string why = read ? std::string(std::strerror(ESPIPE)) +
                                           ": this kind of movie goes back over its file to finish it, which a pipe "
                                           "does not allow"
                                     : std::strerror(ENXIO);
        EXPECT_THAT(fAlerts->LastLines(),
                    testing::ElementsAre("Unable to create movie", "movie.mp4: unable to open writer: " + why));
        delete window.Get();
        // A reader still waiting for a writer is let go.
        if (const int writer = open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC); writer >= 0)
            close(writer);
        if (reader) {
            EXPECT_EQ(reader->Received().size(), 0u);
        }
        reader.reset();
        std::filesystem::remove(pipe);
    }
}

// A sequence whose numbered names are longer than a name may be says so in the system's words, in every format.
TEST_F(ExportWindowsTest, ASequenceWhoseNumberedNamesAreTooLongSaysSo) {
    const std::string stem(250, 'a');
    for (const char* extension : {"png", "jpg", "tga", "bmp", "psd"}) {
        SCOPED_TRACE(extension);
        const std::string format = std::string("Image|") + (std::string_view(extension) == "png"   ? "PNG"
                                                            : std::string_view(extension) == "jpg" ? "JPEG"
                                                            : std::string_view(extension) == "tga" ? "Targa"
                                                            : std::string_view(extension) == "bmp" ? "BMP"
                                                                                                   : "PSD");
        const std::string name = stem + "." + extension;
        const WeakPtr<AnimWnd> window = ExportWindow(format.c_str(), name.c_str(), 3);
        EXPECT_EQ(AlertsUntil([&](const auto&) { return !window; }).size(), 1u);
        EXPECT_THAT(fAlerts->LastLines(),
                    testing::Contains(
                        testing::AllOf(testing::StartsWith("This file could not be written: " + fFolder.Path(stem)),
                                       testing::EndsWith(std::string(": ") + std::strerror(ENAMETOOLONG)))));
        EXPECT_TRUE(std::filesystem::is_empty(fFolder.Path("")));
    }
}

// Frames larger than the movie format takes are refused before anything is written, and the user reads the limits:
// ProRes 422 stores an odd width one wider, so that it takes one pixel less across than down.
TEST_F(ExportWindowsTest, FramesTooLargeForTheFormatAreRefusedNamingItsLimits) {
    struct Case {
        const char* format;
        int width;
        const char* takes;
    };
    const Case cases[] = {
        {"Preset|QuickTime (ProRes 422-AAC)", 65535, "It takes frames at most this wide and this high: 65534 x 65535."},
        {"Preset|MP4 (H.264-AAC)", 16385, "It takes at most this many pixels a side: 16384."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        Doc()->SetShape(c.width, 16);
        const WeakPtr<AnimWnd> window = ExportWindow(c.format, "wide.mov", 1);
        EXPECT_THAT(AlertsUntil([&](const auto& shown) { return !shown.empty(); }),
                    testing::ElementsAre("Unable to create movie"));
        EXPECT_THAT(fAlerts->LastLines(), testing::ElementsAre("Unable to create movie",
                                                               "The frames are too large for this movie format: " +
                                                                   std::to_string(c.width) + " x 16.",
                                                               c.takes));
        delete window.Get();
        EXPECT_FALSE(QK_Path(PathOf("wide.mov")).FileExists());
    }
}

TEST_F(ExportWindowsTest, AMovieWhoseSoundCannotBeMixedIsNotMadeSilent) {
    const MediaFiles files;
    Send(Msg::ImportSound, files.Sound("tone.wav", "0.5*sin(2*PI*440*t)", 1));
    // Until the movie is written, or the export has given up; the window goes before it would show the movie.
    const auto exportMovie = [&](const char* name) {
        const WeakPtr<AnimWnd> window = ExportWindow("Preset|MP4 (H.264-AAC)", name, 30);
        const std::vector<std::string> alerts = AlertsUntil([&](const std::vector<std::string>& shown) {
            return !shown.empty() || VexoGlobals::PreviousExportedMovie == PathOf(name);
        });
        delete window.Get();
        return alerts;
    };
    {
        // A second of the mix takes 176 kB, the movie a few.
        const FileSizeLimit fullDisk(100000);
        EXPECT_EQ(exportMovie("silent.mp4").size(), 1u);
    }
    // Where the mix was to go, and why it is not there; the warning said only the folder.
    EXPECT_THAT(fAlerts->LastLines(),
                testing::Contains(testing::AllOf(testing::StartsWith("This file could not be written: "),
                                                 testing::EndsWith(std::string(": ") + std::strerror(EFBIG)))));
    EXPECT_FALSE(QK_Path(PathOf("silent.mp4")).FileExists());
    EXPECT_TRUE(exportMovie("sound.mp4").empty());
    EXPECT_GT(QK_Path(PathOf("sound.mp4")).FileSize(), 1000);
}

// A story whose sound file has gone is exported without it, as the render tool exports it, and the user is told, as
// when the story was opened; the movie was made silent without a word. A hidden sound is not heard anyway.
TEST_F(ExportWindowsTest, AMovieMadeWithoutASoundThatCannotBeReadSaysSo) {
    const MediaFiles files;
    Send(Msg::ImportSound, files.Sound("tone.wav", "0.5*sin(2*PI*440*t)", 1));
    auto& sound = static_cast<AudioLayer&>(*Doc()->SelLayer());
    for (const bool hidden : {true, false}) {
        SCOPED_TRACE(hidden ? "hidden" : "heard");
        ASSERT_EQ(sound.SetAudioFile(PathOf("gone.wav")), kResultNotOpened);
        sound.SetVisible(!hidden);
        VexoGlobals::PreviousExportedMovie = QK_String();
        const WeakPtr<AnimWnd> window = ExportWindow("Preset|MP4 (H.264-AAC)", "story.mp4", 30);
        ASSERT_TRUE(WaitFor([&] { return VexoGlobals::PreviousExportedMovie == PathOf("story.mp4"); }));
        delete window.Get();
        const std::vector<std::string> alerts = fAlerts->Take();
        if (hidden) {
            EXPECT_TRUE(alerts.empty());
            continue;
        }
        EXPECT_THAT(alerts, testing::ElementsAre("The movie is made without a sound that could not be read."));
        EXPECT_THAT(fAlerts->LastLines(), testing::Contains(testing::StartsWith("gone.wav: ")));
        EXPECT_GT(QK_Path(PathOf("story.mp4")).FileSize(), 1000);
    }
}

// A QuickTime movie gets its sound in a second pass over its frames. A disk that fills up in between leaves the
// movie exported before as it was, not a silent one in its place.
TEST_F(ExportWindowsTest, AQuickTimeMovieWhoseSoundCannotBeAddedLeavesTheEarlierOne) {
    const MediaFiles files;
    Send(Msg::ImportSound, files.Sound("tone.wav", "0.5*sin(2*PI*440*t)", 1));
    const QK_Path movie = PathOf("sound.mov");
    const auto exportMovie = [&](std::optional<rlim_t> roomAfterTheMix) {
        VexoGlobals::PreviousExportedMovie = QK_String();
        const WeakPtr<AnimWnd> window = ExportWindow("Movie|QuickTime Movie", "sound.mov", 30);
        // The window mixes the sound as it opens; the frames and the movie with its sound come after.
        std::optional<FileSizeLimit> fullDisk;
        if (roomAfterTheMix)
            fullDisk.emplace(*roomAfterTheMix);
        const std::vector<std::string> alerts = AlertsUntil([&](const std::vector<std::string>& shown) {
            return !shown.empty() || VexoGlobals::PreviousExportedMovie == movie;
        });
        delete window.Get();
        return alerts;
    };
    ASSERT_TRUE(exportMovie(std::nullopt).empty());
    std::string good;
    ASSERT_TRUE(ReadFileContents(movie, &good));
    // A second of the sound takes 176 kB in the movie, its frames a few.
    ASSERT_GT(good.size(), 100000u);

    EXPECT_EQ(exportMovie(100000).size(), 1u);
    // Why, in the system's words; it said only that the sound could not be added.
    EXPECT_THAT(fAlerts->LastLines(), testing::Contains("This file could not be written: " + movie.Std() +
                                                        ": unable to add soundtrack: " + std::strerror(EFBIG)));
    std::string after;
    ASSERT_TRUE(ReadFileContents(movie, &after));
    EXPECT_TRUE(after == good) << "the earlier movie was replaced by one of " << after.size() << " bytes";

    // Where no movie was before, its frames stay, and the user is told that the movie is there without its sound; it
    // was told of as a file that could not be written.
    std::filesystem::remove(movie.Std());
    EXPECT_EQ(exportMovie(100000).size(), 1u);
    EXPECT_THAT(fAlerts->LastLines(), testing::Contains("This movie was made without its sound: " + movie.Std() +
                                                        ": unable to add soundtrack: " + std::strerror(EFBIG)));
    EXPECT_EQ(RunProgram({"ffprobe", "-v", "error", "-count_frames", "-show_entries",
                          "stream=codec_type,nb_read_frames", "-of", "csv=p=0", movie.Std()})
                  .output,
              "video,31\n");  // frames 0 to 30
}

// A movie that fills the disk part way through its frames says why, in the system's words, and the movie exported
// before stays whole; nothing is left beside it. It said only "unable to write movie".
TEST_F(ExportWindowsTest, AMovieThatFillsTheDiskPartWaySaysWhyAndLeavesTheEarlierOne) {
    const struct {
        const char* format;
        const char* name;
    } kCases[] = {{"Preset|AVI Movie (Uncompressed)", "movie.avi"}, {"Preset|QuickTime (ProRes 422-AAC)", "movie.mov"}};
    for (const auto& [format, name] : kCases) {
        SCOPED_TRACE(format);
        const std::string movie = fFolder.Write(name, "the movie before");
        VexoGlobals::PreviousExportedMovie = QK_String();
        const WeakPtr<AnimWnd> window = ExportWindow(format, name, 30);
        {
            const FileSizeLimit fullDisk(40000);
            EXPECT_EQ(AlertsUntil([&](const std::vector<std::string>& shown) {
                          return !shown.empty() || VexoGlobals::PreviousExportedMovie == PathOf(name);
                      }).size(),
                      1u);
        }
        delete window.Get();
        EXPECT_THAT(fAlerts->LastLines(), testing::Contains("This file could not be written: " + movie +
                                                            ": unable to write movie: " + std::strerror(EFBIG)));
        EXPECT_EQ(ReadWholeFile(movie), "the movie before");
        std::filesystem::remove(movie);
        EXPECT_TRUE(std::filesystem::is_empty(fFolder.Path("")));
    }
}

TEST_F(ExportWindowsTest, TheRenderAndExportWindowsFitBetweenTheirLeastSizeAndTheScreen) {
    const QK_Point room = QK_Screen::MainScreenSafeBounds().Size() - QK_Point(32, 64);
    const struct {
        QK_Point document;
        QK_Point window;  ///< Nothing for a window that fits the screen and shrinks the picture to fit itself.
    } cases[] = {{{100, 80}, {200, 128}}, {{300, 200}, {316, 248}}, {{3840, 2160}, {}}, {{room.x * 2, 300}, {}}};
    for (const auto& example : cases) {
        Doc()->SetShape(example.document.x, example.document.y);
        Send(Msg::RenderFrame);
        const WeakPtr<RenderWnd> window = OpenWindowOfKind<RenderWnd>();
        ASSERT_TRUE(window);
        const QK_Point size = window->Bounds().Size();
        if (example.window != QK_Point()) {
            EXPECT_EQ(size, example.window) << example.document.x;
        } else {
            EXPECT_TRUE(size.x <= room.x && size.y <= room.y) << size.x << " by " << size.y;
            EXPECT_TRUE(size.x == room.x || size.y == room.y) << size.x << " by " << size.y;
        }
        SaveScreenshot(window.Get(), ("render_window_" + std::to_string(example.document.x)).c_str());
        window->CloseWindow();
        ASSERT_TRUE(WaitFor([&] { return !window; }));
    }

    Doc()->SetShape(3840, 2160);
    auto options = std::make_unique<VexoRenderOptions>();
    options->fOutputPath = PathOf("frame.jpg");
    options->fMultithreaded = true;
    const QK_Rect asked = RectAt({}, {3840 + 32, 2160 + 32});
    const WeakPtr<AnimWnd> exporting = new AnimWnd(asked, Doc(), std::move(options), nullptr, true, false);
    const QK_Point size = exporting->Bounds().Size();
    EXPECT_TRUE(size.x <= room.x && size.y <= room.y) << size.x << " by " << size.y;
    SaveScreenshot(exporting.Get(), "export_window_large");
    EXPECT_TRUE(WaitFor([&] { return !exporting; }));
}

TEST_F(ExportWindowsTest, ThePictureOfAnExportShowsOneBarForEachRenderThread) {
    Doc()->SetShape(2500, 600);
    auto options = std::make_unique<VexoRenderOptions>();
    options->fExportFormat = VexoExportFormat::FromString("Image|PNG");
    options->fOutputPath = PathOf("frame.png");
    options->fMultithreaded = true;
    const WeakPtr<AnimWnd> window = new AnimWnd({0, 0, 351, 211}, Doc(), std::move(options), nullptr, true, false);
    const auto countBars = [&] {
        int count = 0;
        for (int index = 0; index < window->Layer(0)->CountChildren(); ++index)
            count += dynamic_cast<QK_ProgressBar*>(window->Layer(0)->GetChild(index)) != nullptr;
        return count;
    };
    ASSERT_TRUE(WaitFor([&] { return !window || countBars() == 1; }));
    EXPECT_TRUE(window) << "a frame that large renders on one thread";
    EXPECT_TRUE(WaitFor([&] { return !window; }));
}

TEST(ExportSize, FollowsTheFormat) {
    const struct {
        const char* format;
        bool half;
        QK_Point from;
        QK_Point to;
    } cases[] = {
        {"Movie|QuickTime Movie", false, {6000, 3000}, {4000, 2000}},
        {"Movie|QuickTime Movie", false, {4500, 9000}, {2000, 4000}},
        {"Movie|AVI Movie", false, {641, 480}, {644, 480}},
        {"Image|PNG", true, {641, 481}, {320, 240}},
    };
    for (const auto& example : cases) {
        VexoRenderOptions options;
        options.fExportFormat = VexoExportFormat::FromString(example.format);
        options.fHalfSize = example.half;
        QK_Point size = example.from;
        AnimWnd::AdjustDocumentDimensions(options, size.x, size.y);
        EXPECT_EQ(size, example.to) << example.format;
    }
}

}  // namespace

// An HTML5 export that fills the disk as it copies the player names the file that did not fit and why, where it named
// the player's folder as a folder that no file may replace; it leaves no page that would stay blank, and no part file.
TEST_F(ExportWindowsTest, AnHTML5ExportThatFillsTheDiskSaysWhyAndLeavesNoPage) {
    Doc()->SetPath(PathOf("Story.plix"));
    const QK_Path folder = ExportFolderFor(fFolder.Path().c_str(), *Doc());
    fFileDialogs.WillChoose({fFolder.Path()});
    WhenModal([](QK_Wnd& dialog) { dialog.Layer(0)->SendMessage(MSG_OK); });
    std::vector<std::string> alerts;
    {
        // Past the page and the player's small files, short of its script.
        const FileSizeLimit fullDisk(50000);
        Send(Msg::ExportHTML5);
        alerts = AlertsUntil([](const auto& shown) { return !shown.empty(); });
    }
    const QK_Path script = folder.Child("pvplayer").Child("panelvia.js");
    EXPECT_THAT(alerts, testing::ElementsAre(std::string("Error exporting HTML5: This file could not be written: ") +
                                             script.Buffer() + ": " + std::strerror(EFBIG)));
    EXPECT_FALSE(folder.Child("index.html").FileExists());
    EXPECT_FALSE(script.FileExists());
}

// A file of an HTML5 export or a widget that cannot be written is named with the system's reason, as the page is: a
// picture and a sound were named alone, and a widget's name taken by a file of the user's was named alone.
TEST_F(ExportWindowsTest, AnHTML5ExportOrWidgetThatCannotWriteAFileNamesItAndSaysWhy) {
    const MediaFiles files;
    struct Case {
        const char* story;
        int command;
        /// Makes the import, and what stands in the export's way, in the folder where it goes.
        std::function<void(const QK_Path&)> prepare;
        rlim_t fileSizeLimit;  ///< 0 for none
        /// Of the file named, its path in the export's folder, or beside it for a widget ("").
        std::string named;
        int error;
    };
    const auto block = [](const QK_Path& path) { std::ofstream(path.Buffer()) << "the user's"; };
    const Case cases[] = {
        {"Picture.plix", Msg::ExportHTML5,
         [&](const QK_Path& folder) {
             Send(Msg::ImportImage, files.Quadrants("pic.png"));
             ASSERT_TRUE(folder.CreateDirs());
             block(folder.Child("images"));
         },
         0, "/images/pic", ENOTDIR},
        // A second of the mix takes 176 kB at the higher rate.
        {"Sound.plix", Msg::ExportHTML5,
         [&](const QK_Path&) { Send(Msg::ImportSound, files.Sound("tone.wav", "0.5*sin(2*PI*440*t)", 1)); }, 100000,
         "/audio/", EFBIG},
        {"Widget.plix", Msg::ExportIBooks, [&](const QK_Path& folder) { block(folder + ".wdgt"); }, 0, ".wdgt", EEXIST},
    };
    for (const Case& row : cases) {
        Doc()->SetPath(PathOf(row.story));
        const QK_Path folder = ExportFolderFor(fFolder.Path().c_str(), *Doc());
        row.prepare(folder);
        fFileDialogs.WillChoose({fFolder.Path()});
        WhenModal([](QK_Wnd& dialog) { dialog.Layer(0)->SendMessage(MSG_OK); });
        std::vector<std::string> alerts;
        {
            std::optional<FileSizeLimit> fullDisk;
            if (row.fileSizeLimit != 0)
                fullDisk.emplace(row.fileSizeLimit);
            Send(row.command);
            alerts = AlertsUntil([](const auto& shown) { return !shown.empty(); });
        }
        EXPECT_THAT(alerts,
                    testing::ElementsAre(testing::AllOf(
                        testing::StartsWith("Error exporting HTML5: "), testing::HasSubstr(folder.Std() + row.named),
                        testing::EndsWith(std::string(": ") + std::strerror(row.error)))))
            << row.story;
    }
}

// A style whose folder fills the disk as it is copied names the file that did not fit; its folder and a reason found
// afterwards were named.
TEST_F(ExportWindowsTest, AStyleThatFillsTheDiskNamesTheFileThatDidNotFit) {
    const TempDir style;
    style.Write("page.css", "body { background: url(pictures/backdrop.png); }");
    style.Write("pictures/backdrop.png", std::string(60000, 'x'));
    const QK_Path folder = PathOf("Styled");
    std::unique_ptr<QK_Error> error;
    {
        const FileSizeLimit fullDisk(50000);
        error = ExportDocumentToHTML(*Doc(), {.fStyleSheetPath = style.Path().c_str(), .fExportFolder = folder}, false);
    }
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->fReason.Std(), std::string("Error exporting HTML5: This file could not be written: ") +
                                        folder.Child("css/pictures/backdrop.png").Buffer() + ": " +
                                        std::strerror(EFBIG));
}

// An HTML5 export or a widget into a folder that may not be written says so, as the movie does; only a user other
// than root may be refused.
TEST_F(ExportWindowsTest, AnHTML5ExportIntoAFolderThatMayNotBeWrittenSaysSo) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may write anywhere";
    std::filesystem::create_directory(fFolder.Path("shut"));
    std::filesystem::permissions(fFolder.Path("shut"),
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    const QK_Path folder = QK_Path(fFolder.Path("shut").c_str()).Child("Story");
    ExportIBooksOptions widget;
    widget.fExportFolder = folder;
    for (const auto& error : {ExportDocumentToHTML(*Doc(), {.fStyleSheetPath = {}, .fExportFolder = folder}, false),
                              ExportDocumentIBooksWidget(*Doc(), widget)}) {
        ASSERT_NE(error, nullptr);
        EXPECT_THAT(error->fReason.Std(),
                    testing::AllOf(testing::HasSubstr(fFolder.Path("shut")), testing::EndsWith(std::strerror(EACCES))));
    }
    std::filesystem::permissions(fFolder.Path("shut"), std::filesystem::perms::owner_all);
    EXPECT_TRUE(std::filesystem::is_empty(fFolder.Path("shut")));
}
