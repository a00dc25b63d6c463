/*
 * Shows a colour in a well and lets the user change it through a modal picker. The picker reports
 * to a Relay, which hands each colour to ReportColor, and that stores it and sends the swatch's
 * message. A receiver may destroy the swatch, so DoGetColor and ReplayPick hold a weak pointer and
 * test it before they use the swatch again.
 */
#include "gui/widgets/qk_color_swatch.h"

#include "base/message/qk_message.h"
#include "gfx/draw/qk_graphics.h"
#include "gui/widgets/checkerboard.h"
#include "gui/widgets/qk_color_picker.h"
#include "gui/widgets/widget_paint.h"
#include "gui/window/qk_wnd.h"

/// Brings the picker's colours to a swatch for as long as that lives, whoever the swatch's own handler is.
class QK_ColorSwatch::Relay : public QK_Handler {
public:
    explicit Relay(QK_ColorSwatch* swatch) : fSwatch(swatch) {}

    void HandleMessage(QK_Message* message) override {
        if (fSwatch)
            fSwatch->ReportColor(message->GetColor("color"));
    }

private:
    WeakPtr<QK_ColorSwatch> fSwatch;
};

QK_ColorSwatch::QK_ColorSwatch(rgb_color color, int message, bool allowAlpha, unsigned resizingMode)
    : QK_BaseWidget(true, resizingMode), fMessage(message), fAllowsAlpha(allowAlpha) {
    constexpr QK_Point kSize(48, 32);
    SetValue(color);
    SetShape(kSize.x, kSize.y);
}

void QK_ColorSwatch::SetValue(rgb_color color) {
    fColor = fAllowsAlpha ? color : WithAlpha(color, 255);
    Redraw();
}

void QK_ColorSwatch::ReportColor(rgb_color color) {
    SetValue(color);
    QK_Message message(fMessage);
    // Sends the stored colour and not the argument, so that alpha is 255 where it is not allowed.
    message.Set("color", fColor);
    if (fMessage != 0)
        SendMessage(&message);
}

void QK_ColorSwatch::HandleMessage(QK_Message* message) {
    // The swatch's own message sets the colour without a report and is then passed on; if it holds
    // no colour, it ends here.
    if (message->fWhat == fMessage) {
        if (!message->HasKey("color"))
            return;
        SetValue(message->GetColor("color"));
    }
    QK_BaseWidget::HandleMessage(message);
}

void QK_ColorSwatch::ReplayPick(rgb_color oldColor, int afterMessage) {
    const WeakPtr<QK_ColorSwatch> self = this;
    const rgb_color newColor = fColor;
    // After a pick from red to blue the owner receives red, `after`, and then blue. Blue is stored
    // without a report before `after` goes out, so that whoever asks for the value by then gets
    // the new colour.
    ReportColor(oldColor);
    if (!self)
        return;
    SetValue(newColor);
    SendMessage(afterMessage);
    if (self)
        ReportColor(newColor);
}

void QK_ColorSwatch::DoGetColor() {
    const WeakPtr<QK_ColorSwatch> self = this;
    if (fModalMessages)
        SendMessage(fModalMessages->before);
    if (!self)
        return;

    // Read only after `before` was sent, since its receiver may have changed the colour.
    const rgb_color oldColor = fColor;
    // The picker is given this object's address, so it has to last until DoModal returns.
    Relay relay(this);
    auto* picker = new QK_ColorPicker(fColor, fAllowsAlpha, &relay, fMessage, Window());
    picker->SetContsantMessages(fConstantMessages);
    const bool confirmed = picker->DoModal() == MSG_OK;
    if (!self)
        return;

    SetValueChanged(true);
    if (Window())
        Window()->SetFocus();
    if (fModalMessages && confirmed)
        ReplayPick(oldColor, fModalMessages->after);
    else if (fModalMessages)
        SendMessage(fModalMessages->after);
}

void QK_ColorSwatch::OnMouseUp(QK_Point where, unsigned, unsigned, QK_Message*) {
    if (IsEnabled() && Bounds().Contains(where))
        DoGetColor();
}

void QK_ColorSwatch::RedrawMe(QK_Graphics* g) {
    const Checkerboard board = Checkerboard::Under(fColor);
    PaintRect(g, Inset(Bounds(), 1, 1), board.first, BigCornerRadius());
    // The pixels that this has covered whole are the inside of the well.
    const QK_image* image = g->Image();
    for (int y = 0; y < image->height; ++y) {
        Pixel32* row = image->Row32(y);
        for (int x = 0; x < image->width; ++x) {
            // Pixels blended at the rounded edge differ from the first colour and so stay as they
            // are.
            if (row[x].Color() == board.first)
                row[x] = board.At(x, y);
        }
    }
    PaintRing(g, Bounds(), BigCornerRadius(), IsEnabled());
}
