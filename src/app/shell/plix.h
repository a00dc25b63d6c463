#pragma once

#include <memory>

#include "app/support_folders.h"
#include "base/thread/qk_thread.h"
#include "gui/window/qk_app.h"

class EngineHost;
class FileReplacement;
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
    /// A script given as the start-up file runs the program with nobody there to answer questions.
    static bool IsUnattendedStart(const char* startupPath);
    bool RunsUnattended(const char* startupPath) const override { return IsUnattendedStart(startupPath); }
    void OnQuit() override;
    void KeepUnsavedWork() override;
    void KeepUnsavedWorkWithoutDisplay() override;
    void StoreSettingsWithoutDisplay() override;
    void HandleMessage(QK_Message* message) override;
    bool OptionTakesValue(const char* option) const override;
    /// Null until the window has opened its first document; AppHost knows it from the start.
    QK_Wnd* MainWnd() override;
    /// Redraws the edit views.
    static void Redraw();

    // Folders, brushes and other services (plix_services.cpp)

    static QK_Path VexoSupportFilesFolder(const char* name) { return BuiltInSupportFolder(name); }
    QK_Path UserSupportFilesFolder(const char* name) override { return UserSupportFolder(name); }
    static void LoadBrushes();
    static void ReleaseBrushes();
    /// A temporary ".wav" file with the document's sound, which goes with the object and has no name where the file
    /// system allows it (open it by `OpenablePath`); null when there is no sound, or when the temporary folder
    /// cannot take it.
    static std::unique_ptr<FileReplacement> MixSoundtrack(VexoDoc* doc, int firstFrame, int lastFrame);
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

    std::unique_ptr<EngineHost> fEngineHost;
    std::unique_ptr<ScriptManager> fScriptManager;
    QK_ThreadHandle fFontTableThread = nullptr;
};
