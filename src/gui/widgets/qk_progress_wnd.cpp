/*
 * Builds two small windows, one around a progress bar and one around a spinner, from the same
 * padded column. Each constructor fills the column and hands it to FillWindow, which sizes the
 * window to fit; Go then centres and shows it. The progress window keeps plain pointers to the bar
 * and the text so that the working code can update them later.
 */
#include "gui/widgets/qk_progress_wnd.h"

#include "base/message/qk_message.h"
#include "base/text/app_strings.h"
#include "base/util/scope_guard.h"
#include "gui/widgets/qk_button.h"
#include "gui/widgets/qk_dynamic_text.h"
#include "gui/widgets/qk_progress_bar.h"
#include "gui/widgets/qk_spinner.h"
#include "gui/widgets/qk_static_text.h"
#include "gui/window/qk_layer.h"
#include "gui/window/qk_layout_view.h"
#include "gui/window/qk_wnd.h"

namespace {

constexpr int kBarWidth = 512;

QK_LayoutView* NewColumn() {
    return new QK_LayoutView(LAYOUT_COLUMN, DEFAULT_PADDING, {DEFAULT_PADDING, DEFAULT_PADDING});
}

void FillWindow(QK_Wnd& window, QK_LayoutView* content) {
    auto* layer = new QK_Layer;
    layer->AddChild(content);
    // The layout has to run first, as the window takes its size from the resulting shape of the
    // layer.
    layer->DoLayout();
    window.SetShape(layer->Shape().x, layer->Shape().y);
    window.AddLayer(layer);
}

}  // namespace

QK_ProgressWnd::QK_ProgressWnd(const char* title, QK_Wnd* owner, bool withActionText, int cancelMessage,
                               const char* cancelLabel, QK_Handler* handler)
    : QK_Wnd(title, kNewFrame, false, WND_DIALOG, owner),
      fBar(new QK_ProgressBar(kBarWidth)),
      fCancelMessage(cancelMessage),
      fHandler(handler ? handler : owner) {
    QK_LayoutView* column = NewColumn();
    if (withActionText) {
        fActionText = new QK_DynamicText("", kBarWidth);
        column->AddChild(fActionText);
    }
    column->PushH();
    column->AddChildWithOptions(fBar, ALIGN_CENTER);
    // Zero stands for no cancel message. With neither a handler nor an owner there is nobody to
    // tell, so the button is left out as well.
    if (fCancelMessage != 0 && fHandler) {
        const char* label = cancelLabel ? cancelLabel : AppString("/Windows/ProgressWnd/Cancel=Cancel");
        column->AddChildWithOptions(new QK_Button(label, fCancelMessage), ALIGN_CENTER);
    }
    column->Pop();
    FillWindow(*this, column);
}

void QK_ProgressWnd::Go() {
    CenterOnParentScreen(false);
    Show();
}

void QK_ProgressWnd::SetValue(float fraction) {
    // The flag holds for this scope only, so other redraws keep their usual timing.
    const ScopedValue immediately(QK_ForceImmediateRedraw, true);
    fBar->SetValue(fraction);
    fBar->Redraw();
}

float QK_ProgressWnd::Value() const {
    return fBar->Value();
}

void QK_ProgressWnd::SetActionMessage(const char* text) {
    const ScopedValue immediately(QK_ForceImmediateRedraw, true);
    // Without the action text, which the constructor adds only on request, the call does nothing.
    if (fActionText)
        fActionText->SetValue(text);
}

const char* QK_ProgressWnd::ActionMessage() const {
    return fActionText ? fActionText->Value() : "";
}

void QK_ProgressWnd::HandleMessage(QK_Message* message) {
    // The cancel message goes straight to the handler and does not reach QK_Wnd; the window stays
    // open, and everything else takes the usual path.
    if (fCancelMessage != 0 && message->fWhat == fCancelMessage && fHandler)
        fHandler->HandleMessage(message);
    else
        QK_Wnd::HandleMessage(message);
}

QK_SpinnerWnd::QK_SpinnerWnd(const char* title, const char* text, QK_Wnd* owner, unsigned kind)
    : QK_Wnd(title, kNewFrame, false, kind, owner) {
    QK_LayoutView* column = NewColumn();
    column->AddChildWithOptions(new QK_Spinner(3, 2), ALIGN_CENTER);
    if (text)
        column->AddChildWithOptions(new QK_StaticText(text), ALIGN_CENTER);
    FillWindow(*this, column);
}

void QK_SpinnerWnd::Go() {
    CenterOnParentScreen(true);
    Show();
}
