/*
 * Hosts the library page in a docking panel and carries out what the library's server asks of its
 * host: questions, warnings, file choices, additions to the story and sound previews. Attaching to
 * a window starts the server and builds a web view on its address; detaching ends the preview and
 * takes both down, so each later attachment gets a new pair. The document pointer and the flag
 * that skips the delete question belong to the panel and outlast the servers. Messages bring timer
 * ticks, dropped files and document changes. Previews borrow the main pane's mixer, which they
 * must leave alone while the story plays.
 */
#include "app/shell/library_wnd.h"

#include "app/app_host.h"
#include "app/messages.h"
#include "app/shell/alerts.h"
#include "app/shell/kept_settings.h"
#include "app/shell/plix.h"
#include "app/view/main_layer.h"
#include "base/message/qk_message.h"
#include "base/message/qk_notification_center.h"
#include "base/thread/main_thread.h"
#include "engine/document/document_codes.h"
#include "engine/engine_host.h"
#include "engine/story/plix_utils.h"
#include "engine/vexo_globals.h"
#include "gfx/draw/qk_graphics.h"
#include "gfx/image/qk_color_ops.h"
#include "gui/widgets/qk_alert.h"
#include "gui/window/event_scope.h"
#include "gui/window/framework_messages.h"
#include "gui/window/qk_app.h"
#include "gui/window/qk_web_view.h"
#include "gui/window/qk_wnd.h"
#include "library/content_library_server.h"
#include "media/audio/qk_audio_extractor.h"
#include "media/audio/qk_audio_mixer.h"
#include "platform/file_dialog.h"
#include "platform/input_record.h"

namespace {

constexpr const char* kDontConfirmDeleteKey = "LibraryDontConfirmDelete";
// The end of a preview is found by polling, so its extractor and timer can outlast the sound by
// about this long.
constexpr float kPreviewTickSeconds = 0.1f;

// Turns the list of patterns into bare extensions: "*.wav;*.aif" gives "wav" and "aif". What
// follows the last point of a pattern counts, and a pattern without a point is left out.
std::vector<std::string> ImportableExtensions() {
    std::vector<std::string> extensions;
    const std::string patterns = Plix::ImportableFileExtensionsList().Std();
    size_t start = 0;
    // For "*.wav;*.aif", 11 characters long, the starts are 0 and 6; the last end is then 11, and
    // the next start of 12 ends the loop. The bound includes the size itself, so an empty list or
    // one that ends in ";" takes a last round with an empty pattern, which adds nothing.
    while (start <= patterns.size()) {
        size_t end = patterns.find(';', start);
        if (end == std::string::npos)
            end = patterns.size();
        std::string pattern = patterns.substr(start, end - start);
        if (const size_t dot = pattern.rfind('.'); dot != std::string::npos)
            extensions.push_back(pattern.substr(dot + 1));
        start = end + 1;
    }
    return extensions;
}

}  // namespace

LibraryWnd::LibraryWnd(QK_Wnd* owner, VexoDoc* doc)
    : QK_DockingView(QK_App::AppString("/Windows/Library/Title=Library"), QK_Rect(32, 32, 432, 512), true,
                     VexoGlobals::UseZelkoLibrary ? WND_PANEL_RESIZABLE : WND_PANEL, owner, "LibraryWnd"),
      fDoc(doc) {
    // Read once for the life of the panel; ConfirmDelete changes this copy and the stored
    // preference together.
    fDontConfirmDelete = QK_App::gApp->Prefs()->GetOr(kDontConfirmDeleteKey, false);
    QK_NotificationCenter::SharedCenter()->AddObserver(this, NOTIFY_DOCUMENT_CHANGED);
}

// A detached panel has no server and no preview left, and both steps then find nothing to do.
// Otherwise the preview must end here, while its extractor still exists, because the mixer holds a
// plain pointer to it.
LibraryWnd::~LibraryWnd() {
    QK_NotificationCenter::SharedCenter()->RemoveObserver(this);
    if (fCommands)
        fCommands->Shutdown();
    StopPreview();
}

// Without a server only the pointer is kept, and AttachedToWindow hands it on later. A null
// document gives the server a null map.
void LibraryWnd::SetDocument(VexoDoc* doc) {
    fDoc = doc;
    if (fCommands)
        fCommands->SetProjectMap(doc ? PlixUtils::GetMediaFileInfo(doc) : nullptr);
}

void LibraryWnd::AttachedToWindow() {
    // With the library switched off in the settings, the panel stays empty.
    if (!fCommands && VexoGlobals::UseZelkoLibrary) {
        ZephraContentLibraryCommands::Settings settings;
        settings.prefsFolder = QK_App::gApp->PrefsDir().Std();
        settings.resourceFolder = QK_App::ResourceDir().Std();
        // The server gets the panel as its host by reference, so the panel has to outlive it.
        fCommands = std::make_unique<ZephraContentLibraryCommands>(*this, settings);
        // Started before the web view is made, so that the page finds a server at its address.
        fCommands->Startup();
        // Passes the pointer that the panel already holds, to give the new server the map of the
        // current project.
        SetDocument(fDoc);
        const QK_Rect bounds = Bounds();
        fWebView = new QK_WebView(fCommands->PageAddress().c_str(), 64, 64,
                                  FOLLOW_LEFT | FOLLOW_RIGHT | FOLLOW_TOP | FOLLOW_BOTTOM);
        fWebView->fDropHandler = this;
        AddChild(fWebView);
        fWebView->SetLocation(0, 0);
        // A docked panel keeps one column of pixels free of the page, where the outline colour
        // from InitBackground shows. At a width of 400 the page gets 399 docked and 400 floating.
        fWebView->SetShape(bounds.Width() - (IsDocked() ? 1 : 0), bounds.Height());
    }
    QK_DockingView::AttachedToWindow();
}

void LibraryWnd::DetachedFromWindow() {
    // The preview's timer belongs to the window that the panel leaves.
    StopPreview();
    if (fCommands) {
        // The server stops before its page and its object go. The reset at the end matters for the
        // next attachment, which builds a new server and page only when fCommands is null.
        fCommands->Shutdown();
        if (fWebView) {
            RemoveChild(fWebView);
            delete fWebView;
            fWebView = nullptr;
        }
        fCommands.reset();
    }
    QK_DockingView::DetachedFromWindow();
}

void LibraryWnd::InitBackground() {
    if (QK_Graphics* graphics = ViewGraphics())
        graphics->Clear(IsDocked() ? QK_ColorOps::WidgetOutline : QK_ColorOps::WindowBackground);
    QK_DockingView::InitBackground();
}

void LibraryWnd::OnClose() {
    if (fOwnerWnd)
        AppHost::Current().FloaterClosed(this);
}

void LibraryWnd::GetMinMaxSize(QK_Point* min, QK_Point* max) {
    *min = QK_Point(328, 328);
    *max = QK_Point(8192, 8192);
}

void LibraryWnd::HandleMessage(QK_Message* message) {
    switch (message->fWhat) {
        case Msg::StopPlayback: StopPreview(); return;
        case MSG_TIMER: PreviewTick(); return;
        case NOTIFY_DOCUMENT_CHANGED:
            // A change without a document is dropped here, unlike in SetDocument, which does pass
            // a null map on.
            if (fCommands && fDoc)
                fCommands->ProjectChanged(PlixUtils::GetMediaFileInfo(fDoc));
            return;
        case Msg::RefreshPanels: return;  // the main window hands over its documents itself
        case MSG_WEB_FILE_DROP: {
            std::vector<std::string> paths;
            // The dropped paths travel as the names of the message's keys, not as their values.
            for (int i = 0; i < message->CountKeys(); ++i)
                paths.emplace_back(message->GetKeyName(i));
            if (fCommands)
                fCommands->AddToUserLibrary(paths, ImportableExtensions());
            return;
        }
        default: QK_DockingView::HandleMessage(message);
    }
}

// The weak pointer is tested when the task's turn comes, not when it is posted. The result is that
// of PostToMainThread and does not tell whether the panel was still there.
bool LibraryWnd::PostToMain(std::function<void()> task) {
    // A task that comes after the panel has gone finds nobody to ask.
    return PostToMainThread([panel = WeakPtr<LibraryWnd>(this), task = std::move(task)] {
        if (panel)
            task();
    });
}

// True means that the entry may be deleted. Button 0 is "No", so an answer other than 1 deletes
// nothing.
bool LibraryWnd::ConfirmDelete() {
    if (fDontConfirmDelete)
        return true;
    EngineAlert alert{.fKind = EngineAlert::Kind::Warning};
    alert.fLines[0] = QK_App::AppString(
        "/Windows/Library/ThisEntryWillBePermanentlyDeleted=The reference for this entry will be deleted from the "
        "library.");
    alert.fLines[1] = QK_App::AppString("/Windows/Library/AreYouSureYouWantToDoThis=Are you sure you want to do this?");
    alert.fButtons[0] = QK_App::AppString("/Strings/No=No");
    alert.fButtons[1] = QK_App::AppString("/Strings/Yes=Yes");
    alert.fCheckBox = QK_App::AppString("/Windows/Library/AlwaysDelete=Always delete without confirming");
    // The panel may close while the question is open.
    const WeakPtr<LibraryWnd> panel(this);
    const bool yes = EngineHost::Current().Alert(alert) == 1;
    // The tick counts only together with "Yes"; remembered with a "No", it would turn a refusal
    // into later deletions without a question. The members may be touched only if the panel
    // outlived the alert, while the answer is a local value and is returned either way.
    if (panel && yes && alert.fChecked) {
        fDontConfirmDelete = true;
        QK_App::gApp->Prefs()->Set(kDontConfirmDeleteKey, true);
        KeepSettingsNow();
    }
    return yes;
}

// The parent folder is not used, so the prompt is the same wherever the folder is to go. `text`
// goes in as the suggested name and holds the entry afterwards; no value comes back when the
// prompt returns false.
std::optional<std::string> LibraryWnd::AskFolderName(const std::string&) {
    QK_String text = QK_App::AppString("/Windows/Library/NewFolder=New Folder");
    if (!QK_DoTextEntryAlert(Window(), QK_App::AppString("/Windows/Library/NewFolderPrompt=New folder:"), text))
        return std::nullopt;
    return text.Std();
}

bool LibraryWnd::AskAddToMyLibrary() {
    return AskYesOrNo(
        QK_App::AppString("/Windows/Library/CantAddItemToProject1=Warning: You cannot add library items into the "
                          "Current Project folder."),
        QK_App::AppString("/Windows/Library/CantAddItem2ToProject=The Current Project folder only shows files used "
                          "in the current project."),
        QK_App::AppString("/Windows/Library/CantAddItem3ToProject=Would you like to add to the My Library folder "
                          "instead?"));
}

void LibraryWnd::WarnProjectReadOnly() {
    Warn(QK_App::AppString("/Windows/Library/CantAddFolderToProject1=Warning: You cannot add a new folder."),
         QK_App::AppString("/Windows/Library/CantAddFolder2ToProject=The Current Project folder shows files in the "
                           "current project. It is read-only."));
}

void LibraryWnd::WarnFolderExists() {
    Warn(QK_App::AppString("/Windows/Library/FolderAlreadyExists=A folder already exists with that name."));
}

void LibraryWnd::WarnFolderNameRefused() {
    Warn(QK_App::AppString("/Windows/Library/FolderNameRefused=A folder's name cannot hold \"/\" or \"::\"."),
         QK_App::AppString("/Windows/Library/FolderNameRefusedWhy=No folder was made. Please choose another name."));
}

void LibraryWnd::WarnFolderGone() {
    Warn(QK_App::AppString("/Windows/Library/FolderGone=This folder is no longer in the library, so nothing was added "
                           "to it."),
         QK_App::AppString("/Windows/Library/FolderGoneWhy=Another copy of the program may have removed it."));
}

void LibraryWnd::WarnNotSaved() {
    Warn(QK_App::AppString("/Windows/Library/NotSaved=The library could not be saved, so it was left as it was."),
         QK_App::AppString("/Windows/Library/NotSavedWhy=Make sure that the folder of the preferences can be written "
                           "to, and that the disk is not full."));
}

// The extensions are the same list that goes along with files dropped on the page.
std::vector<std::string> LibraryWnd::ChooseFiles() {
    FileDialog dialog;
    dialog.kind = FileDialog::kOpenFiles;
    dialog.title = QK_App::AppString("/Windows/Library/AddToLibrary=Add To Library");
    dialog.extensions = ImportableExtensions();
    return dialog.Run();
}

// The message is sent within an event scope of the owner window, not of the panel. Without an
// owner nothing is added.
void LibraryWnd::AddToStory(const std::string& path) {
    if (QK_Wnd* owner = fOwnerWnd) {
        const EventScope scope(owner);
        QK_Message message(Msg::AddLibraryFile);
        message.Set("path", path.c_str());
        AppHost::Current().SendToMainLayer(message);
    }
}

void LibraryWnd::OpenAddress(const std::string& url) {
    QK_App::LaunchURL(url.c_str());
}

void LibraryWnd::RevealFile(const std::string& path) {
    QK_App::RevealItemAtPath(path.c_str());
}

// Refused while the main pane plays, since stopping the mixer and removing its tracks would cut
// off the story's sound. A new preview replaces one that is still running.
void LibraryWnd::PreviewSound(const std::string& path) {
    MainLayer* pane = AppHost::Current().GetMainLayer();
    if (!pane || pane->IsPlaying())
        return;
    fPreviewMixer = pane->SoundMixer();
    if (!fPreviewMixer)
        return;
    // The mixer must let go of its tracks before the next assignment, which destroys the extractor
    // of the previous preview.
    fPreviewMixer->Stop(false);
    fPreviewMixer->RemoveAllTracks();
    fPreviewSound = std::make_unique<QK_AudioExtractor>(path.c_str(), false);
    // When the file cannot be used, a timer left from an earlier preview may still run; its next
    // tick finds no sound and ends it through StopPreview.
    if (!fPreviewSound->IsValid() || !fPreviewMixer->AddTrack(fPreviewSound.get(), 0, nullptr)) {
        fPreviewSound.reset();
        return;
    }
    fPreviewMixer->PlaySegment(0, fPreviewSound->Duration(), 1);
    // One timer serves previews that follow each other. Its window is remembered because the timer
    // has to be killed where it was set, whatever window the panel is in by then.
    if (!fPreviewTimer && Window()) {
        fPreviewTimerWnd = Window();
        fPreviewTimer = Window()->SetTimer(kPreviewTickSeconds, this, MSG_TIMER);
    }
}

void LibraryWnd::PreviewTick() {
    if (fPreviewSound && fPreviewMixer && fPreviewMixer->IsPlaying())
        return;
    StopPreview();
}

// May be called at any time and repeatedly. The mixer is touched only while a preview sound is
// held, so a call without one leaves the story's playback alone. The tracks go before the
// extractor that they play from.
void LibraryWnd::StopPreview() {
    if (fPreviewSound && fPreviewMixer) {
        fPreviewMixer->Stop(false);
        fPreviewMixer->RemoveAllTracks();
    }
    fPreviewSound.reset();
    StopPreviewTimer();
}

void LibraryWnd::StopPreviewTimer() {
    // If the window has gone, the weak pointer is null and the timer's number is simply forgotten.
    if (QK_Wnd* window = fPreviewTimerWnd; window && fPreviewTimer)
        window->KillTimer(fPreviewTimer);
    fPreviewTimer = 0;
    fPreviewTimerWnd = {};
}

bool LibraryWnd::IsInsideWindow(int x, int y) {
    const QK_Point size = Shape();
    // The edges count as inside: with a width of 400, x passes from 0 to 400.
    const auto contains = [size](QK_Point point) {
        return point.x >= 0 && point.y >= 0 && point.x <= size.x && point.y <= size.y;
    };
    // The page knows only where the pointer last was over it, so an item let go of soon after it left the page would
    // seem to be let go of there. The drag has ended when the page asks: where the pointer is now is where it ended.
    const QK_Wnd* window = Window();
    // A reported point outside the panel settles the answer at once. One inside is checked against
    // the pointer, unless there is no window to convert its position with.
    if (!contains({x, y}) || !window)
        return contains({x, y});
    // Goes from screen to window to view coordinates, since the panel's shape is measured from its
    // own corner.
    QK_Point pointer = InputRecord::MouseOnScreen();
    window->ScreenToWnd(pointer);
    WndToView(pointer);
    return contains(pointer);
}

void LibraryWnd::WarnNoPort() {
    Warn(QK_App::AppString("/Library/PortWarning1=Warning: Cannot find an open port for library communication."),
         QK_App::AppString("/Library/PortWarning2=Please make sure you have no firewall or anti-virus software "
                           "preventing communication."));
}

// An empty `keptAs` means that the damaged list could not be set aside, and selects the text
// saying that no change will be saved. Otherwise it is the name that the user is shown.
void LibraryWnd::WarnMapUnreadable(const std::string& keptAs) {
    const QK_String headline = QK_App::AppString(
        "/Windows/Library/MapUnreadable=The list of your library's folders and files could not be "
        "read, so the library begins empty.");
    if (keptAs.empty()) {
        Warn(headline, QK_App::AppString("/Windows/Library/MapUnreadableNotKept=The damaged list could not be kept "
                                         "aside, and stays in the folder of the preferences. The library saves no "
                                         "change until it is moved or removed."));
        return;
    }
    QK_String kept = QK_App::AppString("/Windows/Library/MapUnreadableKept=The damaged list was kept as \"%s\".");
    kept.ReplaceString("%s", keptAs.c_str());
    Warn(headline, kept);
}
