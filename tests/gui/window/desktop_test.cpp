// What only the real X server can show: input, pixels, and the desktop's own controls.

#include <sys/resource.h>

#include <filesystem>
#include <future>
#include <memory>

#include "base/thread/qk_thread.h"
#include "base/util/sanitizers.h"
#include "base/util/scope_guard.h"
#include "gfx/draw/qk_graphics.h"
#include "gfx/gl/opengl.h"
#include "gfx/image/qk_color_ops.h"
#include "gui/window/framework_messages.h"
#include "gui/window/gl_crash_guard.h"
#include "gui/window/qk_gl_view.h"
#include "gui/window/qk_menu_source.h"
#include "gui/window/qk_web_wnd.h"
#include "platform/event_loop.h"
#include "platform/file_dialog.h"
#include "platform/native_pane.h"
#include "platform/timer_source.h"
#include "tests/base/support/function_handler.h"
#include "tests/gui/support/gui_test.h"
#include "tests/gui/support/private_display.h"
#include "tests/gui/support/probe_view.h"
#include "tests/gui/support/real_input.h"
#include "tests/gui/support/screenshot.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

#if PANELVIA_ADDRESS_SANITIZER
#include <sanitizer/asan_interface.h>
#endif

using testing::ElementsAre;

namespace {

// Teal is the window's ground, orange the view on it, and violet mostly what a test adds or
// changes, so one pixel tells what lies on top.
constexpr rgb_color kOrange{250, 120, 10, 255};
constexpr rgb_color kTeal{10, 130, 140, 255};
constexpr rgb_color kViolet{90, 20, 200, 255};

/// Notes what it is asked to put on the screen.
struct WatchedLayer : QK_Layer {
    using QK_Layer::QK_Layer;
    // The rectangle is noted before the layer draws, so the list holds the requests in their
    // order.
    void OnDraw(QK_Rect rect) override {
        drawn.push_back(rect);
        QK_Layer::OnDraw(rect);
    }
    std::vector<QK_Rect> drawn;
};

/// A teal window with an orange view in it.
class OnScreen : public GuiTest {
protected:
    // The tree is put together from the inside out before the window is shown, and the wait for
    // orange makes sure that a test starts from a painted window. If the colour does not come, the
    // fatal assertion keeps the test body from running.
    void SetUp() override {
        GuiTest::SetUp();
        root->AddChild(view);
        layer->AddChild(root);
        layer->SetShape(300, 200);
        window = new QK_Wnd("On screen", RectAt({100, 100}, {300, 200}), true);
        window->AddLayer(layer);
        window->Show();
        AwaitWindow(window);
        ASSERT_TRUE(ComesToShow(view, kOrange));
    }

    // Weak, because the window can be closed and deleted while the fixture still refers to it.
    WeakPtr<QK_Wnd> window;
    WatchedLayer* layer = new WatchedLayer(FOLLOW_ALL);
    // Rectangles include their last pixel: 0 to 299 by 0 to 199 is the 300 by 200 of the layer.
    ProbeView* root = new ProbeView({0, 0, 299, 199}, kTeal);
    // 100 by 50 pixels, with its corner at 40,30. Tests that compare positions in the window and
    // in the view differ by this offset.
    ProbeView* view = new ProbeView({40, 30, 139, 79}, kOrange, true);
};

class AtScale : public OnScreen, public testing::WithParamInterface<int> {
    // Runs the same test at one and at two screen pixels per unit. Positions in the tests stay in
    // units, and only sizes of screenshots are multiplied.
    int PixelScale() const override { return GetParam(); }
};

INSTANTIATE_TEST_SUITE_P(OneAndTwo, AtScale, testing::Values(1, 2));

/// Violet, with an orange square in the bottom right corner.
struct SquareGLView : QK_GLView {
    // Covers 180 to 279 by 100 to 179 of the root, clear of the orange view, so that teal
    // surrounds it.
    SquareGLView() : QK_GLView(100, 80, FOLLOW_LEFT_TOP) { SetLocation(180, 100); }
    void OnGLDraw() override {
        // Clears with an alpha of 0, which must not make the view see-through: the violet is
        // expected on the screen as it is.
        glClearColor(kViolet.r / 255.0f, kViolet.g / 255.0f, kViolet.b / 255.0f, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        glColor3ub(kOrange.r, kOrange.g, kOrange.b);
        // Coordinates are the view's own, counted from the top left, so the square starts at 80,60
        // and ends at the view's corner.
        glRecti(80, 60, 100, 80);
    }
};

/// One menu whose only command is enabled while the layer says so.
struct MenuLayer : QK_Layer {
    static constexpr int kExport = 42;

    struct Bar : QK_View, QK_MenuSource {
        std::vector<NativeMenuItem> DescribeMenus() override {
            // The shortcut names Shift alone, as the command key is implied: Ctrl+Shift+E triggers
            // it.
            const NativeMenuItem command{
                .label = "Export & Share", .code = kExport, .key = 'E', .modifiers = MODIFIER_SHIFT};
            return {{.label = "File", .isSubmenu = true, .items = {command}}};
        }
        std::optional<NativeMenuState> StateOfItem(int code) override {
            // A code that is not this menu's own gets no state at all, which differs from a
            // disabled one.
            return code == kExport ? std::optional(NativeMenuState{.enabled = enabled, .checked = true}) : std::nullopt;
        }
        // A copy of canExport that changes in UpdateMenus alone. If the window acted on a shortcut
        // without asking for an update first, the command would still be disabled.
        bool enabled = false;
    };

    // The bar is a member and lives as long as the layer, so the layer can be given its address.
    MenuLayer() { AddMenuBar(&bar); }
    void UpdateMenus() override { bar.enabled = canExport; }
    void OpenedMenu() override { ++openings; }

    Bar bar;
    bool canExport = false;
    int openings = 0;
};

}  // namespace

TEST_P(AtScale, ClicksReachTheirViewAndDragsKeepIt) {
    RealMove({view, {3, 4}});
    RealPress();
    // The view's corner is at 40,30, so 400,300 in the window is 360,270 in the view. The drag
    // must still be reported there, although the pointer has left both.
    RealMove({window, {400, 300}});  // Outside the window.
    RealRelease();
    // The release is the last event of the drag. Once it has come, the press and the move can be
    // checked without waiting.
    ASSERT_TRUE(WaitFor([this] { return view->Saw("up 360,270 1"); }));
    EXPECT_TRUE(view->Saw("down 3,4 1") && view->Saw("move 360,270"));

    RealClick({root, {200, 150}}, BUTTON_RIGHT);
    // X reports the wheel as buttons 4 and 5, here one notch up and one down. The second is turned
    // with Alt held and must still arrive as a plain step of -1.
    RunBeside({"xdotool", "click", "4", "keydown", "alt", "click", "5", "keyup", "alt"});
    ASSERT_TRUE(WaitFor([this] { return root->Saw("wheel -1"); }));
    EXPECT_TRUE(root->Saw("down 200,150 2") && root->Saw("wheel 1"));
}

TEST_P(AtScale, AWindowIsAwaitedWhereItWasMovedAtItsNewSizeThoughTheWindowManagerIsLate) {
    // Held until the test ends, where the thread is joined. For the first 300 ms the window
    // manager does not answer the move and the new size.
    const std::jthread lateManager = TestDisplay().PauseWindowManager(std::chrono::milliseconds(300));
    window->SetLocation(500, 150);
    window->SetShape(400, 300);
    // The root has to grow too, or the click at 380,280 would fall outside its 300 by 200.
    root->SetShape(400, 300);
    AwaitWindow(window);
    // Beyond the window's old place and size.
    RealClick({root, {380, 280}});
    EXPECT_TRUE(WaitFor([this] { return root->Saw("down 380,280 1"); }));
}

TEST_P(AtScale, PixelsAreSharpAndLayersOverlap) {
    QK_Graphics* graphics = root->ViewGraphics();
    graphics->SetFont(QK_App::gRegularFont);
    graphics->SetColor(QK_ColorOps::White);
    graphics->DrawString("Sharp at any scale: äöü", root->Bounds(), kTextCenter, kTextCenter);
    root->Refresh();
    const auto showsItsImage = [this] {
        const QK_BaseImage shot = Screenshot(window);
        const QK_image* image = layer->LayerImage();
        // The width is compared first: until the picture has the right scale, comparing its bytes
        // with the layer's would mean nothing, and the && skips it.
        return shot.Width() == 300 * GetParam() &&
               memcmp(shot.Bits(), image->bits, image->rowBytes * image->height) == 0;
    };
    // Drawing reaches the screen some time after the refresh, so the whole comparison is repeated
    // until it holds.
    EXPECT_TRUE(WaitFor(showsItsImage));

    // The first note covers 100 to 159 by 60 to 99 and overlaps the orange view. The floating one
    // starts at 270 and reaches 329, 30 units past the window's right edge at 299.
    for (const bool floating : {false, true}) {
        auto* note = new QK_Layer;
        note->AddChild(new ProbeView({0, 0, 59, 39}, kViolet));
        note->DoLayout();
        note->SetLocation(floating ? 270 : 100, 60);
        window->AddLayer(note, floating);
    }
    // Repaints the view under the first note, which must not come through it at 100,60.
    view->SetColor(kOrange);
    EXPECT_TRUE(ComesToShow({window, {100, 60}}, kViolet));
    // The last pixel of the floating note lies outside the window, where a layer confined to the
    // window would be cut off.
    EXPECT_TRUE(ComesToShow({window, {329, 99}}, kViolet));
    // One pixel left of the floating note, so its edge is neither shifted nor blurred at either
    // scale.
    EXPECT_EQ(ColorOnScreen({window, {269, 60}}), kTeal);
    SaveScreenshot(window, "layers_at_scale_" + std::to_string(GetParam()), 40);
}

TEST_P(AtScale, AGLViewShowsItsColorsAndLetsTheMouseThrough) {
    auto* gl = new SquareGLView;
    root->AddChild(gl);
    // The first orange pixel of the square. Its neighbour at 79 must be violet, which shows that
    // the picture is neither offset nor smoothed.
    EXPECT_TRUE(ComesToShow({gl, {80, 60}}, kOrange));
    EXPECT_EQ(ColorOnScreen({gl, {79, 60}}), kViolet);
    // The first pixel to the right of the view, where the root has to show again.
    EXPECT_TRUE(ComesToShow({gl, {100, 60}}, kTeal));
    // The guard must not stay set after OpenGL has drawn well, or the next start would take it for
    // a crash.
    EXPECT_FALSE(GLCrashGuard::IsSet());

    const QK_BaseImage copy(100, 80);
    // The copy has the view's size in units, 100 by 80, at both scales.
    ASSERT_TRUE(gl->ReadPixels(copy));
    // The two pointers enclose the four bytes of one pixel, in the order alpha, red, green, blue.
    EXPECT_THAT(std::vector<int>(copy.PixelPtr(90, 70), copy.PixelPtr(91, 70)), ElementsAre(255, 250, 120, 10));

    AwaitWindow(window);
    RealClick({gl, {5, 5}});
    // The view at 180,100 passes the click on, so the root sees 5,5 as 185,105.
    EXPECT_TRUE(WaitFor([this] { return root->Saw("up 185,105 1"); }));
    gl->EnableOpenGL(false);
    EXPECT_TRUE(ComesToShow(gl, kTeal));
}

TEST_F(OnScreen, OpenGLIsSkippedOnceAfterACrash) {
    // The flag is shared by the whole process and is put back at the end, so that other tests can
    // still use OpenGL.
    const ScopedValue failure(QK_GLView::OpenGLInitFailure, false);
    // Leaves the mark that a process which died inside OpenGL would have left.
    GLCrashGuard::Set();
    auto* gl = new SquareGLView;
    // Joining the window makes the view try to start OpenGL. It finds the mark, notes a failure
    // and stays without a picture.
    root->AddChild(gl);
    EXPECT_TRUE(QK_GLView::OpenGLInitFailure);
    EXPECT_FALSE(gl->IsGLViewValid());
    // An explicit request is tried again in spite of the failure, so the skip lasts for one
    // attempt.
    gl->EnableOpenGL(true);
    EXPECT_TRUE(gl->IsGLViewValid());
}

TEST_F(OnScreen, RepaintsAreMergedAndCoverOnlyWhatChanged) {
    Screenshot(window);
    // Forgets what was drawn while the window was set up, so the list holds the effect of the ten
    // changes alone.
    layer->drawn.clear();
    for (int i = 0; i < 10; ++i)
        view->SetColor(kViolet);
    EXPECT_TRUE(ComesToShow(view, kViolet));
    // Ten changes give exactly one rectangle, the view's own. The root starts at 0,0, so the
    // view's frame is also its place in the layer.
    EXPECT_THAT(layer->drawn, ElementsAre(view->Frame()));
}

TEST_F(OnScreen, AnIdleWindowSleeps) {
    Screenshot(window);
    layer->drawn.clear();
    // Counts how often this thread gave up the processor of its own accord, which happens when it
    // goes to sleep. Other threads are left out.
    const auto wakeUps = [] {
        rusage usage{};
        getrusage(RUSAGE_THREAD, &usage);
        return usage.ru_nvcsw;
    };
    EventLoop loop;
    const int timer = TimerSource::Current().Start(0.5, [&loop] { loop.Stop(); });
    const long before = wakeUps();
    loop.Run();
    // The timer's function refers to the local loop, so it is stopped before the loop goes out of
    // scope.
    TimerSource::Current().Stop(timer);
    // The display is shared with the other tests that run at the same time, whose windows send this one the odd
    // event (23 wake-ups were seen under load); a loop that polled every 10 ms would wake 50 times.
    EXPECT_THAT(wakeUps() - before, testing::AllOf(testing::Gt(0), testing::Lt(40)));
    // Waking for a stray event is allowed, but repainting an unchanged window is not.
    EXPECT_THAT(layer->drawn, testing::IsEmpty());
}

TEST_F(OnScreen, ProgressShowsWhileTheEventLoopIsBusy) {
    auto* bar = new ProbeView({0, 0, 99, 19}, kTeal);
    auto* pane = new QK_Layer;
    pane->AddChild(bar);
    pane->DoLayout();
    auto* progress = new QK_Wnd("Working", RectAt({600, 100}, {100, 20}), false, WND_DIALOG, window);
    progress->AddLayer(pane);
    progress->Show();
    // A message that waits in the queue while the work goes on. It shows below whether painting
    // also handles messages.
    window->PostMessageToQueue(new QK_Message(1));

    // While this is set, a change of colour has to reach the screen without a return to the event
    // loop.
    const ScopedValue immediate(QK_ForceImmediateRedraw, true);
    // Stands for long work that never runs the loop itself. It gives up after 1000 steps of 10 ms,
    // about ten seconds.
    for (int step = 0; step < 1000 && ColorOnScreen(bar) != kViolet; ++step) {
        bar->SetColor(kViolet);
        QK_Snooze(10);
    }
    EXPECT_EQ(ColorOnScreen(bar), kViolet);
    // The bar was painted but the message was left alone. Handling it here would let commands run
    // in the middle of the work.
    EXPECT_TRUE(App().Codes().empty());
    EXPECT_TRUE(WaitFor([this] { return App().Codes().size() == 1; }));
}

TEST_F(OnScreen, KeysComeAsCodesAndOnlyPressesRepeat) {
    view->Focus(true);
    // Drops what the set-up recorded, so that the list compared below starts with the first key.
    view->TakeEvents();
    RunBeside({"xdotool", "key", "a", "shift+a", "ctrl+a", "alt+F5", "KP_Enter", "shift+Tab", "super+space"});
    // Seven keys give seven releases, as Shift, Ctrl, Alt and Super are not counted as keys of
    // their own.
    ASSERT_TRUE(WaitFor([this] { return view->fKeyUps == 7; }));
    auto events = view->TakeEvents();
    std::erase_if(events, [](const std::string& event) { return event.starts_with("move"); });
    // The code comes first and the modifiers second: 1 for Shift, 2 for Ctrl, 4 for Alt, 8 for
    // Super. Shift turns 97 into 65, while Ctrl leaves the letter's code at 97 instead of making a
    // control character.
    EXPECT_THAT(events,
                ElementsAre("key 97 0", "key 65 1", "key 97 2", "key -24 4", "key -1 0", "key -3 1", "key 32 8"));

    RunBeside({"xdotool", "keydown", "b"});
    size_t presses = 0;
    // Taking the events empties the list, so the counts are added up over the rounds. More than
    // three events from one held key are its repeats.
    EXPECT_TRUE(WaitFor([&] { return (presses += view->TakeEvents().size()) > 3; }));
    // X sends a release with each repeat of a held key by default. These must be filtered out, so
    // the count stays at seven until the key is really let go.
    EXPECT_EQ(view->fKeyUps, 7);
    RunBeside({"xdotool", "keyup", "b"});
    EXPECT_TRUE(WaitFor([this] { return view->fKeyUps == 8; }));
}

TEST_F(OnScreen, AClickActivatesAWindowAndStillDrags) {
    QK_Wnd* panel = ShowInWindow(new ProbeView({0, 0, 49, 49}), WND_PANEL, window);
    // The panel has to hold the focus first, or the click below would not have to activate
    // anything.
    ASSERT_TRUE(panel->HasFocus());
    RealMove({view, {1, 1}});
    RealPress();
    // The click that activates the window must also reach the view, instead of being used up by
    // the activation.
    ASSERT_TRUE(WaitFor([this] { return view->Saw("down 1,1 1"); }));
    AwaitWindow(window);
    // Becoming active in the middle of a press must not end the drag.
    EXPECT_TRUE(window->HasFocus() && window->IsMouseDragging());
    RealRelease();

    // Closes the panel by its title through the window manager, as its close button would, and
    // leaves the window of the fixture.
    RunBeside({"wmctrl", "-c", "Test"});
    EXPECT_TRUE(WaitFor([] { return QK_Wnd::AllWindows().size() == 1; }));
    // The values are gravity, x, y, width and height, where -1 keeps the position. The layer
    // follows the window to 350 by 240.
    RunBeside({"wmctrl", "-r", "On screen", "-e", "0,-1,-1,350,240"});
    EXPECT_TRUE(WaitFor([this] { return layer->Shape() == QK_Point(350, 240); }));
}

TEST_F(OnScreen, PopupsAndDialogsBorrowTheKeyboardButNotesDoNot) {
    // Hands the new view back through the reference, so that the caller can type into it while the
    // layer is what gets added.
    const auto makeLayer = [](ProbeView*& field) {
        auto* made = new QK_Layer;
        made->AddChild(field = new ProbeView({0, 0, 79, 39}, kViolet, true));
        made->DoLayout();
        return made;
    };
    const auto typingReaches = [](ProbeView* field) {
        AwaitWindow(field->Window());
        field->Focus(true);
        // Earlier events are thrown away, or a "k" typed in a previous check would satisfy this
        // one.
        field->TakeEvents();
        RealKey("k");
        return WaitFor([field] { return field->Saw("key 107 0"); });
    };
    ProbeView* field = nullptr;
    for (const bool isNote : {true, false}) {
        // The layer is destroyed at the end of each round, which takes the note or the popup away
        // again.
        const std::unique_ptr<QK_Layer> floating(makeLayer(field));
        floating->SetLocation(200, 150);
        window->AddLayer(floating.get(), true, isNote);
        EXPECT_TRUE(ComesToShow({window, {200, 150}}, kViolet));
        // A note leaves the keyboard with the view in the window, while a popup takes it for its
        // own field.
        EXPECT_TRUE(typingReaches(isNote ? view : field));
    }
    // With the popup gone, the keyboard has to return to the view.
    EXPECT_TRUE(typingReaches(view));

    auto* dialog = new QK_Wnd("Dialog", RectAt({600, 100}, {80, 40}), false, WND_DIALOG, window);
    dialog->AddLayer(makeLayer(field));
    // Arranged before DoModal, which does not return until the dialog ends. The function runs
    // inside it and ends it with the code that DoModal hands back.
    WhenModal([&](QK_Wnd&) {
        EXPECT_TRUE(typingReaches(field));
        dialog->EndModal(MSG_CANCEL);
    });
    EXPECT_EQ(dialog->DoModal(), MSG_CANCEL);
    EXPECT_TRUE(typingReaches(view));
}

TEST_F(OnScreen, AFolderDialogMakesTheNewFolderThatIsTypedIntoIt) {
    const TempDir home;
    FileDialog dialog{
        .kind = FileDialog::kChooseFolder, .title = "Choose the story's folder", .startFolder = home.Path()};
    // The dialog is modal: the user types while it runs.
    auto typing = std::async(std::launch::async, [] {
        const ProgramResult found = RunProgram(XdotoolUntilItSucceeds(
            {"search", "--sync", "--onlyvisible", "--name", "story's folder", "windowactivate", "--sync"}));
        // If the dialog was not found, nothing is typed, since the keys would go to some other
        // window. The failed status is passed on and shows up below.
        return found.status != 0 ? found
                                 : RunProgram({"sh", "-c", "xdotool type -- 'New story' && xdotool key Return"});
    });
    const std::vector<std::string> chosen = dialog.Run();
    EXPECT_EQ(typing.get().status, 0);
    // The dialog answers with the full path of a folder that did not exist before, so it must have
    // made it.
    EXPECT_THAT(chosen, ElementsAre(home.Path("New story")));
    EXPECT_TRUE(std::filesystem::is_directory(home.Path("New story")));
}

// The dialog's own state goes to the settings folder of the moment, not to the one that a first dialog found, which
// a test's fixture removed since, and which a later dialog would make again.
TEST_F(OnScreen, TheFileDialogKeepsItsStateInTheSettingsFolderInUse) {
    const auto askAndCancel = [](const std::string& title) {
        // The title is handed to the shell as an argument of its own and read as $0, so its spaces
        // need no quoting inside the script.
        FileDialog dialog{.kind = FileDialog::kChooseFolder, .title = title};
        // The search is asked again when a window closing under it ends it with an X error, and Escape is pressed
        // again while the dialog is still there, for a key that reached it before it took keys.
        auto escape = std::async(
            std::launch::async, RunProgram,
            std::vector<std::string>{"timeout", "60", "sh", "-c",
                                     "until xdotool search --sync --onlyvisible --name \"$0\" windowactivate --sync; "
                                     "do sleep 0.1; done; xdotool key Escape; sleep 0.5; "
                                     "while xdotool search --onlyvisible --name \"$0\" windowactivate --sync; "
                                     "do xdotool key Escape; sleep 0.5; done; true",
                                     title});
        EXPECT_THAT(dialog.Run(), testing::IsEmpty());
        // The script ends with "true", so it succeeds once the dialog has gone. Running into the
        // limit of 60 seconds gives another status.
        EXPECT_EQ(escape.get().status, 0);
    };
    const TempDir first;
    const TempDir second;
    const std::string stateFile = "QtProject.conf";
    // The program saves its preferences when it quits, after these folders have gone.
    const ScopeGuard restore([this] { setenv("XDG_CONFIG_HOME", fHome.Path("config").c_str(), 1); });
    setenv("XDG_CONFIG_HOME", first.Path().c_str(), 1);
    askAndCancel("First question");
    EXPECT_TRUE(std::filesystem::exists(first.Path(stateFile)));
    // Removed so that its return would betray a second dialog that still writes to the first
    // folder.
    std::filesystem::remove(first.Path(stateFile));

    setenv("XDG_CONFIG_HOME", second.Path().c_str(), 1);
    askAndCancel("Second question");
    EXPECT_FALSE(std::filesystem::exists(first.Path(stateFile)));
    EXPECT_TRUE(std::filesystem::exists(second.Path(stateFile)));
}

TEST_F(OnScreen, NonAsciiTextIsTypedAndPasted) {
    // Declared before the field, whose onKey refers to it, so that it outlives the field.
    std::vector<int> keys;
    const auto field = NativeTextField::Create(*window->PlatformWindow(),
                                               {.kind = NativeTextField::kSingleLine,
                                                .frame = {150, 30, 289, 49},
                                                .background = QK_ColorOps::TextBackground,
                                                .textColor = QK_ColorOps::EditableText,
                                                .fontSize = 10,
                                                .onKey = [&keys](int key, unsigned) { keys.push_back(key); }});
    // The view is the one to get keys that the native field does not use, such as Ctrl+S below.
    view->Focus(true);
    // The German layout has keys of its own for ö and ß. The US layout comes back before the
    // shortcuts are sent.
    UseKeyboardLayout("de");
    RealType("Größe ");
    ASSERT_TRUE(WaitFor([&] { return field->Text() == "Größe "; })) << field->Text();
    UseKeyboardLayout("us");

    // xclip stays to serve the text, and must not hold our pipe open meanwhile.
    const std::string source = fHome.Write("clip", "日本語");
    RunBeside({"sh", "-c", "xclip -selection clipboard <'" + source + "' >/dev/null 2>&1"});
    // The clipboard belongs to another process, which may need a moment before it can serve the
    // text.
    ASSERT_TRUE(WaitFor([this] { return QK_String(window->PasteFromOS()) == "日本語"; }));
    RunBeside({"xdotool", "key", "ctrl+v", "Up", "ctrl+s", "Tab", "Escape", "Return"});
    // Tab, Escape and Return are reported through onKey. Ctrl+V, Up and Ctrl+S must not be, or the
    // list would be longer.
    ASSERT_TRUE(WaitFor([&] { return keys.size() == 3; }));
    EXPECT_EQ(field->Text(), "Größe 日本語");
    EXPECT_THAT(keys, ElementsAre(KEY_TAB, KEY_ESCAPE, KEY_RETURN));
    EXPECT_TRUE(view->Saw("key 115 2"));
    EXPECT_FALSE(view->Saw("key -11 0"));
    SaveScreenshot(window, "native_text_field");

    window->CopyToOS("für dich");
    // On X the owner of the clipboard hands over the text on request, so this program has to go on
    // handling events while xclip reads.
    EXPECT_EQ(RunBeside({"xclip", "-o", "-selection", "clipboard"}), "für dich");
}

TEST_F(OnScreen, MenusAreBroughtUpToDateBeforeTheyAct) {
    auto* menus = new MenuLayer;
    window->AddLayer(menus);
    EXPECT_TRUE(ComesToShow({window, {299, 199}}, kTeal));
    // The menu bar is added outside the contents, which keep their 300 by 200 and their last teal
    // pixel at 299,199.
    EXPECT_EQ(window->Bounds().Size(), QK_Point(300, 200));

    // Does nothing, as the command is still disabled. The exact list at the end would show an
    // extra code otherwise.
    PressKey(window, 'E', MODIFIER_COMMAND | MODIFIER_SHIFT);
    menus->canExport = true;
    // Does nothing either: the command is allowed by now, but Shift is missing.
    PressKey(window, 'e', MODIFIER_COMMAND);
    RunBeside({"xdotool", "key", "ctrl+shift+e", "ctrl+q"});
    ASSERT_TRUE(WaitFor([this] { return App().Codes().size() == 2; }));

    // The bar lies above the contents, so its place has a negative y.
    RealClick({window, {20, -10}});
    ASSERT_TRUE(WaitFor([menus] { return menus->openings == 1; }));
    SaveScreenshot(window, "menu_bar", 50);
    RunBeside({"xdotool", "key", "Down", "Return"});
    ASSERT_TRUE(WaitFor([this] { return App().Codes().size() == 3; }));
    // The command came once by shortcut and once by the menu, with Ctrl+Q between them. The
    // presses that did not count left no trace.
    EXPECT_THAT(App().Codes(), ElementsAre(MenuLayer::kExport, MSG_QUIT, MenuLayer::kExport));
}

TEST_F(OnScreen, TheSaveDialogAddsTheExtension) {
    // Called by the timer until the dialog has taken the focus. While the window still has it, the
    // left side of the test is true and the flag stays unset. After that the flag lets one call
    // through and stops later ticks, including those that arrive while it types.
    FunctionHandler typist([&, typed = false](QK_Message&) mutable {
        if (window->HasFocus() || std::exchange(typed, true))
            return;
        RunBeside(XdotoolUntilItSucceeds({"search", "--sync", "--name", "Save Movie"}));
        SaveScreenshot(window, "file_dialog", 500);
        // Selects the suggested name, so that the typed one replaces it.
        RealKey("ctrl+a");
        // The dot in the name is deliberate: ".5" must not pass for an extension, so ".mov" is
        // still added.
        RealType("take 1.5");
        RealKey("Return");
    });
    // Started before the dialog, which holds up this function until it is answered. It is stopped
    // before the handler goes out of scope.
    const unsigned timer = window->SetTimer(0.02f, &typist, MSG_TIMER);
    ASSERT_TRUE(fApp->SaveMovieDialog(window, "Save Movie", &App(), 1, "film.mov", fHome.Path().c_str()));
    window->KillTimer(timer);
    EXPECT_EQ(App().fMessages.back().GetString("path"), fHome.Path("take 1.5.mov"));
}

using WebWindow = GuiTest;

TEST_F(WebWindow, LoadsItsEngineOnDemandAndShowsThePage) {
    // The engine stays mapped in a process once it is loaded, so an earlier test could spoil the
    // first check. The caller returns here when the body has run in a process of its own.
    if (RanInItsOwnProcess())
        return;
    // Linux lists the files mapped into the process here, libraries included, so the engine's name
    // appears once it has been loaded.
    const auto engineLoaded = [] { return ReadWholeFile("/proc/self/maps").find("WebEngine") != std::string::npos; };
    EXPECT_FALSE(engineLoaded());
    // The space in the name checks that such a path still opens, and the background is the same
    // 250,120,10 as kOrange.
    const std::string page = fHome.Write("a page.html", "<body style='background:rgb(250,120,10)'>Library");
    auto* window = new QK_WebWnd("Web", ("file://" + page).c_str(), {0, 0, 299, 199}, true, WND_PANEL, nullptr);
    window->Go();
    EXPECT_TRUE(ComesToShow({window, {299, 199}}, kOrange));
    EXPECT_TRUE(engineLoaded());
    SaveScreenshot(window, "web_view", 30);
}

#if PANELVIA_ADDRESS_SANITIZER
/// Asks for memory in a frame of its own, as a function of ours that the web engine calls would.
[[gnu::noinline]] char* AskForMemory() {
    // Must stay a real call: inlined, it would have no frame that the stack below could show.
    return new char[8];
}

TEST(WebWindowLeakCheck, TheCopyKeepsOfAnAllocationTheFrameThatAskedForItAndNoneBelow) {
    // One frame more would be the engine's, when it called us, and the engine's suppression would hide our leak.
    const std::unique_ptr<char[]> memory(AskForMemory());
    void* frames[16];
    int thread = 0;
    const size_t count = __asan_get_alloc_stack(memory.get(), frames, std::size(frames), &thread);
    // The recorded stack has to be deeper than the number of frames kept, or the check would not
    // show where the cut falls.
    ASSERT_GT(count, size_t(kCopyAllocationFrames));
    const auto inAskForMemory = [](void* pc) {
        constexpr uintptr_t kMostBytes = 256;
        // The subtraction is unsigned, so an address before the function wraps to a huge number,
        // and one comparison covers both ends.
        return uintptr_t(pc) - reinterpret_cast<uintptr_t>(&AskForMemory) < kMostBytes;
    };
    EXPECT_FALSE(inAskForMemory(frames[kCopyAllocationFrames - 2]));
    // Indexes start at zero, so this is the last frame kept. The one before it must still belong
    // to the allocation itself.
    EXPECT_TRUE(inAskForMemory(frames[kCopyAllocationFrames - 1]));
}
#endif
