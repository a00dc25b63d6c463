#include "gui/window/qk_app.h"

#include <algorithm>
#include <cstdio>

#include "base/hooks.h"
#include "base/message/qk_notification_center.h"
#include "base/thread/main_thread.h"
#include "base/thread/qk_thread.h"
#include "base/util/scope_guard.h"
#include "gfx/image/qk_base_image.h"
#include "gfx/image/qk_color_ops.h"
#include "gui/window/event_scope.h"
#include "gui/window/framework_messages.h"
#include "gui/window/gl_crash_guard.h"
#include "gui/window/qk_wnd.h"
#include "gui/window/toolkit_hooks.h"
#include "media/movie/quicktime_settings.h"
#include "platform/desktop.h"
#include "platform/event_loop.h"
#include "platform/native_window.h"
#include "platform/process.h"

namespace {

void ShowWriteError(const char* path) {
    const auto show = [path] {
        const QK_String headline = QK_App::AppString(kWriteErrorMessage);
        const QK_String advice = QK_App::AppString(kWriteErrorDetail);
        // Nobody would be there to close an alert, and the run would never end.
        if (QK_App::gApp && QK_App::gApp->IsUnattended())
            std::fprintf(stderr, "%s %s %s\n", headline.Buffer(), advice.Buffer(), path);
        else
            ShowWarning(headline, advice, path);
    };
    RunOnMainThread(show);
}

bool IsPanel(const QK_Wnd* window) {
    return window->Kind() >= WND_POPUP && window->Kind() <= WND_PANEL_RESIZABLE;
}

/// The newest first, so that owners outlast the windows that they own.
void CloseAllWindows() {
    const std::vector<QK_Wnd*>& windows = QK_Wnd::AllWindows();
    for (const auto& window : std::vector<WeakPtr<QK_Wnd>>(windows.rbegin(), windows.rend())) {
        if (window)
            window->CloseWindow();
    }
}

}  // namespace

QK_App::QK_App(const char* name, const char* version, bool loadStrings)
    : fName(name), fTitle(name), fVersion(version), fLoadStrings(loadStrings) {
    gApp = this;
    InitSystemVersion();
    QK_NotificationCenter::SharedCenter();
}

QK_App::~QK_App() {
    DestroySingleInstanceAppMutex();
    if (gApp != this)
        return;
    gApp = nullptr;
    SetWriteErrorHandler({});
    TheQuickTimeHost().preferences = nullptr;
}

QK_String QK_App::SingleInstanceAppMutexName(const char* name, const char* version) const {
    QK_String joined = QK_String(version) + name;
    joined.Trim(' ');
    return joined;
}

void QK_App::SetupApplication() {
    DestroySingleInstanceAppMutex();
    bool existed = false;
    fSingleInstanceMutex = QK_CreateNamedMutex(SingleInstanceAppMutexName(fName, fVersion), &existed);
}

void QK_App::DestroySingleInstanceAppMutex() {
    QK_DestroyMutex(std::exchange(fSingleInstanceMutex, nullptr));
}

void QK_App::Launch() {
    SetupApplication();
    LoadPrefs();
    QK_ColorOps::FinalizeColors();
    LoadAppPrefs();
    ChooseLocale();
    if (fLoadStrings)
        LoadAppStrings();
    LoadCustomFonts();
    LoadCustomColors();
    TheQuickTimeHost().preferences = [this] { return &fPrefs; };
    ConnectToDesktop();
    WarnOfDamagedSettings();
}

void QK_App::ConnectToDesktop() {
    SetWriteErrorHandler(ShowWriteError);
    SetBeepHandler(Desktop::Beep);
    if (Desktop::IsRunning())
        return;
    // Starting makes the first OpenGL context. After a crash the marker stays, for a GL view to find and report.
    const bool useOpenGL = !GLCrashGuard::IsSet();
    if (useOpenGL)
        GLCrashGuard::Set();
    Desktop::Start(fName.Std(), useOpenGL);
    if (useOpenGL)
        GLCrashGuard::Clear();
}

bool QK_App::IsUnattended() const {
    return !fHandedOver && RunsUnattended(FilesOnCommandLine()[0]);
}

QK_StringList QK_App::FilesOnCommandLine() const {
    QK_StringList files;
    for (int index = 1; index < fCommandLineArguments.Count(); ++index) {
        QK_Path argument = fCommandLineArguments[index];
        if (argument.BeginsWith("-"))
            index += OptionTakesValue(argument);
        else if (!argument.IsEmpty())
            files.Add(argument.AbsolutePath());
    }
    return files;
}

void QK_App::Run() {
    Launch();
    EventLoop loop;
    const ScopedValue running(fMainLoop, &loop);
    // Qt and the X library end the process when the connection to the display breaks.
    Desktop::OnDisplayLost([] {
        if (gApp)
            gApp->KeepWorkIfEndedOnTheSpot();
    });
    Process::OnEndRequest([](int signal) {
        const EventScope scope(nullptr);
        if (gApp)
            gApp->EndOnRequest(signal);
    });
    OpenFiles(FilesOnCommandLine());
    // From inside the loop, as everything that follows it is.
    PostToMainThread([this] {
        const EventScope scope(nullptr);
        if (!gMainWnd)
            ReadyToRun(fStartupFilePath);
    });
    loop.Run();
    CocoaIsQuitting();
}

void QK_App::OpenFiles(const QK_StringList& paths) {
    if (paths.Count() == 0)
        return;
    fStartupFilePath = paths[0];
    if (!gMainWnd) {
        gStartupFiles = paths;
        return;
    }
    if (QK_Wnd::IsAnyRunningModal())
        return;

    const EventScope scope(gMainWnd);
    for (const QK_String& path : paths) {
        QK_Message message(MSG_OPEN_FILE);
        message.Set("path", path.Buffer());
        if (gMainWnd)
            gMainWnd->SendMessage(&message);
    }
    for (const QK_Wnd* window : QK_Wnd::AllWindows())
        window->PlatformWindow()->Unminimize();
}

void QK_App::Quit() {
    if (fQuitting || fTerminating || QK_Wnd::IsAnyRunningModal())
        return;
    const ScopedValue asking(fQuitting, true);
    if (QK_Wnd* main = MainWnd(); main && !main->CloseOK())
        return;

    EndRun();
}

void QK_App::EndOnRequest(int signal) {
    if (fTerminating)
        return;
    fEndRequested = true;
    fEndSignal = signal;
    KeepUnsavedWork();
    // A question of the start, such as which story to begin with, would hold the end up for nothing: there is no
    // work yet. A crash copy that the start offers back stays for the next run, as a crash leaves it.
    if (QK_Wnd::IsAnyRunningModal() && !MainWnd()) {
        Process::CloseSystemLog();
        Process::EndAsSignalled(signal);
    }
    EndRun();
}

void QK_App::KeepWorkIfEndedOnTheSpot() {
    if (fMainLoop && !fTerminating) {
        fTerminating = true;
        // Nothing can be shown any more: what fails is told on standard error.
        SetWriteErrorHandler({});
        KeepUnsavedWorkWithoutDisplay();
        StoreSettingsWithoutDisplay();
        SaveCustomColors();
        SavePrefs();
        SaveAppPrefs();
    }
}

void QK_App::EndRun() {
    fTerminating = true;
    if (gToolkitHooks.closeScriptConsole)
        gToolkitHooks.closeScriptConsole();
    Process::CloseSystemLog();
    if (fMainLoop)
        fMainLoop->Stop();
}

void QK_App::QuitIfNoWindowIsLeft() {
    if (!fMainLoop || fTerminating)
        return;
    RunAfterEvent([] {
        if (gApp && std::ranges::all_of(QK_Wnd::AllWindows(), IsPanel))
            gApp->Quit();
    });
}

void QK_App::CocoaIsQuitting() {
    // A question that was open at the request may have been answered since.
    if (fEndRequested)
        KeepUnsavedWork();
    fTerminating = true;
    FinishWorkAfterEvents();
    OnQuit();
    CloseAllWindows();
    FinishWorkAfterEvents();
    SaveCustomColors();
    SavePrefs();
    SaveAppPrefs();
}
