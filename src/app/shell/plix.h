#pragma once

#include <memory>

#include "app/support_folders.h"
#include "gui/window/qk_app.h"
#include "gui/window/weak_ptr.h"

class EngineHost;
class PlixWnd;
class QK_KeyBinding;
class ScriptManager;
class VexoDoc;

/// The application object: it starts and ends the program, and owns the main window and the scripts.
class Plix : public QK_App {
public:
    Plix();
    ~Plix() override;

    /// Both are null when the application object is not a Plix.
    static Plix* PlixApp();
    static ScriptManager* GetScriptManager();

    void ReadyToRun(const char* startupPath) override;
    void OnQuit() override;
    void HandleMessage(QK_Message* message) override;
    bool OptionTakesValue(const char* option) const override;
    /// Null until the window has opened its first document; AppHost knows it from the start.
    QK_Wnd* MainWnd() override;
    /// Redraws the edit views.
    static void Redraw();

    // Folders and files (plix_content.cpp)

    static QK_Path VexoSupportFilesFolder(const char* name) { return BuiltInSupportFolder(name); }
    QK_Path UserSupportFilesFolder(const char* name) override { return UserSupportFolder(name); }
    /// Makes the user's content folder in the folder that was chosen, and fills it.
    void CopySupportFoldersToUserFolder(const QK_Path& chosen);
    static void LoadBrushes();
    static void ReleaseBrushes();

    // Services (plix_services.cpp)

    /// A temporary ".wav" file with the document's sound, for the caller to delete; empty when there is none.
    static QK_Path MixSoundtrack(VexoDoc* doc, int firstFrame, int lastFrame);
    /// Patterns like "*.wav;*.aif".
    static QK_String ImportableFileExtensionsList();
    static QK_String SnapshotableImportFileExtensionsList();
    /// Gives the tool groups that have no translation their default names in the string table.
    static void AddUserToolGroupLocalizedNames();

    // Keys (plix_keys.cpp)

    bool AppKeyDown(int key, unsigned modifiers) override;
    bool AppKeyUp(int key, unsigned modifiers) override;
    /// Ends the process when the built-in shortcuts cannot be read.
    void LoadKeyBindings() override;
    void LoadCustomKeyBindings();
    static void AdjustDefaultBindings(QK_KeyBinding* root, const char* product);

private:
    void LoadSettings();
    void StartTouchInput();
    void OpenCompanionPanels();
    void ChooseContentFolder(const QK_Message& message);

    std::unique_ptr<EngineHost> fEngineHost;
    std::unique_ptr<ScriptManager> fScriptManager;
    WeakPtr<QK_Wnd> fMainWnd;
};
