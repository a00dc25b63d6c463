#pragma once

#include <functional>
#include <memory>

#include "gui/window/qk_docking_view.h"
#include "library/library_host.h"

class QK_AudioExtractor;
class QK_AudioMixer;
class QK_WebView;
class VexoDoc;
class ZephraContentLibraryCommands;

/// The content library's panel: the library page in a web view, over the library's own server, which runs while the
/// panel is attached. It answers the server's questions on the main thread.
class LibraryWnd : public QK_DockingView, public LibraryHost {
public:
    LibraryWnd(QK_Wnd* owner, VexoDoc* doc);
    ~LibraryWnd() override;

    /// Remembered, so that each new server (after docking or floating) shows the same project.
    void SetDocument(VexoDoc* doc);
    ZephraContentLibraryCommands* Commands() const { return fCommands.get(); }

    /// Whether a sound plays as a preview, with the timer that ends it.
    bool PreviewRuns() const { return fPreviewSound != nullptr; }
    bool PreviewTimerRuns() const { return fPreviewTimer != 0; }

    void HandleMessage(QK_Message* message) override;
    void AttachedToWindow() override;
    void DetachedFromWindow() override;
    void InitBackground() override;
    void OnClose() override;
    void GetMinMaxSize(QK_Point* min, QK_Point* max) override;

private:
    void StopPreview();
    void StopPreviewTimer();
    void PreviewTick();

    bool PostToMain(std::function<void()> task) override;
    bool ConfirmDelete() override;
    std::optional<std::string> AskFolderName(const std::string& parent) override;
    bool AskAddToMyLibrary() override;
    void WarnProjectReadOnly() override;
    void WarnFolderExists() override;
    void WarnFolderNameRefused() override;
    void WarnFolderGone() override;
    void WarnNotSaved() override;
    std::vector<std::string> ChooseFiles() override;
    void AddToStory(const std::string& path) override;
    void OpenAddress(const std::string& url) override;
    void RevealFile(const std::string& path) override;
    void PreviewSound(const std::string& path) override;
    bool IsInsideWindow(int x, int y) override;
    void WarnNoPort() override;
    void WarnMapUnreadable(const std::string& keptAs) override;

    VexoDoc* fDoc;
    std::unique_ptr<ZephraContentLibraryCommands> fCommands;
    QK_WebView* fWebView = nullptr;
    bool fDontConfirmDelete = false;

    // The sound that plays as a preview, through the main pane's mixer, and the timer that looks for its end.
    std::unique_ptr<QK_AudioExtractor> fPreviewSound;
    QK_AudioMixer* fPreviewMixer = nullptr;
    unsigned fPreviewTimer = 0;
    WeakPtr<QK_Wnd> fPreviewTimerWnd;
};
