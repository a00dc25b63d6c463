#pragma once

#include <array>

#include "base/math/rgb_color.h"
#include "gui/widgets/qk_base_widget.h"

/// The kinds of button of a tool bar.
enum : unsigned {
    TOOL_BUTTON = 0,
    TOOL_EXCLUSIVE = 1,  ///< At most one of a bar is set.
    TOOL_TOGGLE = 2,
};

/// A grid of icon buttons, cut from one strip image for each state. The strips stay the caller's (see ToolStrips), and
/// all but the first may be null. Buttons are named by their message; one that has none is an empty cell.
class QK_ToolBar : public QK_BaseWidget {
public:
    static constexpr int kMaxButtons = 32;

    QK_ToolBar(const QK_image* normal, const QK_image* down, const QK_image* disabled, const QK_image* rollover,
               unsigned resizingMode = FOLLOW_LEFT_TOP);

    void SetButtonRange(int columns, int rows);
    void SetButtonInfo(int column, int row, int message, const char* toolTip, unsigned kind = TOOL_BUTTON);
    void SetButtonTooltip(int column, int row, const char* toolTip);

    bool HasButton(int message) const { return FindButton(message) != nullptr; }
    void SetButton(int message, bool set);
    bool IsButtonActive(int message) const;
    void EnableButton(int message, bool enable);
    bool IsButtonEnabled(int message) const;
    void EnableAllButtons() { EnableAll(true); }
    void DisableAllButtons() { EnableAll(false); }
    /// Makes the tool with this message the only one that is set.
    void UnsetAllButtons(int message);
    /// Whether some button is both set and enabled.
    bool IsActiveEnabled() const;
    /// Picks the first enabled tool, and sends its message.
    bool ActivateFirstButton();

    /// `message` goes to `handler` whenever the pointer moves on, with the button's under "rollover_msg" if it is on
    /// one.
    void SetRolloverHandler(QK_Handler* handler, int message);
    /// Tools and toggles then act on the press.
    void ActivateOnMouseDown(bool activate) { fActsOnPress = activate; }

    void ReplaceButtonImage(const QK_image* strip) { Replace(fNormalStrip, strip); }
    void ReplaceDownImage(const QK_image* strip) { Replace(fDownStrip, strip); }
    void ReplaceDisabledImage(const QK_image* strip) { Replace(fDisabledStrip, strip); }
    void ReplaceRolloverImage(const QK_image* strip) { Replace(fRolloverStrip, strip); }

    /// Buttons are numbered row by row.
    QK_Rect GetButtonRect(int index) const;
    /// The number of the button at a point, or -1.
    int SelectButton(QK_Point where) const;

    // These draw an icon into a strip, with its top left at (x, y) (qk_tool_bar_icons.cpp).
    static void DrawTool(QK_Graphics* g, int x, int y, const QK_image* icon);
    /// A null `plate` is the selection colour.
    static void DrawToolDown(QK_Graphics* g, int x, int y, const QK_image* icon, const rgb_color* plate = nullptr);
    static void DrawToolDisabled(QK_Graphics* g, int x, int y, const QK_image* icon);
    static void DrawToolRollover(QK_Graphics* g, int x, int y, const QK_image* icon);
    /// Turns white into the theme's text background, and black stays.
    static void ColorizeTool(const QK_image* icon);
    static void ReplaceWhite(QK_image*, rgb_color) {}

    QK_Point PreferredSize() override;
    void OnMouseDown(QK_Point where, unsigned button, unsigned modifiers, QK_Message* message) override;
    void OnMouseMove(QK_Point where, unsigned modifiers, QK_Message* message) override;
    void OnMouseUp(QK_Point where, unsigned button, unsigned modifiers, QK_Message* message) override;
    void OnMouseExitedWnd() override { RollOver(-1); }
    void RedrawMe(QK_Graphics* g) override;

private:
    struct Button {
        int message = 0;
        QK_String toolTip;
        unsigned kind = TOOL_BUTTON;
        bool set = false;
        bool enabled = true;
    };

    int CountButtons() const;
    Button* ButtonAt(int column, int row);
    const Button* FindButton(int message) const;
    void SetFlag(int message, bool Button::*flag, bool value);
    void EnableAll(bool enable);
    void Replace(const QK_image*& slot, const QK_image* strip);
    const QK_image* StripFor(int index) const;
    void RollOver(int index);
    void Act(int index);

    const QK_image* fNormalStrip;
    const QK_image* fDownStrip;
    const QK_image* fDisabledStrip;
    const QK_image* fRolloverStrip;
    std::array<Button, kMaxButtons> fButtons;
    int fColumns = 0;
    int fRows = 0;
    QK_Point fButtonSize;
    QK_Handler* fRolloverHandler = nullptr;
    int fRolloverMessage = MSG_INNER_CONTROL;
    bool fActsOnPress = false;
    int fPressedIndex = -1;
    int fHoverIndex = -1;     ///< Under the pointer while a button is pressed.
    int fRolloverIndex = -1;  ///< Under the free pointer.
};
