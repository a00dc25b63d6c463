/*
 * Holds the open document together with the parts that show and edit it, and passes messages on to
 * the command table. OnFileOpen() and OnFileClose() take these parts from one document to the next
 * in a fixed order. After a change, Disenable() brings the tool widgets, the derived timing and
 * the status bar up to date and then tells the observers. The windows around the layer are looked
 * up afresh through the main window, and may be missing.
 */
#include "app/view/main_layer.h"

#include "app/app_info.h"
#include "app/commands/command_table.h"
#include "app/commands/layer_clipboard.h"
#include "app/commands/lock_check.h"
#include "app/dialogs/layer_dlog.h"
#include "app/dialogs/object_stop_point_dlog.h"
#include "app/messages.h"
#include "app/shell/plix_wnd.h"
#include "app/shell/status_bar.h"
#include "app/timeline/timeline_wnd.h"
#include "app/view/command_menu_bar.h"
#include "app/view/current_tool.h"
#include "app/view/dock_area.h"
#include "app/view/keyboard_input.h"
#include "app/view/playback.h"
#include "app/view/playback_display.h"
#include "app/view/plix_tool_view.h"
#include "app/view/viewports.h"
#include "base/message/qk_notification_center.h"
#include "engine/document/vexo_doc.h"
#include "engine/layer/audio/audio_layer.h"
#include "engine/mesh/m_mesh.h"
#include "engine/story/plix_utils.h"
#include "engine/vexo_globals.h"
#include "gfx/font/qk_font.h"
#include "gui/keys/qk_key_binding_manager.h"
#include "gui/window/qk_app.h"

namespace {

// HandleMessage() deals with the closed dialog itself; the others go through RunCommand() like
// ordinary messages.
constexpr int kObservedNotifications[] = {NOTIFY_DIALOG_CLOSED, NOTIFY_SOUND_WILL_CHANGE, NOTIFY_UNDO_BEGINS,
                                          NOTIFY_KEY_BINDINGS_CHANGED};

// A null document tells the observers that none is open now.
void Announce(int code, VexoDoc* doc) {
    QK_Message message(code);
    message.SetPtr("VexoDoc", doc);
    QK_NotificationCenter::SharedCenter()->PostNotification(message);
}

/// Opens a story at the page at which it was saved.
void RestoreCurrentPage(VexoDoc& doc) {
    // A story may have no page yet; asking for its first would report an error in the script console.
    if (PlixUtils::CountPages(&doc) > 0)
        PlixUtils::SetCurrentPage(&doc, 0);
    QK_String pageUUID;
    // The saved page's UUID is kept in the metadata of the document's first layer, so a document
    // without layers has none.
    if (doc.CountLayers() == 0 || !doc.Layer(0)->Metadata()->Get(kCurrentSceneKey, &pageUUID))
        return;
    for (int index = PlixUtils::CountPages(&doc) - 1; index >= 0; --index) {
        if (pageUUID == PlixUtils::GetPage(&doc, index)->UUID()) {
            PlixUtils::SetCurrentPage(&doc, index);
            break;
        }
    }
    PlixUtils::LoopBackgroundAudio(&doc);
}

/// The panel view is not restored.
int ViewCommandFor(VexoDoc& doc) {
    // Whatever other mode was saved, the story opens in the director view.
    const bool wasCameraView =
        doc.CountLayers() > 0 && doc.Layer(0)->Metadata()->GetInt(kViewModeKey) == PLIX_VIEW_CAMERA;
    return wasCameraView ? Msg::CameraView : Msg::DirectorView;
}

/// Works out again what follows from the keys: holds, the automatic camera and the document's length.
void UpdateDerivedTiming(VexoDoc& doc) {
    PlixUtils::SyncStopPointHoldValues(&doc, true, true);
    if (VexoLayer* page = PlixUtils::CurrentPage(&doc); PlixUtils::IsPageInPresentationMode(page))
        PlixUtils::AutoCamera(&doc, page, {}, 0);
    // A document without pages, such as one around a movie, keeps the length that it has.
    if (PlixUtils::IsPlixDocument(&doc))
        PlixUtils::UpdateDocumentDuration(&doc);
}

}  // namespace

// Members are initialized in the order of their declaration, not of this list, so fPlaybackDisplay
// must be declared before fPlayback, which takes a reference to it. The other parts get a layer
// that is still being built, and should do no more than keep the reference.
MainLayer::MainLayer(QK_Rect rect)
    : QK_Layer(FOLLOW_ALL),
      fMenus(std::make_unique<CommandMenuBar>(QK_App::gApp->Prefs()->GetBool("EnableDebugMenu"))),
      fViewports(std::make_unique<Viewports>(*this)),
      fDockArea(std::make_unique<DockArea>(*this)),
      fTool(std::make_unique<CurrentTool>(*this)),
      fKeyboard(std::make_unique<KeyboardInput>(*this)),
      fClipboard(std::make_unique<LayerClipboard>()),
      fPlaybackDisplay(std::make_unique<PlaybackDisplay>(*this)),
      fPlayback(std::make_unique<Playback>(*fPlaybackDisplay)) {
    SetLocation(rect.left, rect.top);
    SetShape(rect.Width(), rect.Height());
    RegisterKeyActions();
    AddMenuBar(fMenus.get());
    UpdateRecentFilesMenu();

    const int line = QK_App::gRegularFont->LineToLineHeight();
    // A quarter of a line is added as margin, so a line height of 16 gives a bar of 20.
    fStatusBar = new StatusBar(RectAt({}, {rect.Width(), line + line / 4}), !VexoGlobals::TopStatusBar);
    PlaceStatusBar();
    AddChild(fStatusBar);

    // Brings the layer into its state without a document. It clears the status bar's texts, so the
    // bar has to exist by now.
    OnFileClose();
    for (const int code : kObservedNotifications)
        QK_NotificationCenter::SharedCenter()->AddObserver(this, code);
}

MainLayer::~MainLayer() {
    // The notification center would otherwise go on posting to a layer that is gone. Coming first,
    // this also keeps out notices sent while the settings dialog is dismissed below.
    QK_NotificationCenter::SharedCenter()->RemoveObserver(this);
    if (QK_KeyBindingManager* keys = QK_KeyBindingManager::SharedMgr())
        keys->UnregisterHandler(this);
    if (fLayerSettings)
        fLayerSettings->DismissDialog();
}

void MainLayer::RegisterKeyActions() {
    QK_KeyBindingManager* keys = QK_KeyBindingManager::SharedMgr();
    if (!keys)
        return;
    // Holds back the key lists while the bindings are registered, so that they are brought up to
    // date once at the end and not for each command.
    keys->fDeferKeyLists = true;
    for (const Command& command : MainLayerCommands()) {
        // A command without a label gets no entry among the key bindings.
        if (command.fLabel)
            keys->RegisterBinding(ActionKeyOf(command), this, command.fCode, true, false);
    }
    keys->fDeferKeyLists = false;
    keys->UpdateKeyLists();
}

void MainLayer::HandleMessage(QK_Message* message) {
    if (message->fWhat == NOTIFY_DIALOG_CLOSED) {
        // Other dialogs send this notice too, so the pointer is compared. Clearing it lets
        // ShowLayerSettings() make a new dialog next time.
        if (message->GetPtr("Dialog") == LayerSettingsDialog())
            fLayerSettings = {};
    } else if (!RunCommand(Receiver::MainLayer, *message)) {
        QK_Layer::HandleMessage(message);
    }
}

// The document

void MainLayer::OnFileOpen(VexoDoc* doc) {
    // The views, panels and commands below ask the layer for its document, so it is set first. It
    // must not be null; closing goes through OnFileClose().
    fDoc = doc;
    fPlayback->Reset();
    RestoreCurrentPage(*doc);

    // The views are built in the director view. A story saved in the camera view is switched over
    // by the command sent below, once they exist.
    VexoGlobals::PlixViewMode = PLIX_VIEW_DIRECTOR;
    CreateViewports(1);
    InitBackground();
    Refresh();
    OnLayerChange();
    SendMessage(ViewCommandFor(*doc));
    SendMessage(Msg::RefreshPanels);
    SendMessage(Msg::FrameChanged);
    // Comes last, so that observers find the page, the views and the panels ready.
    Announce(NOTIFY_DOCUMENT_ATTACHED, doc);
}

void MainLayer::OnFileClose() {
    // Playback and its sound end while the document is still there, and the views go before fDoc
    // is cleared, so that none is left with a document that the layer has given up. The
    // constructor calls this too, with no document open.
    fPlayback->Stop();
    fPlayback->Sound().RemoveTracks();
    fStatusBar->SetTextLeft("");
    fStatusBar->SetTextRight("");
    fViewports->RemoveAll();
    fDoc = nullptr;
    Announce(NOTIFY_DOCUMENT_ATTACHED, nullptr);
    fPlayback->Reset();
    InitBackground();
    Refresh();
    Disenable();
}

void MainLayer::Disenable() {
    fTool->UpdateWidgets();
    if (PlixToolView* tools = ToolView())
        tools->Disenable();
    if (fDoc) {
        // Without a selected layer there is no mesh to look at.
        if (M_Mesh* mesh = fDoc->SelLayer() ? fDoc->SelLayer()->VectorMesh() : nullptr)
            mesh->EvaluateDeadEnds(false);
        // While playing, the keys and the document's length are left alone.
        if (!IsPlaying()) {
            // Taken before the update for comparison: if the end moves from 240 to 264, the
            // timeline is redrawn; if it stays, that is spared.
            const int endFrame = fDoc->EndFrame();
            UpdateDerivedTiming(*fDoc);
            // The timeline was drawn with the length that the edit may have changed.
            if (TimelineWnd* timeline = Timeline(); timeline && fDoc->EndFrame() != endFrame)
                timeline->SendMessage(Msg::RefreshPanels);
            UpdateStatusBarRightText();
        }
    }
    // Posted during playback and without a document as well, so observers have to look at the
    // flag.
    QK_Message refreshed(NOTIFY_CONTROLS_REFRESHED);
    refreshed.Set("IsPlaying", IsPlaying());
    QK_NotificationCenter::SharedCenter()->PostNotification(refreshed);
}

void MainLayer::OnLayerChange() {
    if (!fDoc)
        return;
    // Windows that show a layer of their own hear of the new selection before the controls and
    // views are refreshed.
    NotifyOtherAppWindowsLayerChanged();
    SendMessage(Msg::RefreshControls);
    if (TimelineWnd* timeline = Timeline())
        timeline->SendMessage(Msg::RefreshPanels);
    RedrawEditViews();
}

void MainLayer::NotifyOtherAppWindowsLayerChanged() {
    const VexoLayer* selected = fDoc ? fDoc->SelLayer() : nullptr;
    const ObjectStopPointDlog* stopPoints = Companions() ? Companions()->ObjectStopPoint() : nullptr;
    // The notice goes out just when one of the two windows shows a layer other than the selected
    // one. Choosing the same layer again posts nothing.
    if ((fLayerSettings && !fLayerSettings->Shows(selected)) || (stopPoints && stopPoints->ShownLayer() != selected))
        Announce(NOTIFY_SELECTED_LAYER_CHANGED, fDoc);
}

void MainLayer::UpdateStatusBarRightText() {
    fStatusBar->SetTextRight(fPlayback->StatusText());
}

// The windows around

CompanionWindows* MainLayer::Companions() const {
    // Null while there is no main window. Timeline() and ToolView() pass that null on, so their
    // callers need a single check.
    PlixWnd* window = AppHost::Current().MainWindow();
    return window ? &window->Companions() : nullptr;
}

TimelineWnd* MainLayer::Timeline() const {
    return Companions() ? Companions()->Timeline() : nullptr;
}

PlixToolView* MainLayer::ToolView() const {
    return Timeline() ? Timeline()->ToolView() : nullptr;
}

void MainLayer::TellToolBars(int code) {
    QK_Message message(code);
    // Does nothing when there is no timeline to hold the tool view.
    if (PlixToolView* tools = ToolView())
        tools->HandleMessageIsolated(&message);
}

QK_Dialog* MainLayer::LayerSettingsDialog() const {
    return fLayerSettings;
}

void MainLayer::ShowLayerSettings() {
    // While the pages play, the selected layer is not the user's.
    fPlayback->Stop();
    VexoLayer* layer = fDoc ? fDoc->SelLayer() : nullptr;
    // No dialog opens without a selected layer or for a locked one, but playback has been stopped
    // by then.
    if (!layer || CheckIfLocked(layer, true))
        return;
    // One settings dialog at a time: a second request brings the open one forward.
    if (fLayerSettings) {
        fLayerSettings->SetFocusDlogWin();
        return;
    }
    fPlayback->Sound().RemoveTracks();
    // The pointer stays set until HandleMessage() hears that the dialog has closed. If the layer
    // goes first, its destructor dismisses the dialog.
    fLayerSettings = new LayerDlog(Window(), fDoc, layer);
    fLayerSettings->DoModeless(false);
}
