#include "gui/widgets/qk_radio_button.h"

#include "base/message/qk_message.h"
#include "gfx/draw/qk_graphics.h"
#include "gfx/image/qk_color_ops.h"
#include "gui/widgets/widget_paint.h"

void QK_RadioButton::SetValue(bool value) {
    fValue = value;
    Redraw();
    if (value)
        UncheckSiblings();
}

void QK_RadioButton::UncheckSiblings() {
    QK_Message uncheck(MSG_UNCHECK_RADIO);
    for (int index = 0; Parent() && index < Parent()->CountChildren(); ++index) {
        // Any other view would pass the message on, and so would SendMessage of a button that has a handler.
        auto* sibling = dynamic_cast<QK_RadioButton*>(Parent()->GetChild(index));
        if (sibling && sibling != this)
            sibling->HandleMessage(&uncheck);
    }
}

void QK_RadioButton::HandleMessage(QK_Message* message) {
    if (message->fWhat == MSG_UNCHECK_RADIO)
        SetValue(false);
    else
        MarkedWidget::HandleMessage(message);
}

void QK_RadioButton::OnClick(unsigned) {
    SetValue(true);
    ReportChange(fMessage);
}

void QK_RadioButton::RedrawMe(QK_Graphics* g) {
    const QK_Rect circle = MarkRect();
    const rgb_color light = QK_ColorOps::WidgetHighlight;
    const rgb_color dark = QK_ColorOps::WidgetShadow;
    // The rim shades from top to bottom: the circle looks sunken, and rises while it is pressed.
    PaintGradient(g, circle, IsPressed() ? light : dark, IsPressed() ? dark : light, kFullyRound);
    PaintRect(g, Inset(circle, 2, 2), QK_ColorOps::WidgetFill, kFullyRound);
    if (IsEnabled())
        PaintFrame(g, circle, QK_ColorOps::WidgetOutline, kFullyRound);
    if (fValue)
        PaintRect(g, Inset(circle, 3, 3), MarkColor(), kFullyRound);
    PaintLabel(g);
}
