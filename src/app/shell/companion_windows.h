#pragma once

#include <array>
#include <vector>

#include "gui/window/weak_ptr.h"

class AudioRecordingWnd;
class CameraStopPointDlog;
class ObjectStopPointDlog;
class PlixWnd;
class QK_Dialog;
class QK_DockingView;
class QK_Wnd;
class TimelineWnd;
class VexoDoc;

/// The panels, which either float or are docked in the main layer.
enum class PanelKind { Timeline, Library, ObjectStopPoint, CameraStopPoint };

/// The windows around the main one: opening and closing them, and remembering how they were.
class CompanionWindows {
public:
    explicit CompanionWindows(PlixWnd& window) : fWindow(window) {}

    // Each is null while it is closed.
    QK_DockingView* Panel(PanelKind kind) const;
    TimelineWnd* Timeline() const;
    ObjectStopPointDlog* ObjectStopPoint() const;
    CameraStopPointDlog* CameraStopPoint() const;
    AudioRecordingWnd* AudioRecording() const;
    /// The content library shows the document's media, or none without one.
    void HandDocumentToLibrary(VexoDoc* doc);
    /// Null also while the panel floats.
    QK_DockingView* DockedPanel(PanelKind kind) const;

    /// Both open a panel that is closed. An open one is closed, or changes between docked and floating.
    void TogglePanel(PanelKind kind);
    void ToggleDocking(PanelKind kind);
    /// See AppHost::DoCameraStopPointDlog.
    void DoStopPointPanel(PanelKind kind, int frame, bool close, bool editOnly);
    void ToggleAudioRecording();
    void ShowStartFrameDialog();
    /// Puts all of them away, or brings back those that were put away.
    void ToggleAll();

    void AddRenderWindow(QK_Wnd* window);
    void AddExportWindow(QK_Wnd* window);
    void AddWebWindow(QK_Wnd* window);
    void ShowSpinner(const char* title, const char* text);
    void CloseSpinner();
    void CloseAudioRecording();

    void FloaterClosed(void* floater);
    /// Tells every companion that the document has changed, or with `frameOnly` its current frame.
    void Refresh(bool frameOnly);

    /// Opens the panels that were open at the end of the last run.
    void OpenRememberedPanels();
    /// Which panels are open, whether each is docked, and their sizes, for the next run.
    void RememberOpenPanels();
    /// False when one of them refuses.
    bool CloseExportWindows();
    void CloseAll();

private:
    struct PanelState {
        WeakPtr<QK_DockingView> fView;
        bool fReopen = false;
    };

    PanelState& State(PanelKind kind) { return fPanels[static_cast<int>(kind)]; }
    int CurFrame() const;
    /// Docked or floating as it was last time, but see PanelTraits::fOpensFloating.
    void OpenPanel(PanelKind kind, int frame, bool byDockingRow = false);
    void SwitchDocking(PanelKind kind);
    /// Remembers whether it was docked.
    void ClosePanel(PanelKind kind);
    void ShowStopPoint(PanelKind kind, int frame);
    /// False when `closing` is not one of the panels.
    bool ForgetPanel(const void* closing);
    void HideAll();
    void ShowAllAgain();

    PlixWnd& fWindow;
    std::array<PanelState, 4> fPanels;
    WeakPtr<QK_Wnd> fAudioRecording;
    WeakPtr<QK_Wnd> fSpinner;
    WeakPtr<QK_Dialog> fStartFrameDialog;
    bool fReopenAudioRecording = false;
    bool fReopenStartFrameDialog = false;
    bool fReopenLayerSettings = false;
    std::vector<WeakPtr<QK_Wnd>> fRenderWindows;
    std::vector<WeakPtr<QK_Wnd>> fExportWindows;
    std::vector<WeakPtr<QK_Wnd>> fWebWindows;
};
