#pragma once

#include <memory>

#include "gui/window/qk_layer.h"

class CommandMenuBar;
class CompanionWindows;
class CurrentTool;
class DockArea;
class KeyboardInput;
class LayerClipboard;
class LayerDlog;
class Playback;
class PlaybackDisplay;
class PlixToolView;
class PlixView;
class QK_AudioMixer;
class QK_Dialog;
class StatusBar;
class TimelineWnd;
class ToolScript;
class VexoDoc;
class Viewports;

/// The pane that fills the main window: the edit views, the status bar, the docked panels and the menu bar.
///
/// It holds the parts together and leaves the work to them. Its messages are rows of the command table, and those that
/// it does not have go on to the window.
class MainLayer : public QK_Layer {
public:
    explicit MainLayer(QK_Rect rect);
    ~MainLayer() override;

    void HandleMessage(QK_Message* message) override;

    // The document, which stays the window's

    void OnFileOpen(VexoDoc* doc);
    void OnFileClose();
    VexoDoc* Doc() const { return fDoc; }
    /// Brings up to date what depends on the selection and on whether the document is playing.
    void Disenable();
    /// The selection or the tree of layers has changed.
    void OnLayerChange();
    void NotifyOtherAppWindowsLayerChanged();
    void UpdateStatusBarRightText();

    // The parts, and the windows around

    Viewports& Views() const { return *fViewports; }
    CurrentTool& Tool() const { return *fTool; }
    Playback& Player() const { return *fPlayback; }
    PlaybackDisplay& Display() const { return *fPlaybackDisplay; }
    LayerClipboard& Clipboard() const { return *fClipboard; }
    StatusBar* GetStatusBar() const { return fStatusBar; }
    /// Each of these is null when there is none.
    CompanionWindows* Companions() const;
    TimelineWnd* Timeline() const;
    PlixToolView* ToolView() const;
    /// The tool bar that has the Show Progress button.
    QK_View* ProgressButtonBar() const;
    QK_Dialog* LayerSettingsDialog() const;
    /// Opens that dialog for the selected layer, or brings it to the front.
    void ShowLayerSettings();
    /// Has the tool bars show the outcome of a message; see PlixToolView::HandleMessageIsolated.
    void TellToolBars(int code);

    // Layout (main_layer_layout.cpp)

    QK_Rect ViewportBounds() const;
    int MaxTimelineHeight();
    int MaxLibraryHeight() const;
    /// Both lay out all docked panels and the edit views.
    void DockView(QK_DockingView* view) override;
    void UndockView(QK_DockingView*) override { DockView(nullptr); }
    /// Replaces the edit views by 1, by 2 side by side, by two one above the other (3), or by 4.
    void CreateViewports(int count);
    /// To the top or the bottom, as the settings say.
    void PlaceStatusBar();
    void OnResize(QK_Point oldSize, QK_Point newSize) override;
    void InitBackground() override;

    // Input (main_layer_input.cpp)

    void OnMouseDown(QK_Point where, unsigned button, unsigned modifiers, QK_Message* message) override;
    void OnMouseMove(QK_Point where, unsigned modifiers, QK_Message* message) override;
    void OnMouseUp(QK_Point where, unsigned button, unsigned modifiers, QK_Message* message) override;
    void OnKeyDown(int key, unsigned modifiers, int rawKey) override;
    void OnKeyUp(int key, unsigned modifiers, int rawKey) override;
    void OnFileDrop(QK_StringList& paths, QK_Point where, unsigned modifiers) override;
    bool TabAdvance() override { return true; }
    bool IsSpaceDown() const;

    // What the window and scripts ask of the parts (main_layer_services.cpp)

    void UpdateMenus() override;
    void OpenedMenu() override;
    void ClosedMenu() override;
    void UpdateMenuKeyBindings();
    void UpdateRecentFilesMenu();

    /// The view that tools and view commands act on. Both may be null.
    PlixView* CurEditView() const;
    PlixView* Viewport(int index) const;
    void RedrawEditViews();
    /// The LDQ_ bits of the current edit view. Those of an only view are the global setting too.
    int QualityFlags() const;
    void SetQualityFlags(int flags);

    ToolScript* CurTool() const;
    void ActivateTool(ToolScript* tool);
    void ActivateToolByName(const char* tableName);

    bool IsPlaying() const;
    /// Whether a tool is in the middle of a drag in one of the edit views.
    bool IsToolDragging() const;
    /// Made on first use. Null only while playback is stopping.
    QK_AudioMixer* SoundMixer();
    void UpdateSoundMixer();

    bool IsCopyable() const;
    bool IsPasteable() const;

private:
    void RegisterKeyActions();
    void RedrawAfterDrag();

    VexoDoc* fDoc = nullptr;
    StatusBar* fStatusBar = nullptr;
    WeakPtr<LayerDlog> fLayerSettings;
    std::unique_ptr<CommandMenuBar> fMenus;
    std::unique_ptr<Viewports> fViewports;
    std::unique_ptr<DockArea> fDockArea;
    std::unique_ptr<CurrentTool> fTool;
    std::unique_ptr<KeyboardInput> fKeyboard;
    std::unique_ptr<LayerClipboard> fClipboard;
    std::unique_ptr<PlaybackDisplay> fPlaybackDisplay;
    std::unique_ptr<Playback> fPlayback;
};
