/*
 * Paints a button with a text and a down arrow, and finds where its popup should open.
 */
#include "gui/widgets/popup_button.h"

#include "gfx/draw/qk_graphics.h"
#include "gfx/font/qk_font.h"
#include "gfx/image/qk_color_ops.h"
#include "gui/widgets/widget_paint.h"

QK_Point PopupButton::OpeningPoint(int x) const {
    QK_Point point(x, Bounds().bottom);
    ViewToWnd(point);
    return point;
}

void PopupButton::PaintButton(QK_Graphics* g, const char* text, int radius, bool down, rgb_color arrowColor) const {
    PaintButtonFace(g, Bounds(), radius, down, IsEnabled());
    const QK_Rect content = down ? Shifted(Bounds(), {1, 1}) : Bounds();
    const int height = Height();
    PaintTriangle(g, {content.right - height / 2.0f, CenterOf(content).y}, height / 7.0f, Pointing::kDown,
                  IsEnabled() ? arrowColor : QK_ColorOps::DisabledText);

    // The right end, as wide as the button is high, is left to the arrow. For content from 0 to
    // 100, a height of 20 and a radius of 4, the text gets 8 to 80 and the arrow is centred at 90.
    const QK_Rect textArea(content.left + 2 * radius, content.top, content.right - height, content.bottom);
    g->SetClipRect(textArea);
    PaintText(g, text, textArea, StartInView(*Font(), text, textArea.Width(), kTextCenter), LabelColor(IsEnabled()));
    g->ClearClipRect();
}
