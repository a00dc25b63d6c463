/*
 * Holds the text of a field and decides when a change is reported. While the desktop's editor is
 * open the newest text is there, and Value brings it into fBuffer when the count of edits has
 * moved. fCommittedText is what was last reported or set: SendMessageIfTextChanged compares the
 * text with it, whereas SetValue changes both and sends nothing. With constant messages, the timer
 * makes the same comparison during typing.
 */
#include "gui/widgets/qk_text_control.h"

#include <algorithm>
#include <cmath>

#include "base/math/numeric.h"
#include "base/message/qk_message.h"
#include "base/text/number_text.h"
#include "base/thread/qk_thread.h"
#include "gfx/font/qk_font.h"
#include "gui/window/qk_cursor.h"
#include "platform/native_pane.h"

namespace {

constexpr float kFrameRate = 20;
constexpr int kSpaceAroundText = 16;
constexpr int kLargestValue = 1000000;

// The limits are applied in the wide type, before the callers narrow the result to int or float:
// 3000000000 becomes 1000000 instead of overflowing an int.
template <class Number>
Number ClampedNumberIn(const char* text) {
    Number value = 0;
    NumberScanner(text).Read(&value);
    return std::clamp<Number>(value, -kLargestValue, kLargestValue);
}

}  // namespace

// The wheel's increment depends on fKind through HoldsIntegers and HoldsFloats, so fKind must stay
// declared before fWheelIncrement. The font is set before the text is measured with it.
QK_TextControl::QK_TextControl(int minWidth, const char* text, int message, unsigned kind, unsigned resizingMode,
                               QK_Font* font)
    : QK_AnimatedWidget(kFrameRate, false, false, true, resizingMode),
      fMessage(message),
      fKind(kind),
      fWheelIncrement(HoldsIntegers() ? 1
                      : HoldsFloats() ? 0.25f
                                      : 0) {
    fBuffer.SetText(text);
    SetFont(font);
    SetShape(std::max(minWidth, Font()->StringWidth(fBuffer.Text()) + kSpaceAroundText), HeightForFont(font));
    SetCursor(QK_Cursor::iBeamCursor);
}

QK_TextControl::~QK_TextControl() = default;

const char* QK_TextControl::Value() {
    // With no new edits fBuffer is up to date, and the editor's text is not fetched. fEditsRead
    // starts at kNoEdits, so the first call with an editor does fetch it.
    if (!fNativeEditor || fNativeEditor->Edits() == fEditsRead)
        return fBuffer.Text();
    fEditsRead = fNativeEditor->Edits();
    const QK_String text = FittedToKind(fNativeEditor->Text());
    if (text != fBuffer.Text())
        fBuffer.SetText(text);
    return fBuffer.Text();
}

QK_String QK_TextControl::FittedToKind(QK_String text) const {
    if (fKind != FIELD_MULTILINE) {
        text.Trim('\r');
        text.Trim('\n');
    }
    // A pasted 12,5 is what typing it gives: 12.5, not 12, and in a whole-number field a number that is refused.
    if (HoldsIntegers() || HoldsFloats())
        text.ReplaceChar(',', '.');
    return text;
}

int QK_TextControl::IntValue() {
    return static_cast<int>(ClampedNumberIn<long long>(Value()));
}

float QK_TextControl::FloatValue() {
    return static_cast<float>(ClampedNumberIn<double>(Value()));
}

void QK_TextControl::SetValue(const char* text) {
    // Taken over before fBuffer changes, since `text` may be the pointer that Value returned, into
    // that same buffer.
    fCommittedText = text;
    fBuffer.SetText(fCommittedText);
    // An owner that answers a report by setting the same text must not move the caret of the user who is typing.
    if (fNativeEditor && fNativeEditor->Text() != fCommittedText.Std())
        fNativeEditor->SetText(fCommittedText.Std());
    Redraw();
}

void QK_TextControl::SetValue(int value) {
    SetValue(std::to_string(value).c_str());
}

void QK_TextControl::SetValue(float value) {
    constexpr double kNearlyWhole = 0.0005;
    const int whole = RoundToInt(value);
    // A field for integers rounds, so 2.7 becomes 3. Elsewhere 2.0003 counts as 2, 2.5 is shown as
    // 2.50, and 0.125 as 0.1250.
    if (HoldsIntegers() || std::abs(static_cast<double>(value) - whole) < kNearlyWhole) {
        SetValue(whole);
        return;
    }
    const std::string text = FixedText(value, 4);
    SetValue((text.ends_with("00") ? FixedText(value, 2) : text).c_str());
}

void QK_TextControl::SelectAll() {
    fBuffer.SelectAll();
    if (fNativeEditor)
        fNativeEditor->SelectAll();
    Redraw();
}

bool QK_TextControl::HoldsValidText() {
    if (!HoldsIntegers() && !HoldsFloats())
        return true;
    const auto isBlank = [](std::string_view text) { return text.find_first_not_of(" \t") == text.npos; };
    const std::string_view text = Value();
    if (isBlank(text))
        return true;
    NumberScanner scanner(text);
    long long whole = 0;
    double number = 0;
    const bool read = HoldsIntegers() ? scanner.Read(&whole) : scanner.Read(&number);
    // Only blanks may follow the number: "12 " passes, but "12a" leaves "a" and fails.
    return read && isBlank(scanner.Rest());
}

void QK_TextControl::ReportWhileTyping() {
    // An unfinished number must not get further, as SendMessageIfTextChanged would beep and put
    // the old value back under the user's hands.
    if (HoldsValidText())
        SendMessageIfTextChanged();
}

/// Editing has ended: a text that is no number is refused, and the field shows the value it had.
void QK_TextControl::SendMessageIfTextChanged() {
    // Nothing but an edit parts the two once they are equal: SetValue gives the editor the committed text.
    const bool settled = fNativeEditor && fNativeEditor->Edits() == fEditsSettled;
    // If 5 is committed and "5x" typed, the field beeps and shows 5 again; the comparison below
    // then finds no change.
    if (!settled && fCommittedText != Value() && !HoldsValidText()) {
        QK_Beep();
        // A copy, because SetValue assigns to fCommittedText and must not read from the string it
        // is overwriting.
        const QK_String old = fCommittedText;
        SetValue(old.Buffer());
    }
    const bool changed = !settled && fCommittedText != Value();
    // Value has just brought fBuffer up to date in the comparison above.
    if (changed)
        fCommittedText = fBuffer.Text();
    // Recorded before any message is sent, so that a receiver which reads or sets the field finds
    // its state complete.
    if (fNativeEditor)
        fEditsSettled = fNativeEditor->Edits();
    if (changed) {
        SetValueChanged(true);
        SendMessage(fMessage);
    } else if (fUnchangedMessage != kNoMessage) {
        SendMessage(fUnchangedMessage);
    }
}

void QK_TextControl::HandleMessage(QK_Message* message) {
    if (message->fWhat == NOTIFY_WINDOW_ACTIVATION) {
        // Only the deactivation of the field's own window takes the focus away; notices about
        // other windows are ignored.
        if (IsFocused() && message->GetPtr("Window") == Window() && !message->GetBool("Activate"))
            Focus(false);
    } else if (message->fWhat == MSG_SECOND_TIMER) {
        if (fConstantMessages)
            ReportWhileTyping();
    } else {
        QK_AnimatedWidget::HandleMessage(message);
    }
}
