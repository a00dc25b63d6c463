#pragma once

#include <memory>

#include "app/shell/companion_windows.h"
#include "app/shell/recent_files.h"
#include "app/shell/web_export.h"
#include "base/io/file_stamp.h"
#include "base/io/qk_path.h"
#include "gui/window/qk_wnd.h"

class AppHost;
class Autosave;
class MainLayer;
class Sharing;
class TaskWindow;
class ToolScript;
class VexoDoc;

/// The main window: one document at a time, the main layer that shows it, and the windows around them.
///
/// It is the current AppHost for as long as it lives. Its messages are rows of the command table.
class PlixWnd : public QK_Wnd {
public:
    /// Shows the window, and opens `startupPath` or else what the preferences ask for.
    explicit PlixWnd(const char* startupPath);
    ~PlixWnd() override;

    VexoDoc* Doc() const { return fDoc.get(); }
    MainLayer* GetMainLayer() const { return fMainLayer; }
    CompanionWindows& Companions() { return fCompanions; }
    const RecentFiles& Recent() const { return fRecentFiles; }
    TaskWindow& Tasks() const { return *fTaskWindow; }
    /// Publishing, video uploads and the update check.
    Sharing& Outward() const { return *fSharing; }
    HTMLPreview& Preview() { return fPreview; }
    Autosave& Autosaver() const { return *fAutosave; }

    void HandleMessage(QK_Message* message) override;
    /// Brings the sound mixer, the companion windows and the controls up to date. `frameOnly` spares the timeline work.
    void PaletteRedraw(bool frameOnly);
    void FloaterClosed(void* floater) { fCompanions.FloaterClosed(floater); }
    /// Activates the tool, now and for every document that opens later.
    void PickTool(ToolScript& tool);
    void OpenURLWindow(const char* url);

    // Documents (plix_wnd_documents.cpp)

    /// False when the user kept the open story, unsaved, and no new one was made.
    bool OnFileNew();
    /// Opens a document, a movie or a script. A template opens untitled.
    void OnFileOpen(const char* path, bool asTemplate);
    /// Whether opening the file runs it as a script: a Lua file, or a link that leads to one.
    static bool IsScript(QK_Path file);
    /// The document is still there when the user cancelled, or when saving it failed.
    void OnFileClose();
    void OnFileSave();
    void SaveAs(const char* path);
    /// Takes the document's file as it is now for one that this window wrote, so that saving over it asks nothing.
    void NoteFileWritten();
    /// Opens a start-up file. A recovered one has no path, and is called `name` if that is not null.
    void Restore(const QK_Path& path, bool recovered, const char* name);
    void ClearRecentFiles();
    void AutosaveIfSafe();
    /// Playback has stopped, or a pause of autosave ended: a tick that it held back is made up for at the next idle
    /// moment.
    void TakeHeldBackAutosave();
    /// For a run that ends without asking: unsaved work is written to the crash copy now, whatever the autosave
    /// setting, and the copy is left for the next run to offer back; without any, none is left.
    void KeepUnsavedWork();
    /// KeepUnsavedWork for a run that is ending where the display may be gone: it writes the crash copy and
    /// nothing else, and lets the copy's files go as a run's end does when nothing is unsaved.
    void KeepUnsavedWorkWithoutDisplay();
    void RunDelayedScript();

    // The window itself (plix_wnd.cpp)

    void ArrangeMe();
    void OnCreate() override;
    bool CloseOK() override;
    void OnClose() override;
    void GetMinMaxSize(QK_Point* min, QK_Point* max) override;
    void OnActivateWindow() override;
    void OnDeactivateWindow() override;
    void UpdateTouchHitRects(bool remove) override;

private:
    void OpenStartupDocument();
    void OpenScript(const QK_Path& path);
    bool SaveToPath();
    /// False when someone else saved over the document's file since this window read or wrote it, and the user
    /// chooses to keep that file.
    bool MayReplaceFile();
    void ShowDocument(std::unique_ptr<VexoDoc> doc);
    void DropDocument();
    void AddToRecentFiles(const char* path);
    void RecentFilesChanged();
    void UpdateTitle();

    QK_Path fStartupPath;
    std::unique_ptr<AppHost> fHost;
    std::unique_ptr<VexoDoc> fDoc;
    /// The document's file, and how it was as this window last read or wrote it.
    QK_Path fFileSeenPath;
    FileStamp fFileSeen;
    MainLayer* fMainLayer = nullptr;
    CompanionWindows fCompanions{*this};
    RecentFiles fRecentFiles;
    std::unique_ptr<Autosave> fAutosave;
    bool fAutosaveOwed = false;
    std::unique_ptr<TaskWindow> fTaskWindow;
    std::unique_ptr<Sharing> fSharing;
    HTMLPreview fPreview;
    QK_String fToolName;  ///< Of the tool that was picked last; its script may be reloaded at any time.
    QK_Path fDelayedScript;
    unsigned fDelayedScriptTimer = 0;
};
