#include "tests/gui/support/gui_test.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <exception>
#include <stdexcept>

#include "base/io/app_paths.h"
#include "base/thread/main_thread.h"
#include "base/util/sanitizers.h"
#include "gfx/image/qk_color_ops.h"
#include "gui/window/framework_messages.h"
#include "platform/desktop.h"
#include "platform/native_window.h"
#include "tests/gui/support/private_display.h"
#include "tests/support/run_program.h"

namespace {

/// The leak checker knows the GL driver's permanent tables by its name, which it forgets if the driver is unloaded.
void KeepGLDriverLoaded() {
    std::vector<std::string> libraries;
    const auto collect = [](dl_phdr_info* library, size_t, void* list) {
        static_cast<std::vector<std::string>*>(list)->push_back(library->dlpi_name);
        return 0;
    };
    dl_iterate_phdr(collect, &libraries);
    for (const std::string& library : libraries) {
        if (library.ends_with("_dri.so"))
            dlopen(library.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
    }
}

/// The display and the framework, from the first GuiTest to the end of the program.
class GuiSession : public testing::EmptyTestEventListener {
public:
    static GuiSession& Get() {
        static GuiSession* const session = [] {
            auto* created = new GuiSession;
            testing::UnitTest::GetInstance()->listeners().Append(created);
            QK_App::InitQKSystem();
            return created;
        }();
        return *session;
    }

    void OnTestProgramEnd(const testing::UnitTest&) override {
        QK_App::ShutdownQKSystem();
        fDisplay.reset();
    }

    void UseScale(int scale) {
        if (std::exchange(fScale, scale) != scale)
            Desktop::Stop();
        setenv("QT_SCALE_FACTOR", std::to_string(scale).c_str(), 1);
    }

    std::unique_ptr<PrivateDisplay> fDisplay = std::make_unique<PrivateDisplay>();
    int fScale = 1;
    int fTestNumber = 0;
};

/// Counts the calls of StopWaitingForModal, which end the waits begun before them.
int gModalWaits = 0;

/// Runs `work` in the modal loop of `window`. What it throws, such as a check that found nothing, would otherwise pass
/// through the desktop's event loop and end the whole program: the test fails instead, and the loop ends.
void WorkInModalLoop(const std::function<void(QK_Wnd&)>& work, QK_Wnd& window) {
    try {
        work(window);
    } catch (const std::exception& thrown) {
        ADD_FAILURE() << "The work in a modal loop threw: " << thrown.what();
        window.EndModal(MSG_CANCEL);
    }
}

void AwaitModalLoop(std::function<void(QK_Wnd&)> work, std::string title, std::vector<QK_Wnd*> alreadyModal,
                    int testNumber, int wait) {
    const bool posted = PostToMainThread([=] {
        if (testNumber != GuiSession::Get().fTestNumber || wait != gModalWaits)
            return;
        for (QK_Wnd* window : QK_Wnd::AllWindows()) {
            if (window->IsRunningModal() && std::ranges::count(alreadyModal, window) == 0 &&
                (title.empty() || window->Title() == title))
                return WorkInModalLoop(work, *window);
        }
        AwaitModalLoop(work, title, alreadyModal, testNumber, wait);
    });
    // A test that closed the queue of the desktop, which lives as long as the program, leaves this wait unheard.
    EXPECT_TRUE(posted) << "The main thread's queue is closed: the work for the next modal loop cannot reach it";
}

}  // namespace

std::vector<int> TestApp::Codes() const {
    std::vector<int> codes;
    for (const QK_Message& message : fMessages)
        codes.push_back(message.fWhat);
    return codes;
}

void GuiTest::SetUp() {
    // Thrown rather than asserted, so that no fixture built on this one goes on without a display.
    if (!TestDisplay().IsUp())
        throw std::runtime_error("Xvfb and openbox did not start");
    GuiSession::Get().UseScale(PixelScale());
    setenv("XDG_CONFIG_HOME", fHome.Path("config").c_str(), 1);
    setenv("XDG_DATA_HOME", fHome.Path("data").c_str(), 1);
    LaunchApp();
}

void GuiTest::TearDown() {
    ++GuiSession::Get().fTestNumber;
    if (!fApp)
        return;
    fApp->CocoaIsQuitting();
    EXPECT_THAT(QK_Wnd::AllWindows(), testing::IsEmpty());
    Settle();
    fApp.reset();
    QK_App::SetResourceDir("");
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_DATA_HOME");
}

void GuiTest::LaunchApp() {
    fApp = MakeApp();
    QK_ColorOps::SetUIColorTheme(QK_ColorOps::kThemeDark);
    fApp->Launch();
    KeepGLDriverLoaded();
}

void GuiTest::RestartApp() {
    fApp->CocoaIsQuitting();
    fApp.reset();
    LaunchApp();
}

const PrivateDisplay& TestDisplay() {
    return *GuiSession::Get().fDisplay;
}

QK_Wnd* ShowInWindow(QK_View* view, unsigned kind, QK_Wnd* owner) {
    auto* layer = new QK_Layer(FOLLOW_ALL);
    layer->AddChild(view);
    layer->DoLayout();
    // Beside the owner, so that both can be clicked.
    const QK_Point place = owner ? owner->GetLocation() + QK_Point(owner->Bounds().Width() + 40, 40) : QK_Point(60, 80);
    auto* window = new QK_Wnd("Test", RectAt(place, layer->Shape()), true, kind, owner);
    window->AddLayer(layer);
    window->Show();
    AwaitWindow(window);
    return window;
}

void AwaitWindow(QK_Wnd* window) {
    // News that the desktop sent before it carried out a move, such as where it put the window when it showed it, may
    // still be on its way, and puts the window back there for a moment: it must have settled once that is handled too.
    const auto settled = [window] { return window->PlatformWindow()->HasSettled(); };
    EXPECT_TRUE(WaitFor([&] { return settled() && (Settle(), settled()); })) << "The window did not appear";
}

bool WaitFor(const std::function<bool()>& condition) {
    using Clock = std::chrono::steady_clock;
    constexpr int kStepMicroseconds = 1000;
#if PANELVIA_THREAD_SANITIZER
    // The thread sanitizer makes work that a test waits for, such as an export of a few hundred frames, many times
    // slower, and slower still on a loaded machine.
    constexpr auto kPatience = std::chrono::seconds(90);
#else
    constexpr auto kPatience = std::chrono::seconds(30);
#endif
    const auto deadline = Clock::now() + kPatience;
    for (Desktop::ProcessEvents(); !condition(); Desktop::ProcessEvents()) {
        if (Clock::now() > deadline)
            return false;
        usleep(kStepMicroseconds);
    }
    return true;
}

void Settle() {
    // What one round queues, such as the repaint that a posted message asks for, the next one handles.
    constexpr int kRounds = 4;
    for (int round = 0; round < kRounds; ++round)
        Desktop::ProcessEvents();
}

void WhenModal(std::function<void(QK_Wnd&)> work, std::string title) {
    // Without a title, the loops that run now are not the next; with one, the title tells them apart, and a window
    // of an earlier loop may go and the next come at its address.
    std::vector<QK_Wnd*> alreadyModal;
    if (title.empty())
        std::ranges::copy_if(QK_Wnd::AllWindows(), std::back_inserter(alreadyModal), &QK_Wnd::IsRunningModal);
    AwaitModalLoop(std::move(work), std::move(title), alreadyModal, GuiSession::Get().fTestNumber, gModalWaits);
}

void StopWaitingForModal() {
    ++gModalWaits;
}

bool RanInItsOwnProcess() {
    if (getenv("PANELVIA_TEST_ALONE"))
        return false;
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    // The copy may end without running its destructors: its temporary folders go inside one of ours.
    const TempDir scratch;
    // The leak check passes over what the web engine allocates and keeps, by the engine's name in any frame of the
    // allocation (sanitizer_defaults.cpp). Here each allocation keeps just the frames of the allocator and that of
    // the function that asked for the memory: so a leak in a function of ours that the engine calls is still found.
    const char* options = getenv("ASAN_OPTIONS");
    const std::string addressOptions =
        std::string(options ? options : "") + ":malloc_context_size=" + std::to_string(kCopyAllocationFrames);
    const ProgramResult result = RunProgram(
        {"env", "PANELVIA_TEST_ALONE=1", "TMPDIR=" + scratch.Path(), "ASAN_OPTIONS=" + addressOptions,
         QK_ExecutablePath().Std(), std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name()});
    EXPECT_EQ(result.status, 0) << result.output;
    return true;
}
