#pragma once

class MainLayer;
class PlixView;
class PlixWnd;
class QK_AudioMixer;
class QK_Message;
class QK_Wnd;
class ScriptManager;
class VexoDoc;
class VexoLayer;

/// The main window, as the timeline, the dialogs, the views, the commands and scripts know it. Main thread only.
///
/// This class is itself the host of a program without a window: it has nothing and does nothing. So there always is a
/// host, and no caller has to ask whether the window, its main layer or its timeline exists.
class AppHost {
public:
    virtual ~AppHost() = default;

    static AppHost& Current();
    /// Makes `host` current (null: the default host) and returns the one it replaces. The host is not owned.
    static AppHost* Install(AppHost* host);

    virtual VexoDoc* Doc() { return nullptr; }
    /// The owner for dialogs and alerts.
    virtual QK_Wnd* Window() { return nullptr; }
    virtual PlixView* CurEditView() { return nullptr; }
    virtual ScriptManager* Scripts() { return nullptr; }
    /// For the window's and the main layer's own commands. Everything else keeps to the rest of this class.
    virtual PlixWnd* MainWindow() { return nullptr; }
    virtual MainLayer* GetMainLayer() { return nullptr; }

    // Messages; see app/messages.h. What the main layer does not take goes on to the window.

    virtual void SendToWindow(QK_Message& /*message*/) {}
    virtual void SendToMainLayer(QK_Message& /*message*/) {}
    /// Sends it to the window once the present event is over.
    virtual void PostToWindow(int /*code*/) {}
    void Send(int code);
    void Send(int code, const char* path);
    void SendToPane(int code);

    // The main layer

    virtual bool IsPlaying() { return false; }
    virtual bool IsSpaceDown() { return false; }
    virtual bool IsCopyable() { return false; }
    virtual bool IsPasteable() { return false; }
    /// The status bar tells what a tool has just done, until the tool changes; an empty note brings back the
    /// current tool's description.
    virtual void ShowToolNote(const char* /*note*/) {}
    /// Closes the layer settings dialog if it is open.
    virtual void DismissLayerSettings() {}
    virtual QK_AudioMixer* SoundMixer() { return nullptr; }
    /// Call it before deleting a layer that has been taken out of the document: the mixer refers to audio layers.
    virtual void UpdateSoundMixer() {}

    // The timeline

    virtual bool IsTimelineDragging() { return false; }
    virtual void UpdatePageTabs() {}
    virtual void UpdateSelChannels() {}
    virtual void MakeLayerVisible(VexoLayer* /*layer*/) {}

    // Companion windows

    /// From the OnClose of a panel, of the audio recording window, or of a render or export window, with its `this`.
    virtual void FloaterClosed(void* /*floater*/) {}
    /// Both open the panel if it is closed. An open one shows the stop point at `frame` (`editOnly`), or else closes
    /// (`close`), or else changes between docked and floating.
    virtual void DoCameraStopPointDlog(int /*frame*/, bool /*close*/, bool /*editOnly*/) {}
    virtual void DoObjectStopPointDlog(int /*frame*/, bool /*close*/, bool /*editOnly*/) {}
};

/// Installs a host for the length of a scope.
class ScopedAppHost {
public:
    explicit ScopedAppHost(AppHost& host) : fPrevious(AppHost::Install(&host)) {}
    ~ScopedAppHost() { AppHost::Install(fPrevious); }
    ScopedAppHost(const ScopedAppHost&) = delete;
    ScopedAppHost& operator=(const ScopedAppHost&) = delete;

private:
    AppHost* fPrevious;
};
