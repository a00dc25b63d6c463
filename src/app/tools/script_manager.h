#pragma once

// Provisional: this holds only what the main window calls.

#include "base/text/qk_string.h"

class PlixView;
class QK_KeyBinding;
class VexoDoc;
class VexoLayer;

class ToolScript {
public:
    QK_String fTableName;
    QK_String fGroupKey;  ///< A key of the string table with its default text.
    bool fIsOneClick = false;
};

class ScriptInterface {
public:
    ScriptInterface(VexoDoc*, PlixView*) {}
};

class ScriptManager {
public:
    void ReloadScripts() {}
    void UpdateToolKeyBindings() {}
    void AdjustKeyBindings(QK_KeyBinding*, const char* /*product*/) {}
    void RunPlainScript(const char* /*path*/, ScriptInterface*) {}
    /// For EngineHost::RunLayerScript.
    bool RunLayerScript(VexoLayer&) { return false; }

    int CountTools() const { return 0; }
    /// Null when out of range, and for a spacer.
    ToolScript* Tool(int /*index*/) const { return nullptr; }
};
