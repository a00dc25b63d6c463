/*
 * Paints the bar's background and its two texts into the view's own graphics. The setters store a
 * text, redraw the whole bar and refresh it; the right text is placed first, and the left one gets
 * the room that remains.
 */
#include "app/shell/status_bar.h"

#include "gfx/draw/qk_graphics.h"
#include "gfx/font/qk_font.h"
#include "gfx/image/qk_color_ops.h"
#include "gui/widgets/qk_base_widget.h"
#include "gui/widgets/widget_paint.h"
#include "gui/window/qk_app.h"

namespace {

constexpr int kMargin = 4;
constexpr int kRightIndent = 12;

}  // namespace

StatusBar::StatusBar(QK_Rect frame, bool atBottom)
    : QK_View(frame, FOLLOW_LEFT | FOLLOW_RIGHT | (atBottom ? FOLLOW_BOTTOM : FOLLOW_TOP)) {}

void StatusBar::SetTextLeft(const char* text) {
    fLeft = text;
    DrawMe();
    Refresh();
}

void StatusBar::SetTextRight(const char* text) {
    fRight = text;
    DrawMe();
    Refresh();
}

void StatusBar::DrawMe() {
    QK_Graphics* g = ViewGraphics();
    // Without graphics a new text is only stored, and a later DrawMe paints it.
    if (!g)
        return;
    g->Clear(QK_ColorOps::WidgetFill);
    PaintFrame(g, Bounds(), QK_ColorOps::WidgetOutline);
    PaintFrame(g, Bounds(), QK_ColorOps::WidgetOutline, QK_BaseWidget::TinyCornerRadius());

    g->SetFont(QK_App::gRegularFont);
    QK_Rect area = Inset(Bounds(), kMargin, 0);
    area.right -= kRightIndent;
    PaintText(g, fRight, area, kTextRight, QK_ColorOps::Text);
    // In a bar 400 wide with a right text of 60, the area runs from 4 to 384, and the left text
    // ends at 320.
    area.right -= QK_App::gRegularFont->StringWidth(fRight) + kMargin;
    if (!area.IsNormal())
        return;
    // The clip keeps a long left text from running under the right one.
    g->SetClipRect(area);
    PaintText(g, fLeft, area, StartInView(*QK_App::gRegularFont, fLeft, area.Width()), QK_ColorOps::Text);
    g->ClearClipRect();
}
