#pragma once

// Provisional: this holds only what the main window calls.

#include "base/math/qk_point.h"
#include "base/math/qk_vector2.h"
#include "base/text/qk_string.h"
#include "gfx/image/qk_base_image.h"

class PlixView;
class QK_Cursor;
class QK_KeyBinding;
class QK_Message;
class ScriptInterface;
class VexoDoc;
class VexoLayer;

class MouseEvent {
public:
    PlixView* view = nullptr;
    QK_Point pt;
    QK_Point startPt;
    QK_Vector2 vec;
    QK_Vector2 startVec;
    bool shiftKey = false;
    bool ctrlKey = false;
    bool altKey = false;
    bool doubleClick = false;
    float penPressure = 0;
};

class InputDeviceEvent {
public:
    PlixView* view = nullptr;
    QK_Message* inputData = nullptr;
    bool shiftKey = false;
    bool ctrlKey = false;
    bool altKey = false;
};

/// Scripts know it as KeyEvent; in C++ that name is the platform's.
class ToolKeyEvent {
public:
    PlixView* view = nullptr;
    QK_String key;
    int keyCode = 0;
    bool shiftKey = false;
    bool ctrlKey = false;
    bool altKey = false;
};

class MenuScript {
public:
    void Run(ScriptInterface*) {}
};

class ToolScript {
public:
    bool IsEnabled(ScriptInterface*) { return true; }
    bool IsBeginnerScript() { return false; }
    void ResetPrefs() {}
    void Run(ScriptInterface*) {}
    void ChangeTool(ScriptInterface*) {}
    void UpdateWidgets(ScriptInterface*) {}
    void HandleMessage(ScriptInterface*, PlixView*, int /*code*/) {}
    void OnKeyDown(ScriptInterface*, ToolKeyEvent*) {}
    void OnMouseDown(ScriptInterface*, MouseEvent*) {}
    void OnMouseMoved(ScriptInterface*, MouseEvent*) {}
    void OnMouseUp(ScriptInterface*, MouseEvent*) {}
    bool OnInputDeviceEvent(ScriptInterface*, InputDeviceEvent*) { return false; }
    void DrawMe(ScriptInterface*, PlixView*) {}

    QK_Cursor* fCursor = nullptr;
    bool fNonDragMouseMove = false;
    QK_String fTableName;
    QK_String fDescription;
    QK_String fLabel;
    QK_String fGroupLabel;
    QK_BaseImage fIcon;
    int fKeyCode = 0;
    QK_String fGroupKey;  ///< A key of the string table with its default text.
    bool fIsOneClick = false;
};

class ScriptInterface {
public:
    ScriptInterface(VexoDoc*, PlixView*) {}

    void SetSelLayer(VexoLayer*, bool /*add*/, bool /*toggle*/) {}
    void UpdateUI() {}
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
    MenuScript* MenuScriptAt(int /*index*/) const { return nullptr; }
};
