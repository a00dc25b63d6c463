#pragma once

#include "base/text/qk_string.h"

class MainLayer;
class ToolScript;

/// The tool that the edit views give the mouse to, and the ways of changing it. The script manager owns the tools.
class CurrentTool {
public:
    explicit CurrentTool(MainLayer& layer) : fLayer(layer) {}

    /// Null when there is none.
    ToolScript* Get() const { return fTool; }
    bool IsNamed(const char* tableName) const;

    /// Null leaves no tool. Beginner mode refuses a tool that is not for beginners.
    void Activate(ToolScript* tool);
    /// Runs a one-click tool instead. Nothing happens for a tool that is missing or disabled.
    void ActivateByName(const char* tableName);
    /// Picks the first enabled tool that has this key, as a click on its button would.
    void PickByShortcut(int key);

    /// The other view modes have tools of their own; these two bring the director view's back.
    void RememberIfDirectorView();
    void RestoreForDirectorView();

    // These do nothing without a tool.
    void UpdateWidgets();
    /// Refreshes what the tool has changed.
    void SendKey(int key, unsigned modifiers);
    /// The Delete key: true when the tool deleted what it had picked, so that the key deletes no layer.
    bool DeleteSelection();

private:
    bool IsEnabled(ToolScript& tool) const;

    MainLayer& fLayer;
    ToolScript* fTool = nullptr;
    QK_String fDirectorToolName;
};
