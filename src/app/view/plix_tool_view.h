#pragma once

#include <deque>
#include <functional>
#include <span>
#include <vector>

#include "gui/widgets/tool_strips.h"
#include "gui/window/qk_view.h"

class PlixView;
class QK_LayoutView;
class QK_TextControl;
class QK_ToolBar;
class ToolOptionsView;
class ToolScript;
class VexoDoc;

/// The strip of tool bars along the top of the timeline. Every press goes to the main layer, which then has the strip
/// show the new state. The bars are built once, from the tools that are loaded at that time.
class PlixToolView : public QK_View {
public:
    /// A row of bars, and the current tool's options under the last row.
    static constexpr int kBarsHeight = 30;
    static constexpr int kOptionsHeight = 26;
    /// The strip's height with one row of bars.
    static constexpr int kHeight = kBarsHeight + kOptionsHeight;

    /// The strip's height when its bars take this many rows.
    static constexpr int HeightFor(int rows) { return rows * kBarsHeight + kOptionsHeight; }

    explicit PlixToolView(unsigned resizingMode);

    void HandleMessage(QK_Message* message) override;
    void OnResize(QK_Point /*oldSize*/, QK_Point /*newSize*/) override { RepositionToolbars(); }
    void InitBackground() override;

    /// Works out which buttons are enabled. When that leaves no tool, it picks the first of the move bar.
    void Disenable();
    /// Shows the outcome of a playback, view mode or tool message, and passes nothing on.
    void HandleMessageIsolated(QK_Message* message);
    void CyclePanelTools(bool forward);
    /// Presses the tool's button, and only that one in all the bars. Without a tool, or for a tool without a button,
    /// the bars stay as they are.
    void ShowCurrentTool(const ToolScript* tool);

    /// The frame field, which holds a time code when the settings ask for those.
    int FrameValue();
    void SetFrameValue(int frame);

    static VexoDoc* CurDoc();
    static PlixView* CurEditView();

    /// This bar is not part of the strip unless it is asked for.
    void AddExportToolbar();
    /// Lays the bars out in rows of kBarsHeight: as many rows as the strip's width needs.
    void RepositionToolbars();
    int Rows() const { return fRows; }
    /// The width below which a bar would not fit a row of its own.
    int NarrowestWidth() const;
    /// Told when the bars take another number of rows; the owner then gives the strip its new height.
    std::function<void()> fOnRowsChanged;

    QK_ToolBar* fViewModeBar = nullptr;
    QK_ToolBar* fImportBar = nullptr;
    QK_ToolBar* fMoveBar = nullptr;
    QK_LayoutView* fPlaybackGroup = nullptr;
    QK_ToolBar* fPlaybackBar = nullptr;
    QK_TextControl* fFrameField = nullptr;
    QK_LayoutView* fCreateGroup = nullptr;
    QK_ToolBar* fCreateBar = nullptr;
    QK_TextControl* fSplitWidthField = nullptr;
    QK_ToolBar* fAudioBar = nullptr;
    QK_ToolBar* fExportBar = nullptr;
    QK_ToolBar* fLayerBar = nullptr;
    QK_ToolBar* fProgressBar = nullptr;
    /// The bars of the drawing, style, bone and other tools, after the layer bar.
    std::vector<QK_ToolBar*> fMoreToolBars;
    ToolOptionsView* fOptions = nullptr;

private:
    int fRows = 1;
    struct Button {
        const QK_image* fIcon;
        int fCode;
        QK_String fToolTip;
        unsigned fKind;
    };

    /// The strips of a bar that has one button with two looks.
    struct TwoLooks {
        const ToolStrips* fOff = nullptr;
        const ToolStrips* fOn = nullptr;
    };

    // plix_tool_view_building.cpp
    static Button FixedButton(const char* icon, int code, const char* toolTip, unsigned kind = 0);
    static std::vector<Button> ToolButtons(const char* group);
    const ToolStrips& MakeStrips(std::span<const Button> buttons, QK_Point cellSize);
    QK_ToolBar* MakeBar(const std::vector<Button>& buttons, QK_Point cellSize);
    QK_ToolBar* MakeBarWithTwoLooks(std::vector<Button> buttons, int changingButton, const char* onIcon,
                                    TwoLooks& looks);
    template <class View>
    View* Adopt(View* view);
    void AddViewModeToolbar();
    void AddPlaybackToolbar();
    void AddCreateToolbar();
    void AddAudioToolbar();
    void AddProgressToolbar();
    void AddToolOptions();
    /// Every bar whose buttons are tools.
    std::vector<QK_ToolBar*> ToolBars() const;

    // plix_tool_view.cpp
    void EnableTools();
    void EnablePlayback(bool playing);
    void ShowTool(int code);
    void TakeSplitWidth();

    std::deque<ToolStrips> fStrips;  ///< The bars point into these.
    TwoLooks fPlayingLooks;
    TwoLooks fMutedLooks;
    std::vector<int> fCreateToolCodes;
};
