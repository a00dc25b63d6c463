#pragma once

// Provisional: this holds only what the main window calls.

#include "gui/window/qk_layer.h"

class PlixView;
class QK_AudioMixer;
class QK_Dialog;
class StatusBar;
class ToolScript;
class VexoDoc;

class MainLayer : public QK_Layer {
public:
    explicit MainLayer(QK_Rect rect) : QK_Layer(FOLLOW_ALL) { SetShape(rect.Width(), rect.Height()); }

    void HandleMessage(QK_Message* message) override;

    void OnFileOpen(VexoDoc*) {}
    void OnFileClose() {}
    void OnLayerChange() {}
    void RedrawEditViews() {}
    void UpdateMenuKeyBindings() {}
    void UpdateRecentFilesMenu() {}
    void ActivateTool(ToolScript*) {}
    void ActivateToolByName(const char*) {}

    PlixView* CurEditView() const { return nullptr; }
    /// Null when out of range.
    PlixView* Viewport(int /*index*/) const { return nullptr; }
    StatusBar* GetStatusBar() const { return nullptr; }
    /// Null while it is closed.
    QK_Dialog* LayerSettingsDialog() const { return nullptr; }
    /// The tool bar that has the Show Progress button; null without tool bars.
    QK_View* ProgressButtonBar() const { return nullptr; }

    bool IsPlaying() const { return false; }
    bool IsSpaceDown() const { return false; }
    bool IsCopyable() const { return false; }
    bool IsPasteable() const { return false; }
    QK_AudioMixer* SoundMixer() { return nullptr; }
    void UpdateSoundMixer() {}
};
