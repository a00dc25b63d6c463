#pragma once

#include "gui/window/qk_view.h"

class QK_LayoutView;
class ToolScript;

/// The row under the tool bars that holds the current tool's own option widgets: the colours and line width of new
/// shapes for the drawing tools, the choices that stand in for a modifier key, and the like. The tool builds the
/// row when it becomes current; the widgets' messages go to the main layer, which passes them to the tool.
class ToolOptionsView : public QK_View {
public:
    static constexpr int kHeight = 26;

    explicit ToolOptionsView(unsigned resizingMode);

    void HandleMessage(QK_Message* message) override;

    /// Replaces the widgets by those of the tool; null leaves the row empty.
    void ShowTool(ToolScript* tool);
    /// The row of widgets; null before a tool has been shown.
    QK_LayoutView* Row() const { return fRow; }

private:
    QK_LayoutView* fRow = nullptr;
};
