#pragma once

#include <functional>
#include <memory>

#include "gui/window/qk_docking_view.h"
#include "library/library_host.h"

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

    void HandleMessage(QK_Message* message) override;
    void AttachedToWindow() override;
    void DetachedFromWindow() override;
    void GetMinMaxSize(QK_Point* min, QK_Point* max) override;

private:
    /// Runs on the main thread for a server thread; "no" when the library is shutting down.
    bool OnMain(const std::function<bool()>& question);

    bool ConfirmDelete() override;
    std::optional<std::string> AskFolderName(const std::string& parent) override;
    bool AskAddToMyLibrary() override;
    void WarnProjectReadOnly() override;
    void WarnFolderExists() override;
    std::vector<std::string> ChooseFiles() override;
    void AddToStory(const std::string& path) override;
    void OpenAddress(const std::string& url) override;
    void RevealFile(const std::string& path) override;
    void PreviewSound(const std::string& path) override;
    bool IsInsideWindow(int x, int y) override;
    void WarnNoPort() override;

    VexoDoc* fDoc;
    std::unique_ptr<ZephraContentLibraryCommands> fCommands;
    QK_WebView* fWebView = nullptr;
    bool fDontConfirmDelete = false;
};
