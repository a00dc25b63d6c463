/*
 * Paints a menu into its layer: DrawMe lays down the background and column lines, then DrawItem
 * puts each item on top. Fonts, columns and item places come from LayOut, so the menu must have
 * been laid out by Go before.
 */
#include "gui/widgets/qk_menu.h"

#include "gfx/draw/qk_graphics.h"
#include "gfx/image/qk_color_ops.h"
#include "gui/widgets/widget_paint.h"
#include "gui/window/qk_app.h"

namespace {

constexpr int kLabelIndent = 16;
constexpr int kDividerMargin = 8;
constexpr int kColumnLineMargin = 4;

void PaintCheckMark(QK_Graphics* g, const QK_Rect& item, rgb_color color) {
    constexpr float kWidth = 1.75f;
    // The corner is the mark's lowest point. For an item at 2, 2 and 20 high it is 7, 15, with
    // strokes to 5, 13 and 13, 9, left of the label at 18.
    const QK_Vector2 corner(item.left + 5, item.top + item.Height() / 2 + 3);
    PaintStroke(g, corner + QK_Vector2(-2, -2), corner, kWidth, color);
    PaintStroke(g, corner, corner + QK_Vector2(6, -6), kWidth, color);
}

}  // namespace

void QK_Menu::DrawItem(QK_Graphics* g, int index) const {
    const Item& item = fItems[index];
    const QK_Rect rect = ItemRect(index);
    const int height = rect.Height();
    if (item.label.IsEmpty()) {
        const QK_Rect span = Inset(rect, kDividerMargin, 0);
        PaintHLine(g, span.left, span.right, rect.top + height / 2, QK_ColorOps::WidgetShadow);
        PaintHLine(g, span.left, span.right, rect.top + height / 2 + 1, QK_ColorOps::WidgetHighlight);
        return;
    }

    // The tick count is 0 unless the item flashes. Ticks 1 to 4 then show it off, on, off, on, and
    // the fifth closes the menu.
    const bool highlighted = index == fHighlight && fFlashTicks % 2 == 0;
    if (highlighted)
        PaintSelection(g, rect);
    const rgb_color color = highlighted ? QK_ColorOps::SelectedText : LabelColor(item.enabled);
    const QK_Rect textRect(rect.left + kLabelIndent, rect.top, rect.right - kLabelIndent / 4, rect.bottom);
    g->SetFont(fFont);
    PaintText(g, item.label, textRect, kTextLeft, color);
    if (item.shortcut != 0) {
        g->SetFont(QK_App::gRegularFont);
        PaintText(g, ShortcutText(item.shortcut, item.modifiers), textRect, kTextRight, color);
    }
    if (item.checked)
        PaintCheckMark(g, rect, color);
    if (item.submenu)
        PaintTriangle(g, {rect.right - height / 2.0f, CenterOf(rect).y}, height / 5.0f, Pointing::kRight, color);
}

void QK_Menu::DrawMe() {
    QK_Graphics* g = LayerGraphics();
    if (!g)
        return;
    g->Clear(QK_ColorOps::WidgetFill);
    PaintFrame(g, Bounds(), QK_ColorOps::WidgetOutline);
    const QK_Rect span = Inset(Bounds(), 0, kColumnLineMargin);
    for (int column = 1; column < fColumns; ++column) {
        // Each pair straddles a column's edge: with columns 100 wide, at 99 and 100.
        PaintVLine(g, span.top, span.bottom, column * fColumnWidth - 1, QK_ColorOps::WidgetShadow);
        PaintVLine(g, span.top, span.bottom, column * fColumnWidth, QK_ColorOps::WidgetHighlight);
    }
    for (int index = 0; index < CountItems(); ++index)
        DrawItem(g, index);
}
