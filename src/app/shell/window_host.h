/*
 * Declares the adapter through which code that knows only AppHost reaches the main window. It owns
 * no part of the window and holds just a reference, so the window must outlive it.
 */
#pragma once

#include "app/app_host.h"

/// The main window as an AppHost. It is the current one while it lives.
class WindowHost : public AppHost {
public:
    explicit WindowHost(PlixWnd& window) : fWindow(window) {}

    VexoDoc* Doc() override;
    QK_Wnd* Window() override;
    PlixView* CurEditView() override;
    ScriptManager* Scripts() override;
    PlixWnd* MainWindow() override { return &fWindow; }
    MainLayer* GetMainLayer() override;

    void SendToWindow(QK_Message& message) override;
    void SendToMainLayer(QK_Message& message) override;
    void PostToWindow(int code) override;

    bool IsPlaying() override;
    bool IsSpaceDown() override;
    bool IsCopyable() override;
    bool IsPasteable() override;
    void ShowToolNote(const char* note) override;
    void DismissLayerSettings() override;
    QK_AudioMixer* SoundMixer() override;
    void UpdateSoundMixer() override;

    bool IsTimelineDragging() override;
    void UpdatePageTabs() override;
    void UpdateSelChannels() override;
    void MakeLayerVisible(VexoLayer* layer) override;

    void FloaterClosed(void* floater) override;
    void DoCameraStopPointDlog(int frame, bool close, bool editOnly) override;
    void DoObjectStopPointDlog(int frame, bool close, bool editOnly) override;

private:
    PlixWnd& fWindow;
    // Declared last, so it is built once fWindow is bound and destroyed before it goes: the host
    // is never the current one without its window. Members added later belong above it.
    ScopedAppHost fInstalled{*this};
};
