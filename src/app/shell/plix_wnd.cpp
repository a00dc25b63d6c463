#include "app/shell/plix_wnd.h"

#include <algorithm>

#include "app/app_info.h"
#include "app/commands/command_table.h"
#include "app/messages.h"
#include "app/shell/about_box.h"
#include "app/shell/alerts.h"
#include "app/shell/autosave.h"
#include "app/shell/document_files.h"
#include "app/shell/plix.h"
#include "app/shell/sharing.h"
#include "app/shell/status_bar.h"
#include "app/shell/task_window.h"
#include "app/shell/window_host.h"
#include "app/tools/script_interface.h"
#include "app/tools/script_manager.h"
#include "app/tools/tool_script.h"
#include "app/view/main_layer.h"
#include "app/view/plix_view.h"
#include "base/message/qk_notification_center.h"
#include "base/thread/qk_operation_queue.h"
#include "engine/document/vexo_doc.h"
#include "gfx/font/qk_font.h"
#include "gui/window/qk_docking_view.h"
#include "gui/window/qk_screen.h"
#include "gui/window/qk_web_wnd.h"
#include "gui/window/weak_ptr.h"
#include "platform/native_window.h"
#include "script/host/qk_lua.h"

namespace {

constexpr const char* kPlacementKey = "PlixWnd";
constexpr int kSplashSeconds = 3;

// For the window's smallest size, in points.
constexpr int kSmallestEditArea = 100;
constexpr int kGrabBarHeight = 8;
constexpr int kTitleBarPadding = 4;

/// Of the stop-point panels, which stand one above the other under their title bars.
QK_Point DockedSideSize(const CompanionWindows& companions) {
    QK_Point size;
    for (const PanelKind kind : {PanelKind::ObjectStopPoint, PanelKind::CameraStopPoint}) {
        if (const QK_DockingView* panel = companions.DockedPanel(kind)) {
            size.x = size.x > 0 ? size.x : panel->Width();
            size.y += panel->Height() + QK_App::gBoldSmallFont->LineToLineHeight() + kTitleBarPadding;
        }
    }
    return size;
}

/// The menu bar has made the window taller, and the desktop will add a title bar and borders of a size that nobody
/// knows before the window shows. Without room for them the status bar would be off the screen.
void MakeRoomForDecoration(QK_Wnd& window, const QK_Rect& screen) {
    constexpr QK_Point kUsualDecoration(4, 38);
    const QK_Point size = window.Bounds().Size();
    const QK_Point room = screen.Size() - (window.PlatformWindow()->Frame().Size() - size) - kUsualDecoration;
    window.SetShape(std::min(size.x, room.x), std::min(size.y, room.y));
}

}  // namespace

PlixWnd::PlixWnd(const char* startupPath)
    : QK_Wnd(kApplicationName, QK_Rect(32, 48, 287, 175), true),
      fStartupPath(startupPath),
      fHost(std::make_unique<WindowHost>(*this)),
      fRecentFiles(*QK_App::gApp->Prefs()),
      // What a crash has left is kept for a start that can offer it back.
      fAutosave(std::make_unique<Autosave>(QK_App::gApp->PrefsDir(), !Plix::IsUnattendedStart(startupPath))),
      fTaskWindow(std::make_unique<TaskWindow>()),
      fSharing(std::make_unique<Sharing>(*this)) {
    QK_Lua::SetMainWnd(this);
    fAutosave->BeforePause([this] { AutosaveIfSafe(); });
    fAutosave->AfterPause([this] { TakeHeldBackAutosave(); });
    ArrangeMe();
    RestoreLocation(kPlacementKey);
    RestoreShape(kPlacementKey);
    QK_App::gInputDeviceWnd = this;
    Show();
    gMainWnd = this;
    QK_NotificationCenter::SharedCenter()->AddObserver(this, NOTIFY_TASK_STARTED);
    QK_NotificationCenter::SharedCenter()->AddObserver(this, kNotifyOperationQueueEmpty);
}

PlixWnd::~PlixWnd() {
    QK_NotificationCenter::SharedCenter()->RemoveObserver(this);
    QK_Lua::SetMainWnd(nullptr);
    fSharing.reset();
    fTaskWindow.reset();
    // The layers go while there still is a host for them to talk to.
    fMainLayer = nullptr;
    DestroyLayers();
}

void PlixWnd::ArrangeMe() {
    FillMainScreen();
}

void PlixWnd::OnCreate() {
    // The splash covers the loading, and goes as soon as the story shows.
    const WeakPtr<QK_Wnd> splash = ShowSplash(this, kSplashSeconds);
    const QK_Rect screen = QK_Screen::MainScreenSafeBounds();
    if (Bounds().Width() > screen.Width() || Bounds().Height() > screen.Height())
        ArrangeMe();
    EnableFullScreen(true);
    if (ScriptManager* scripts = fHost->Scripts())
        scripts->ReloadScripts();

    fMainLayer = new MainLayer(Bounds());
    AddLayer(fMainLayer);
    fMainLayer->UpdateMenuKeyBindings();
    MakeRoomForDecoration(*this, screen);
    OpenStartupDocument();
    if (splash)
        splash->CloseWindow();
    SetTimer(Autosave::kIntervalSeconds, this, Msg::AutosaveTick);
    fSharing->StartUpdater();
}

void PlixWnd::HandleMessage(QK_Message* message) {
    const Command* command = FindCommand(message->fWhat, Receiver::MainWindow);
    if (!command) {
        QK_Wnd::HandleMessage(message);
        return;
    }
    // Playback lays the pages end to end, and nothing may be edited, saved or exported that way.
    if (command->fLabel && fHost->IsPlaying())
        fHost->SendToPane(Msg::StopPlayback);
    CommandContext context{*fHost, *message};
    command->fRun(context);
}

void PlixWnd::PaletteRedraw(bool frameOnly) {
    fHost->UpdateSoundMixer();
    fCompanions.Refresh(frameOnly);
    fHost->SendToPane(Msg::RefreshControls);
}

void PlixWnd::PickTool(ToolScript& tool) {
    fToolName = tool.fTableName;
    fMainLayer->ActivateTool(&tool);
}

void PlixWnd::OpenURLWindow(const char* url) {
    auto* window = new QK_WebWnd(kApplicationName, url, RectAt({}, {800, 600}), true, WND_DOCUMENT, this);
    fCompanions.AddWebWindow(window);
    window->Go();
}

bool PlixWnd::CloseOK() {
    if (!QK_Wnd::CloseOK() || IsAnyRunningModal())
        return false;
    // A job may be waiting for this window to answer it; cancelled, it ends within moments.
    if (fSharing->Busy()) {
        Warn(AppString("/Windows/Main/PublishInProgress=A story is being published."),
             AppString("/Windows/Main/PublishInProgressCancel=Cancel it in the list of tasks, or wait for it to end."));
        return false;
    }
    fCompanions.RememberOpenPanels();
    OnFileClose();
    return !fDoc && fCompanions.CloseExportWindows();
}

void PlixWnd::OnClose() {
    DropDocument();
    fHost->DismissLayerSettings();
    fTaskWindow->Detach();
    fCompanions.CloseAll();
    Hide();
    // Without a main window the application has nobody to ask again.
    gMainWnd = nullptr;
    QK_App::gApp->Quit();
}

void PlixWnd::GetMinMaxSize(QK_Point* min, QK_Point* max) {
    *max = {8192, 8192};
    if (!fMainLayer) {
        min->y = 2 * kSmallestEditArea;
        return;
    }
    *min = DockedSideSize(fCompanions);
    min->x += kSmallestEditArea;
    min->y = std::max(min->y, kSmallestEditArea);
    if (const StatusBar* statusBar = fMainLayer->GetStatusBar())
        min->y += statusBar->Height();

    if (QK_DockingView* timeline = fCompanions.DockedPanel(PanelKind::Timeline)) {
        QK_Point smallest;
        QK_Point largest;
        timeline->GetMinMaxSize(&smallest, &largest);
        min->x = std::max(min->x, smallest.x);
        min->y += smallest.y + kGrabBarHeight + 1;
    } else if (const QK_DockingView* library = fCompanions.DockedPanel(PanelKind::Library)) {
        *min += QK_Point(kGrabBarHeight, library->Height() + kGrabBarHeight + 1);
    }
}

void PlixWnd::OnActivateWindow() {
    QK_Wnd::OnActivateWindow();
    UpdateTouchHitRects(false);
    // Behind a modal window a render may be reading the document.
    if (!fDoc || IsAnyRunningModal())
        return;
    ReloadChangedMediaOrWarn(*fDoc);
    SendMessage(Msg::RedrawViews);
}

void PlixWnd::OnDeactivateWindow() {
    QK_Wnd::OnDeactivateWindow();
    UpdateTouchHitRects(true);
}

void PlixWnd::UpdateTouchHitRects(bool remove) {
    const PlixView* view = fHost->CurEditView();
    if (!view && !remove)
        return;
    QK_Point corner;
    if (view)
        view->ViewToWnd(corner);
    WndToScreen(corner);
    QK_App::UpdateTouchHitRects(RectAt(corner, view ? view->Shape() : QK_Point()), remove);
}
