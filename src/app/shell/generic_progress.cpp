/*
 * Builds, paints and drives a small box with a progress bar and an optional Cancel button. Long
 * work calls GenericProgressProc, which finds the box through the static This and passes the
 * fraction on. When told that the work is done, the box leaves its window and deletes itself. The
 * constructor sets This and the destructor clears it, so the callback does not reach a deleted
 * box.
 */
#include "app/shell/generic_progress.h"

#include "base/message/qk_message.h"
#include "base/text/app_strings.h"
#include "gfx/image/qk_color_ops.h"
#include "gui/widgets/qk_button.h"
#include "gui/widgets/qk_progress_bar.h"
#include "gui/widgets/qk_static_text.h"
#include "gui/widgets/widget_paint.h"
#include "gui/window/qk_wnd.h"

namespace {

constexpr int kMargin = 16;
constexpr int kGap = 8;
constexpr int kBarWidth = 368;
constexpr int kBarTop = 32;
constexpr int kHeight = 72;
/// Less progress than this is not worth a trip to the screen.
constexpr float kVisibleStep = 0.01f;

}  // namespace

GenericProgress::GenericProgress(const char* caption, QK_Wnd* window, int cancelMessage, QK_Handler* handler)
    : fBar(new QK_ProgressBar(kBarWidth)), fCancelMessage(handler ? cancelMessage : 0), fHandler(handler) {
    const auto place = [this](QK_View* view, int x, int y) {
        view->SetLocation(x, y);
        AddChild(view);
    };
    QK_Button* cancel = fCancelMessage ? new QK_Button(AppString("/Strings/Cancel=Cancel"), fCancelMessage) : nullptr;
    // Without Cancel this is 368 + 2 * 16 = 400; the button adds its own width and a gap of 8.
    const int width = kBarWidth + 2 * kMargin + (cancel ? kGap + cancel->Width() : 0);
    SetLocation(window->Bounds().Width() / 2 - width / 2, window->Bounds().Height() / 2 - kHeight / 2);
    SetShape(width, kHeight);
    place(new QK_StaticText(caption), kMargin, kMargin);
    place(fBar, kMargin, kBarTop);
    if (cancel)
        place(cancel, kMargin + kBarWidth + kGap, kBarTop);
    This = this;
}

void GenericProgress::ShowOver(QK_Wnd* window) {
    constexpr bool kFloating = true;
    constexpr bool kLeaveFocus = true;
    window->AddLayer(this, kFloating, kLeaveFocus);
}

GenericProgress::~GenericProgress() {
    // A newer box may have taken This over, and must stay reachable when an older one goes.
    if (This == this)
        This = nullptr;
}

void GenericProgress::InitBackground() {
    if (QK_Graphics* g = LayerGraphics()) {
        PaintGradient(g, Bounds(), QK_ColorOps::BoxGradient1, QK_ColorOps::BoxGradient2);
        PaintBevel(g, Inset(Bounds(), 1, 1), QK_ColorOps::WidgetHighlight, QK_ColorOps::WidgetShadow);
        PaintFrame(g, Bounds(), QK_ColorOps::WidgetOutline, QK_BaseWidget::TinyCornerRadius());
    }
    QK_Layer::InitBackground();
}

void GenericProgress::UpdateProgress(bool done, float fraction) {
    fBar->SetValue(fraction);
    fBar->Redraw();
    // After 0.30 was shown, 0.305 only sets the bar, while 0.32 refreshes at once. A fraction that
    // falls back forces no refresh until it passes the highest one shown.
    if (Window() && fraction > fShownFraction + kVisibleStep) {
        fShownFraction = fraction;
        RefreshNow();
    }
    if (!done)
        return;
    if (Window())
        Window()->RemoveLayer(this);
    // No member may be touched after this, and callers must not use their pointer once they have
    // passed done.
    delete this;
}

void GenericProgress::HandleMessage(QK_Message* message) {
    // Zero stands for no Cancel button, and fHandler may then be null, so a message numbered 0
    // must not get through to it.
    if (fCancelMessage != 0 && message->fWhat == fCancelMessage)
        fHandler->HandleMessage(message);
    else
        QK_Layer::HandleMessage(message);
}

void GenericProgressProc(bool done, float fraction) {
    // A box that is on no window gets nothing from here, not even the done that would delete it.
    if (GenericProgress::This && GenericProgress::This->Window())
        GenericProgress::This->UpdateProgress(done, fraction);
}
