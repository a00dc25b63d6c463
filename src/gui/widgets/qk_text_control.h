#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "gfx/image/qk_base_image.h"
#include "gui/widgets/notification_watch.h"
#include "gui/widgets/qk_animated_widget.h"
#include "gui/widgets/text_buffer.h"

class NativeTextField;
struct WordLine;

/// The kinds of text field. Scripts know the numbers.
enum : unsigned {
    FIELD_TEXT = 0,
    FIELD_INT = 1,
    FIELD_FLOAT = 2,
    FIELD_UINT = 3,
    FIELD_UFLOAT = 4,
    FIELD_NODIGITS = 5,
    FIELD_PASSWORD = 6,
    FIELD_MULTILINE = 7,
};

/// An editable field, which sends its message when editing ends with a change.
///
/// While it has the focus, a text is edited in the desktop's own editor, which lies over the field. Numbers are edited
/// by the field itself, and also step with the wheel and with a drag of the right button.
class QK_TextControl : public QK_AnimatedWidget {
public:
    QK_TextControl(int minWidth, const char* text, int message = 0, unsigned kind = FIELD_TEXT,
                   unsigned resizingMode = FOLLOW_LEFT_TOP, QK_Font* font = nullptr);
    ~QK_TextControl() override;

    /// The text as it stands, even in the middle of editing. It is valid until the field is next used.
    const char* Value();
    /// 0 for what is no number; at most a million either way.
    int IntValue();
    float FloatValue();
    bool Empty() { return *Value() == '\0'; }
    void SetValue(const char* text);
    void SetValue(int value);
    /// As a whole number, or with two or four decimals.
    void SetValue(float value);
    void SelectAll();

    /// The change for one notch of the wheel.
    void SetWheelInc(float increment) { fWheelIncrement = increment; }
    /// The wheel steps a float to whole numbers.
    void SetWheelInteger(bool whole) { fWheelInteger = whole; }
    /// Reports changes while they are being typed.
    void SetConstantMessages(bool constant) { fConstantMessages = constant; }
    /// Sent when editing ends without a change; -1 for none.
    void SetUnchangedMessage(int message) { fUnchangedMessage = message; }
    /// The field edits even texts itself, and then takes only ASCII from the keyboard.
    void SetExemptFromNativeControls(bool exempt) { fExemptFromNative = exempt; }
    void SetFieldType(unsigned kind) { fKind = kind; }
    /// Sends the message if the text differs from that of the last report or SetValue.
    void SendMessageIfTextChanged();

    QK_Rect InnerRect() const;
    /// The place in the text, in bytes, that is nearest to a point.
    int FindPos(QK_Point where) const;

    void HandleMessage(QK_Message* message) override;
    void DetachedFromWindow() override;
    void OnFrameChange() override;
    bool AcceptsFocus() override { return true; }
    void OnFocus(bool focused) override;
    void RestoreNativeFocus() override;
    bool AcceptsReturnKey() override { return fKind == FIELD_MULTILINE; }
    void OnMouseDown(QK_Point where, unsigned button, unsigned modifiers, QK_Message* message) override;
    void OnMouseMove(QK_Point where, unsigned modifiers, QK_Message* message) override;
    void OnMouseUp(QK_Point, unsigned, unsigned, QK_Message*) override {}
    void OnMouseWheel(float distance, QK_Point where, unsigned modifiers, QK_Message* message) override;
    void OnKeyDown(int key, unsigned modifiers, int rawKey) override;
    void DrawFrame(QK_Graphics* g, int frame, float seconds, float measuredFrameRate) override;
    /// Only when the caret shows or hides, and then only the caret.
    void ShowFrame() override;
    void RedrawMe(QK_Graphics* g) override;

protected:
    bool fShowsCaret = true;

private:
    static constexpr int kNoMessage = -1;

    bool HoldsIntegers() const { return fKind == FIELD_INT || fKind == FIELD_UINT; }
    bool HoldsFloats() const { return fKind == FIELD_FLOAT || fKind == FIELD_UFLOAT; }
    /// False for a number field whose text is neither empty nor one number, such as "0-0.9".
    bool HoldsValidText();
    /// What constant messages report: a number that is still being typed ("-", "2.") is not one yet.
    void ReportWhileTyping();
    bool EditsItself() const { return !fNativeEditor && IsEnabled(); }
    /// A field of one line holds no line breaks, however the text reached it, and a number field's decimal mark is a
    /// point, pasted as typed.
    QK_String FittedToKind(QK_String text) const;

    // The desktop's editor (qk_text_control_focus.cpp)
    QK_Rect NativeFrame() const;
    void OpenNativeEditor();
    void CloseNativeEditor();
    void NativeKeyDown(int key, unsigned modifiers);

    // The field's own editor (qk_text_control_input.cpp)
    bool Accepts(int character) const;
    bool ShortcutDown(int key);
    void EditingKeyDown(int key, bool extend);
    void CopySelection();
    void Step(float step);
    void ShowCaret();

    // qk_text_control_drawing.cpp
    QK_String ShownText() const;
    std::vector<WordLine> Lines(const QK_String& shown) const;
    /// The width of the shown single line up to a place.
    int WidthTo(const QK_String& shown, int place) const;
    void ScrollToCaret(const QK_String& shown);
    /// Returns where the caret goes, when it is in that line of a focused field.
    std::optional<QK_Rect> PaintLine(QK_Graphics* g, const QK_String& shown, const WordLine& line, const QK_Rect& row,
                                     bool isLast) const;
    void PaintCaret(QK_Graphics* g) const;

    TextBuffer fBuffer;
    QK_String fCommittedText;
    int fMessage;
    int fUnchangedMessage = kNoMessage;
    unsigned fKind;
    bool fConstantMessages = false;
    bool fExemptFromNative = false;
    bool fLeavingWindow = false;
    float fWheelIncrement;
    bool fWheelInteger = false;
    int fScrollOffset = 0;  ///< How far a single line is shifted to the left.
    int fBlinkFrame = 0;
    int fLastDragX = 0;
    std::unique_ptr<NativeTextField> fNativeEditor;
    // Counts of the editor's edits: as of the text in fBuffer, and as of the last time fCommittedText was found equal
    // to it. A poll then compares counts, not texts that may be megabytes long.
    static constexpr uint64_t kNoEdits = UINT64_MAX;
    uint64_t fEditsRead = kNoEdits;
    uint64_t fEditsSettled = kNoEdits;
    // The last single line measured, and the width of each of its starts.
    mutable QK_String fMeasuredText;
    mutable const QK_Font* fMeasuredFont = nullptr;
    mutable std::vector<int> fStartWidths;
    std::optional<QK_Rect> fCaretRect;  ///< Where the field was last drawn with its caret.
    QK_BaseImage fWithoutCaret;         ///< The field as then drawn, but for the caret; in device pixels.
    WidgetTimer fPollTimer{this, MSG_SECOND_TIMER};
    NotificationWatch fActivationWatch{this, NOTIFY_WINDOW_ACTIVATION};
};
