#include "gui/widgets/qk_text_control.h"

#include <algorithm>

#include "base/math/numeric.h"
#include "base/message/qk_message.h"
#include "base/text/ascii.h"
#include "base/thread/qk_thread.h"
#include "gui/window/qk_wnd.h"

namespace {

/// How far the right button is dragged for one step.
constexpr int kDragStep = 8;

}  // namespace

void QK_TextControl::ShowCaret() {
    fBlinkFrame = 0;
    Redraw();
}

void QK_TextControl::OnMouseDown(QK_Point where, unsigned, unsigned, QK_Message* message) {
    if (!EditsItself())
        return;
    // A double or triple click takes the whole line, so that what is typed next replaces it.
    if (message && message->GetBool("doubleclick"))
        fBuffer.SelectAll();
    else
        fBuffer.MoveCaret(FindPos(where), false);
    fLastDragX = where.x;
    ShowCaret();
}

void QK_TextControl::OnMouseMove(QK_Point where, unsigned modifiers, QK_Message* message) {
    OfferToolTip(where);
    if (!EditsItself())
        return;
    if (IsMouseDragging(BUTTON_LEFT)) {
        fBuffer.MoveCaret(FindPos(where), true);
        ShowCaret();
    } else if (const int steps = (where.x - fLastDragX) / kDragStep; IsMouseDragging(BUTTON_RIGHT) && steps != 0) {
        fLastDragX = where.x;
        OnMouseWheel(steps, where, modifiers, message);
    }
}

void QK_TextControl::Step(float step) {
    if (HoldsIntegers() && step > -1 && step < 0)
        step = -1;
    const float old = FloatValue();
    float value = old + step;
    if (HoldsFloats() && fWheelInteger) {
        const bool isStuck = RoundToInt(value) == RoundToInt(old);
        value = RoundToInt(value) + (isStuck ? (value > old) - (value < old) : 0);
    }
    SetValue(fKind == FIELD_UINT || fKind == FIELD_UFLOAT ? std::max(0.0f, value) : value);
}

void QK_TextControl::OnMouseWheel(float distance, QK_Point, unsigned modifiers, QK_Message* message) {
    if (!EditsItself() || fKind == FIELD_TEXT || fKind == FIELD_NODIGITS)
        return;
    if (message)
        message->Set("HandledMouseWheel", true);
    if (!HoldsIntegers() && !HoldsFloats())
        return;
    const QK_String before = fBuffer.Text();
    const float coarse = modifiers & (MODIFIER_SHIFT | MODIFIER_OPTION) ? 2 : 1;
    const float fine = modifiers & MODIFIER_COMMAND ? 0.5f : 1;
    Step(distance * fWheelIncrement * coarse * fine);
    if (fBuffer.Text() != before)
        ReportChange(fMessage);
}

bool QK_TextControl::Accepts(int character) const {
    if (IsAsciiDigit(character))
        return fKind != FIELD_NODIGITS;
    if (!HoldsIntegers() && !HoldsFloats())
        return true;
    // A whole-number field takes the point too, so that 1.5 typed there is refused when editing ends, not taken as 15.
    return character == '.' || (character == '-' && (fKind == FIELD_INT || fKind == FIELD_FLOAT));
}

void QK_TextControl::CopySelection() {
    if (const QK_String selection = fBuffer.Selection(); !selection.IsEmpty() && fKind != FIELD_PASSWORD && Window())
        Window()->CopyToOS(selection);
}

/// Answers whether the change, if there is one, is to be reported.
bool QK_TextControl::ShortcutDown(int key) {
    switch (key > 0 ? ToAsciiLower(static_cast<char>(key)) : key) {
        case 'a': fBuffer.SelectAll(); return false;
        case 'c': CopySelection(); return false;
        case 'v': fBuffer.Insert(FittedToKind(Window() ? Window()->PasteFromOS() : "").Buffer()); return true;
        case 'x': CopySelection(); [[fallthrough]];
        case KEY_BACKSPACE: EditingKeyDown(KEY_BACKSPACE, false); return fConstantMessages;
        default: return false;
    }
}

void QK_TextControl::EditingKeyDown(int key, bool extend) {
    const int caret = fBuffer.Caret();
    switch (key) {
        case KEY_LEFT: return fBuffer.MoveCaret(fBuffer.PlaceBefore(caret), extend);
        case KEY_RIGHT: return fBuffer.MoveCaret(fBuffer.PlaceAfter(caret), extend);
        case KEY_HOME: return fBuffer.MoveCaret(0, extend);
        case KEY_END: return fBuffer.MoveCaret(fBuffer.Text().Length(), extend);
        case KEY_BACKSPACE: return fBuffer.EraseTo(fBuffer.PlaceBefore(caret));
        case KEY_DELETE: return fBuffer.EraseTo(fBuffer.PlaceAfter(caret));
        case KEY_RETURN: return fBuffer.Insert("\r");
    }
    if (key < ' ' || key > CHAR_MAX)
        return;
    // Where a comma is the decimal mark, it is the key beside the digits (the keypad's too): dropping it would turn
    // 12,5 into 125. The field writes its numbers with a point, so the comma can mean nothing else here.
    if (key == ',' && (HoldsIntegers() || HoldsFloats()))
        key = '.';
    if (Accepts(key))
        fBuffer.Insert(std::string(1, static_cast<char>(key)).c_str());
    else
        QK_Beep();
}

void QK_TextControl::OnKeyDown(int key, unsigned modifiers, int) {
    if (!EditsItself())
        return;
    bool reports = fConstantMessages;
    bool ends = false;
    if (modifiers & (MODIFIER_COMMAND | MODIFIER_OPTION))
        reports = ShortcutDown(key);
    else if (key == KEY_TAB || (key == KEY_RETURN && !AcceptsReturnKey()))
        ends = true;
    else
        EditingKeyDown(key, modifiers & MODIFIER_SHIFT);
    ShowCaret();
    if (ends)
        SendMessageIfTextChanged();
    else if (reports)
        ReportWhileTyping();
}
