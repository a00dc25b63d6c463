#pragma once

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "base/io/qk_path.h"
#include "script/host/qk_lua.h"

class MenuScript;
class QK_Message;
class ToolList;
class QK_KeyBinding;
class ScriptInterface;
class ToolScript;
class VexoLayer;

/// Whether the file is a Lua script, by its extension.
bool IsScript(const QK_Path& file);

/// The program's one Lua state, with the framework's, the engine's and the application's packages, and the keeper of
/// the scripts: it runs the utility scripts, loads the menu and tool scripts of the program's and the user's scripts
/// folders (a user's file of the same name wins), orders the tools by the tool list, and gives the scripts their
/// preferences.
class ScriptManager : public QK_Lua {
public:
    /// Loads no script, and reads no preferences: the application is still being made.
    ScriptManager();
    ~ScriptManager();

    /// Releases the scripts, then loads them all again.
    void ReloadScripts();
    void ReleaseScripts();
    void ReloadUtilityScripts();
    void ReloadMenuScripts();
    void ReloadToolScripts();
    /// Lets Lua's `require` find compiled modules in the "modules" folders.
    void AddModulePaths();

    /// Brings the tools' shortcuts and the shared tree of key bindings in step.
    void UpdateToolKeyBindings();
    /// Adds the tools to a tree that is being upgraded or edited.
    void AdjustKeyBindings(QK_KeyBinding* root, const char* product);

    /// Runs a stand-alone Lua file, and then its function `VexoScript` when it has one.
    void RunPlainScript(const char* path, ScriptInterface* scriptInterface);
    /// For EngineHost::RunLayerScript.
    bool RunLayerScript(VexoLayer& layer);

    /// Each gives null for a file that does not run or sets no `ScriptName`.
    std::unique_ptr<MenuScript> LoadMenuScript(const QK_Path& file);
    std::unique_ptr<ToolScript> LoadToolScript(const QK_Path& file);

    /// Message Msg::FirstTool plus an index stands for the tool there, and Msg::FirstMenuScript plus one for a menu
    /// script.
    int CountTools() const { return int(fToolScripts.size()); }
    /// Null when out of range, and for a spacer.
    ToolScript* Tool(int index) const;
    int CountMenuScripts() const { return int(fMenuScripts.size()); }
    MenuScript* MenuScriptAt(int index) const;

    /// The program's scripts folder, and the user's, which is empty when the user has no content folder.
    QK_Path BuiltInFolder() const;
    QK_Path UserFolder() const;
    /// In place of the folders that the settings give, from now on.
    void UseFolders(const QK_Path& builtIn, const QK_Path& user);

private:
    /// `user` and `builtIn` may be empty: that folder is not there.
    void ReloadSubScripts(const QK_Path& user, const QK_Path& builtIn);
    void LoadMenuScripts(const std::vector<QK_Path>& files);
    /// The built-in or the user's list, whichever rules; the user's may be upgraded on the way.
    const ToolList& ChosenToolList(ToolList& builtIn, ToolList& user);
    void LoadToolsOfList(const ToolList& list, std::vector<QK_String>& loaded);
    void LoadUnlistedTools(std::vector<QK_String>& loaded);
    /// The user's file of that name, or else the program's.
    std::unique_ptr<ToolScript> LoadToolNamed(const QK_String& fileName);
    QK_Message* Prefs();
    /// Runs a script file, and gives the name of the table that it made; empty when it failed.
    QK_String RunScriptFile(const QK_Path& file);

    std::vector<std::unique_ptr<MenuScript>> fMenuScripts;
    std::vector<std::unique_ptr<ToolScript>> fToolScripts;  ///< In the palette's order, spacers included.
    bool fModulePathsAdded = false;
    std::optional<std::pair<QK_Path, QK_Path>> fFolders;
    std::unique_ptr<QK_Message> fPrefsWithoutApp;  ///< Where scripts keep their settings in a program without one.
};
