#pragma once

#include "base/io/qk_path.h"
#include "base/text/qk_string.h"

class ScriptInterface;
class ScriptManager;
class ScriptPrefs;

/// A script file that has run and left a table of callbacks, whose name it put in the global `ScriptName`. Every
/// callback is optional and is called as a method of the table; what a script does not answer keeps its default.
class Script {
public:
    explicit Script(ScriptManager* manager);
    virtual ~Script();
    Script(const Script&) = delete;
    Script& operator=(const Script&) = delete;

    /// Reads the texts from the table. It never fails.
    virtual long Load(const char* tableName);

    void LoadPrefs(ScriptPrefs* prefs);
    void SavePrefs(ScriptPrefs* prefs);
    void ResetPrefs();
    /// True unless the script says otherwise.
    bool IsEnabled(ScriptInterface* scriptInterface);
    bool IsBeginnerScript();

    QK_Path fPath;
    QK_String fTableName;
    QK_String fName;  ///< These four are "???" unless the table says otherwise.
    QK_String fVersion;
    QK_String fDescription;
    QK_String fCreator;
    QK_String fBeginnerDescription;
    QK_String fBeginnerDisabledDescription;
    ScriptManager* fManager;  ///< Not owned.

protected:
    /// What follows a callback.
    enum class Then {
        Nothing,
        Collect,  ///< A step of the garbage collector.
    };

    /// Calls the table's function; -3 when the table or the function is missing. `out` keeps its value unless the
    /// script answers with one of its type.
    template <class Result, class... Arguments>
    long Ask(const char* function, Then then, Result* out, Arguments... arguments);
    template <class... Arguments>
    long Call(const char* function, Then then, Arguments... arguments) {
        return Ask<void>(function, then, nullptr, arguments...);
    }
    /// The texts that tables give as labels.
    void AskText(const char* function, QK_String& text);
    /// Calls `function` with the context alone, and sends Msg::LayersChanged when the script selected another layer.
    long CallAndCheckLayer(const char* function, ScriptInterface* scriptInterface);
};
