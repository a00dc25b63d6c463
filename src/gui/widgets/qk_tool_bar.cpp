/*
 * Draws a grid of buttons from image strips that share one layout, one strip for each look, and
 * turns clicks into messages. SetButtonRange cuts the normal strip into cells and must run before
 * buttons are given their data, because their numbering, row by row, depends on the columns. A
 * press waits in fPressedIndex until the release, which calls Act if it falls on the same button.
 * Act updates the set state and then sends the message, while StripFor picks the look from the
 * current state at each redraw.
 */
#include "gui/widgets/qk_tool_bar.h"

#include <algorithm>
#include <utility>

#include "base/message/qk_message.h"
#include "gfx/draw/qk_graphics.h"
#include "gui/widgets/widget_paint.h"

QK_ToolBar::QK_ToolBar(const QK_image* normal, const QK_image* down, const QK_image* disabled, const QK_image* rollover,
                       unsigned resizingMode)
    : QK_BaseWidget(true, resizingMode),
      fNormalStrip(normal),
      fDownStrip(down),
      fDisabledStrip(disabled),
      fRolloverStrip(rollover) {
    const QK_Point size = PreferredSize();
    SetShape(size.x, size.y);
}

QK_Point QK_ToolBar::PreferredSize() {
    return fNormalStrip ? fNormalStrip->Bounds().Size() : QK_Point();
}

void QK_ToolBar::SetButtonRange(int columns, int rows) {
    fColumns = std::max(0, columns);
    fRows = std::max(0, rows);
    // With no columns or no rows the old size stays, but CountButtons is then 0 and no cell is
    // drawn or hit.
    if (columns > 0 && rows > 0)
        fButtonSize = {PreferredSize().x / columns, PreferredSize().y / rows};
}

int QK_ToolBar::CountButtons() const {
    return std::min(fColumns * fRows, kMaxButtons);
}

QK_ToolBar::Button* QK_ToolBar::ButtonAt(int column, int row) {
    // With five columns, column 2 of row 1 is index 7. The limit is that of the array, not of the
    // grid.
    const int index = column + row * fColumns;
    return index >= 0 && index < kMaxButtons ? &fButtons[index] : nullptr;
}

void QK_ToolBar::SetButtonInfo(int column, int row, int message, const char* toolTip, unsigned kind) {
    if (Button* button = ButtonAt(column, row)) {
        button->message = message;
        button->toolTip = toolTip;
        button->kind = kind;
    }
}

void QK_ToolBar::SetButtonTooltip(int column, int row, const char* toolTip) {
    if (Button* button = ButtonAt(column, row))
        button->toolTip = toolTip;
}

const QK_ToolBar::Button* QK_ToolBar::FindButton(int message) const {
    const auto end = fButtons.begin() + CountButtons();
    const auto found = std::ranges::find(fButtons.begin(), end, message, &Button::message);
    return found != end ? &*found : nullptr;
}

void QK_ToolBar::SetFlag(int message, bool Button::*flag, bool value) {
    bool changed = false;
    for (Button& button : fButtons) {
        // Several buttons may carry the same message, and each of them gets the flag. The bar is
        // redrawn only if one of them had another value before.
        if (button.message == message)
            changed |= std::exchange(button.*flag, value) != value;
    }
    if (changed)
        Redraw();
}

void QK_ToolBar::SetButton(int message, bool set) {
    SetFlag(message, &Button::set, set);
}

void QK_ToolBar::EnableButton(int message, bool enable) {
    SetFlag(message, &Button::enabled, enable);
}

bool QK_ToolBar::IsButtonActive(int message) const {
    const Button* button = FindButton(message);
    return button && button->set;
}

bool QK_ToolBar::IsButtonEnabled(int message) const {
    const Button* button = FindButton(message);
    return button && button->enabled;
}

void QK_ToolBar::EnableAll(bool enable) {
    for (Button& button : fButtons)
        button.enabled = enable;
    Redraw();
}

// Sets the exclusive buttons that have this message and clears the other exclusive ones; a message
// that none of them has clears them all. Toggles keep their state.
void QK_ToolBar::UnsetAllButtons(int message) {
    for (Button& button : fButtons) {
        if (button.kind == TOOL_EXCLUSIVE)
            button.set = button.message == message;
    }
    Redraw();
}

bool QK_ToolBar::IsActiveEnabled() const {
    return std::ranges::any_of(fButtons, [](const Button& button) { return button.set && button.enabled; });
}

bool QK_ToolBar::ActivateFirstButton() {
    for (int index = 0; index < CountButtons(); ++index) {
        if (fButtons[index].kind == TOOL_EXCLUSIVE && fButtons[index].enabled) {
            // Through Act, so the message is sent just as after a click.
            Act(index);
            return true;
        }
    }
    return false;
}

void QK_ToolBar::SetRolloverHandler(QK_Handler* handler, int message) {
    fRolloverHandler = handler;
    fRolloverMessage = message;
}

void QK_ToolBar::Replace(const QK_image*& slot, const QK_image* strip) {
    slot = strip;
    Redraw();
}

QK_Rect QK_ToolBar::GetButtonRect(int index) const {
    if (fColumns == 0 || !fNormalStrip)
        return {};
    QK_Rect cell = RectAt({index % fColumns * fButtonSize.x, index / fColumns * fButtonSize.y}, fButtonSize);
    // A strip with pixels left over has cells that share their borders.
    if (fColumns > 1 && fColumns * fButtonSize.x != fNormalStrip->width)
        cell.right = std::min(cell.right + 1, fNormalStrip->width - 1);
    // A strip 41 high in 2 rows has cells 20 high, and 40 is not 41, so the first cell's bottom
    // moves from 19 to 20, where the second begins. The second ends at 40, the last row of pixels.
    if (fRows > 1 && fRows * fButtonSize.y != fNormalStrip->height)
        cell.bottom = std::min(cell.bottom + 1, fNormalStrip->height - 1);
    return cell;
}

int QK_ToolBar::SelectButton(QK_Point where) const {
    for (int index = 0; Bounds().Contains(where) && index < CountButtons(); ++index) {
        // A cell with message 0 cannot be hit. On a border that two cells share, the lower index
        // wins.
        if (fButtons[index].message != 0 && GetButtonRect(index).Contains(where))
            return index;
    }
    return -1;
}

void QK_ToolBar::Act(int index) {
    Button& button = fButtons[index];
    if (button.kind == TOOL_TOGGLE)
        button.set = !button.set;
    if (button.kind == TOOL_EXCLUSIVE)
        UnsetAllButtons(button.message);
    else
        Redraw();
    // Sent last, so that a receiver asking for the button's state gets the new one.
    SendMessage(button.message);
}

void QK_ToolBar::RollOver(int index) {
    // Without a rollover strip nothing is tracked or sent. The exchange stores the new index and
    // answers the old one, so moving about within one button does nothing more.
    if (!fRolloverStrip || std::exchange(fRolloverIndex, index) == index)
        return;
    Redraw();
    if (!fRolloverHandler)
        return;
    QK_Message message(fRolloverMessage);
    // When the pointer leaves the buttons, the message goes out without this entry.
    if (index >= 0)
        message.Set("rollover_msg", fButtons[index].message);
    fRolloverHandler->SendMessage(&message);
}

void QK_ToolBar::OnMouseDown(QK_Point where, unsigned mouseButton, unsigned modifiers, QK_Message* message) {
    QK_BaseWidget::OnMouseDown(where, mouseButton, modifiers, message);
    fPressedIndex = -1;
    const int index = IsEnabled() ? SelectButton(where) : -1;
    if (index < 0)
        return;
    const Button& button = fButtons[index];
    if (!button.enabled || (button.kind == TOOL_EXCLUSIVE && button.set))
        return;
    // Acting at once leaves fPressedIndex at -1, so the release that follows does nothing.
    if (fActsOnPress && button.kind != TOOL_BUTTON) {
        Act(index);
        return;
    }
    fPressedIndex = index;
    fHoverIndex = index;
    Redraw();
}

void QK_ToolBar::OnMouseMove(QK_Point where, unsigned modifiers, QK_Message* message) {
    QK_BaseWidget::OnMouseMove(where, modifiers, message);
    const int index = SelectButton(where);
    // While a button is held, tool tips and rollover rest. Only the hover index follows the
    // pointer, and the held button looks pressed just as long as the two indices agree.
    if (fPressedIndex >= 0) {
        if (std::exchange(fHoverIndex, index) != index)
            Redraw();
        return;
    }
    if (index >= 0 && !fButtons[index].toolTip.IsEmpty())
        ShowToolTip(where, fButtons[index].toolTip);
    RollOver(index);
}

void QK_ToolBar::OnMouseUp(QK_Point where, unsigned mouseButton, unsigned modifiers, QK_Message* message) {
    QK_BaseWidget::OnMouseUp(where, mouseButton, modifiers, message);
    // The press ends before Act redraws and sends, or the button would still count as held.
    // Releasing elsewhere only restores its look.
    const int pressed = std::exchange(fPressedIndex, -1);
    if (pressed < 0)
        return;
    if (IsEnabled() && SelectButton(where) == pressed)
        Act(pressed);
    else
        Redraw();
}

const QK_image* QK_ToolBar::StripFor(int index) const {
    const Button& button = fButtons[index];
    // The order decides: a disabled button looks disabled even when it is set, and a set toggle or
    // exclusive button stays down under the pointer instead of showing the rollover look.
    if (!button.enabled)
        return fDisabledStrip;
    if ((index == fPressedIndex && index == fHoverIndex) || (button.kind != TOOL_BUTTON && button.set))
        return fDownStrip;
    return index == fRolloverIndex ? fRolloverStrip : fNormalStrip;
}

void QK_ToolBar::RedrawMe(QK_Graphics* g) {
    for (int index = 0; index < CountButtons(); ++index) {
        const QK_Rect cell = GetButtonRect(index);
        // The cell's corner serves as the place in the strip too, so each strip must be laid out
        // like the normal one.
        PaintImagePart(g, StripFor(index), cell, cell.LeftTop());
    }
}
