#include "gui/widgets/qk_text_control.h"

#include "base/math/numeric.h"
#include "base/util/scope_guard.h"
#include "gfx/font/qk_font.h"
#include "gfx/image/qk_color_ops.h"
#include "gui/widgets/widget_paint.h"
#include "gui/window/event_scope.h"
#include "gui/window/qk_layer.h"
#include "gui/window/qk_wnd.h"
#include "platform/native_pane.h"

namespace {

constexpr float kPollSeconds = 0.1f;
/// A font tells only its ascent, which in interface faces is a little less than its size.
constexpr float kSizePerAscent = 1.08f;

NativeTextField::Kind NativeKindOf(unsigned kind) {
    if (kind == FIELD_MULTILINE)
        return NativeTextField::kMultiLine;
    return kind == FIELD_PASSWORD ? NativeTextField::kPassword : NativeTextField::kSingleLine;
}

}  // namespace

/// Inside the field's own frame.
QK_Rect QK_TextControl::NativeFrame() const {
    QK_Rect frame = Inset(Bounds(), 2, 2);
    ViewToWnd(frame);
    return frame;
}

void QK_TextControl::OpenNativeEditor() {
    QK_Wnd* window = Window();
    const auto onKey = [this](int key, unsigned modifiers) { NativeKeyDown(key, modifiers); };
    fNativeEditor = NativeTextField::Create(*window->PlatformWindow(),
                                            {.kind = NativeKindOf(fKind),
                                             .frame = NativeFrame(),
                                             .background = QK_ColorOps::TextBackground,
                                             .textColor = QK_ColorOps::EditableText,
                                             .fontSize = RoundToInt(Font()->FontHeight() * kSizePerAscent),
                                             .onKey = onKey});
    fEditsRead = fEditsSettled = kNoEdits;
    // The editor writes every line break as a line feed, which is no change by the user.
    const bool wasCommitted = fCommittedText == fBuffer.Text();
    fNativeEditor->SetText(fBuffer.Text().Std());
    if (wasCommitted)
        fCommittedText = Value();
    if (fConstantMessages)
        fPollTimer.Start(window, kPollSeconds);
    if (window->CurrentlyProcessingMouseDownEvent())
        window->SendMouseUpAfterMouseDown(true);
}

void QK_TextControl::CloseNativeEditor() {
    Value();
    fPollTimer.Stop();
    fNativeEditor.reset();
}

void QK_TextControl::NativeKeyDown(int key, unsigned modifiers) {
    QK_Wnd* window = Window();
    if (!window)
        return;
    const EventScope scope(window);
    const WeakPtr<QK_TextControl> self = this;
    // As in the field's own editor, the change is reported before a dialog acts on the key.
    if (key == KEY_RETURN) {
        fNativeEditor->SelectAll();
        SendMessageIfTextChanged();
    }
    window->OnKeyDown(key, modifiers, key);
    // Where Tab leads nowhere, it still ends the editing.
    if (key == KEY_TAB && self && IsFocused() && Layer() && !Layer()->TabAdvance())
        Focus(false);
}

void QK_TextControl::OnFocus(bool focused) {
    if (!focused) {
        if (gFocusedTextControl == this)
            gFocusedTextControl = nullptr;
        CloseNativeEditor();
        Stop();
        Redraw();
        if (!fLeavingWindow)
            SendMessageIfTextChanged();
        return;
    }
    gFocusedTextControl = this;
    fBlinkFrame = 0;
    if (HoldsIntegers() || HoldsFloats() || fExemptFromNative)
        Start();
    else if (!fNativeEditor && Window())
        OpenNativeEditor();
    SelectAll();
}

void QK_TextControl::RestoreNativeFocus() {
    if (gFocusedTextControl == this && fNativeEditor)
        fNativeEditor->TakeFocus();
}

void QK_TextControl::OnFrameChange() {
    QK_AnimatedWidget::OnFrameChange();
    if (fNativeEditor)
        fNativeEditor->SetFrame(NativeFrame());
}

void QK_TextControl::DetachedFromWindow() {
    // No report: the dialog may have been cancelled, or be half destroyed.
    const ScopedValue leaving(fLeavingWindow, true);
    if (IsFocused())
        Focus(false);
    QK_AnimatedWidget::DetachedFromWindow();
}
