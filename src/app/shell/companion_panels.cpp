// The companions that can be docked.

#include <utility>

#include "app/dialogs/camera_stop_point_dlog.h"
#include "app/dialogs/object_stop_point_dlog.h"
#include "app/messages.h"
#include "app/shell/library_wnd.h"
#include "app/shell/plix_wnd.h"
#include "app/shell/task_window.h"
#include "app/timeline/timeline_wnd.h"
#include "app/view/main_layer.h"
#include "engine/document/vexo_doc.h"
#include "gui/window/event_scope.h"
#include "gui/window/qk_app.h"

namespace {

// How one kind of panel is remembered and docked. The two keys name its entries in the
// preferences: whether it was open, and whether it was docked.
struct PanelTraits {
    const char* fOpenKey;
    const char* fDockedKey;
    unsigned fDockingMode;
    unsigned fRedockingMode;  ///< After it has floated.
    bool fOpenAtFirst;
    /// Opened by anything but its Docking row, it floats, whatever it was before.
    bool fOpensFloating;
};

constexpr unsigned kAlongBottom = FOLLOW_LEFT | FOLLOW_RIGHT | FOLLOW_BOTTOM;
constexpr unsigned kTopRight = FOLLOW_TOP | FOLLOW_RIGHT;

/// In the order of PanelKind.
constexpr PanelTraits kTraits[] = {
    {"TimelineWnd_Open", "TimelineWnd_Docked", kAlongBottom, kAlongBottom, true, false},
    {"LibraryWnd_Open", "LibraryWnd_Docked", kAlongBottom, kAlongBottom, false, true},
    {"ObjectStopPointDlog_Open", "ObjectStopPointDlog_Docked", kTopRight, kTopRight, false, false},
    {"CameraStopPointDlog_Open", "CameraStopPointDlog_Docked", kTopRight, FOLLOW_RIGHT | FOLLOW_BOTTOM, false, false},
};

// The kinds that are opened, remembered and looked up here. A further kind also needs its row in
// kTraits, a case in MakePanel, a place in fPanels and an entry in kPanelKinds.
constexpr PanelKind kAvailablePanels[] = {PanelKind::Timeline, PanelKind::Library, PanelKind::ObjectStopPoint,
                                          PanelKind::CameraStopPoint};

const PanelTraits& TraitsOf(PanelKind kind) {
    // The value of the enumerator is the index, so the rows have to keep the order of PanelKind.
    return kTraits[static_cast<int>(kind)];
}

QK_Message& Prefs() {
    return *QK_App::gApp->Prefs();
}

// The getters below cast a panel to its class without a check, relying on the pairing of kind and
// class made here. `frame` matters to the stop point panels only.
QK_DockingView* MakePanel(PanelKind kind, PlixWnd& window, int frame) {
    switch (kind) {
        case PanelKind::Timeline: return new TimelineWnd(&window, window.Doc());
        case PanelKind::Library: return new LibraryWnd(&window, window.Doc());
        case PanelKind::ObjectStopPoint: return new ObjectStopPointDlog(window.Doc(), frame, &window);
        case PanelKind::CameraStopPoint: return new CameraStopPointDlog(window.Doc(), frame, &window);
        default: return nullptr;
    }
}

}  // namespace

QK_DockingView* CompanionWindows::Panel(PanelKind kind) const {
    return fPanels[static_cast<int>(kind)].fView;
}

QK_DockingView* CompanionWindows::DockedPanel(PanelKind kind) const {
    return Panel(kind) && Panel(kind)->IsDocked() ? Panel(kind) : nullptr;
}

void CompanionWindows::HandDocumentToLibrary(VexoDoc* doc) {
    if (auto* library = static_cast<LibraryWnd*>(Panel(PanelKind::Library)))
        library->SetDocument(doc);
}

TimelineWnd* CompanionWindows::Timeline() const {
    return static_cast<TimelineWnd*>(Panel(PanelKind::Timeline));
}

ObjectStopPointDlog* CompanionWindows::ObjectStopPoint() const {
    return static_cast<ObjectStopPointDlog*>(Panel(PanelKind::ObjectStopPoint));
}

CameraStopPointDlog* CompanionWindows::CameraStopPoint() const {
    return static_cast<CameraStopPointDlog*>(Panel(PanelKind::CameraStopPoint));
}

int CompanionWindows::CurFrame() const {
    return fWindow.Doc() ? fWindow.Doc()->CurFrame() : 0;
}

// Expects the panel to be closed, since the pointer to it is overwritten. With nothing stored in
// the preferences, a panel that may dock does so.
void CompanionWindows::OpenPanel(PanelKind kind, int frame, bool byDockingRow) {
    QK_DockingView* panel = MakePanel(kind, fWindow, frame);
    if (!panel)
        return;
    State(kind).fView = panel;
    // The library, for example, floats when TogglePanel opens it, even if it was stored as docked;
    // opened by ToggleDocking, it follows the stored value.
    const bool mayDock = byDockingRow || !TraitsOf(kind).fOpensFloating;
    if (mayDock && Prefs().GetOr(TraitsOf(kind).fDockedKey, true))
        panel->Dock(fWindow.GetMainLayer(), TraitsOf(kind).fDockingMode);
    else
        panel->Float();
    // The timeline brings the tool bars, which have yet to learn what is enabled.
    if (kind == PanelKind::Timeline)
        fWindow.SendMessage(Msg::RefreshControls);
}

void CompanionWindows::ClosePanel(PanelKind kind) {
    // The pointer is emptied before the window closes. If closing leads to FloaterClosed,
    // ForgetPanel then no longer finds the panel and cannot store it as floating over the value
    // set below.
    QK_DockingView* panel = std::exchange(State(kind).fView, {});
    if (!panel)
        return;
    // The list of tasks pops up from the timeline's tool bars.
    if (kind == PanelKind::Timeline)
        fWindow.Tasks().Detach();
    // Read before CloseWindow, because the choice below is still needed once the window has been
    // closed.
    const bool docked = panel->IsDocked();
    Prefs().Set(TraitsOf(kind).fDockedKey, docked);
    panel->StoreWindowShape();
    panel->CloseWindow();
    if (!docked)
        return;
    // Only a docked panel takes this path. It is handed over for deletion after the event, as the
    // click that closes it may come from inside it, and the main layer is then updated for the
    // room it gives back.
    DeleteAfterEvent(panel);
    MainLayer* layer = fWindow.GetMainLayer();
    layer->UndockView(nullptr);
    layer->InitBackground();
    layer->Refresh();
}

// The panel has to be open. The camera's stop point panel shows why there are two modes: it first
// docks at the top right, but after floating it docks at the bottom right.
void CompanionWindows::SwitchDocking(PanelKind kind) {
    if (kind == PanelKind::Timeline)
        fWindow.Tasks().Detach();
    if (DockedPanel(kind))
        Panel(kind)->Float();
    else
        Panel(kind)->Dock(fWindow.GetMainLayer(), TraitsOf(kind).fRedockingMode);
}

// Does nothing for the timeline and the library, so DoStopPointPanel can call it for whichever
// kind it is given.
void CompanionWindows::ShowStopPoint(PanelKind kind, int frame) {
    if (kind == PanelKind::ObjectStopPoint)
        ObjectStopPoint()->EditStopPoint(fWindow.Doc(), frame);
    else if (kind == PanelKind::CameraStopPoint)
        CameraStopPoint()->EditStopPoint(fWindow.Doc(), frame);
}

// Despite its name it serves all four kinds, through TogglePanel and ToggleDocking. The order of
// the tests decides: a closed panel is opened whatever the flags say, and for an open one
// `editOnly` wins over `close`.
void CompanionWindows::DoStopPointPanel(PanelKind kind, int frame, bool close, bool editOnly) {
    if (!Panel(kind)) {
        OpenPanel(kind, frame, !close);
    } else if (editOnly) {
        ShowStopPoint(kind, frame);
    } else if (close) {
        // Lets ToggleAll bring the panel back. If the timeline and then the library are closed
        // this way and no audio recording window is open, the next ToggleAll reopens both; if one
        // of these is still open, HideAll sets the flags anew.
        State(kind).fReopen = true;
        ClosePanel(kind);
    } else {
        SwitchDocking(kind);
        ShowStopPoint(kind, frame);
    }
}

void CompanionWindows::TogglePanel(PanelKind kind) {
    DoStopPointPanel(kind, CurFrame(), true, false);
}

void CompanionWindows::ToggleDocking(PanelKind kind) {
    DoStopPointPanel(kind, CurFrame(), false, false);
}

bool CompanionWindows::ForgetPanel(const void* closing) {
    for (const PanelKind kind : kAvailablePanels) {
        // The cast to void gives the address of the whole object, which is what `closing` holds; a
        // pointer to a base class may differ from it.
        if (Panel(kind) && dynamic_cast<const void*>(Panel(kind)) == closing) {
            State(kind).fView = {};
            // What reports its closing as a floater was not docked, so it floats when it is next
            // opened.
            Prefs().Set(TraitsOf(kind).fDockedKey, false);
            return true;
        }
    }
    return false;
}

void CompanionWindows::OpenRememberedPanels() {
    for (const PanelKind kind : kAvailablePanels) {
        // On a first run nothing is stored, and only the timeline opens.
        if (Prefs().GetOr(TraitsOf(kind).fOpenKey, TraitsOf(kind).fOpenAtFirst))
            OpenPanel(kind, CurFrame());
    }
    // Sent once all panels exist, so that the new ones are there when the window passes the news
    // on.
    fWindow.SendMessage(Msg::FrameChanged);
    fWindow.SendMessage(Msg::RefreshControls);
    fWindow.SetFocus();
}

// Has to run while the panels are still open: after CloseAll, each would be stored as closed.
void CompanionWindows::RememberOpenPanels() {
    for (const PanelKind kind : kAvailablePanels) {
        Prefs().Set(TraitsOf(kind).fOpenKey, Panel(kind) != nullptr);
        if (!Panel(kind))
            continue;
        Prefs().Set(TraitsOf(kind).fDockedKey, Panel(kind)->IsDocked());
        Panel(kind)->StoreWindowShape();
    }
}
