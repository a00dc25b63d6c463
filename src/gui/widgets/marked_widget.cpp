/*
 * Measures and paints the parts common to widgets with a mark beside a label.
 */
#include "gui/widgets/marked_widget.h"

#include "gfx/draw/qk_graphics.h"
#include "gfx/font/qk_font.h"
#include "gfx/image/qk_color_ops.h"
#include "gui/widgets/widget_paint.h"

namespace {

constexpr int kLabelMargin = 4;

}  // namespace

MarkedWidget::MarkedWidget(const char* label, int message, unsigned resizingMode)
    : PressableWidget(resizingMode),
      fLabel(label),
      fMessage(message),
      fMarkSize(WidgetHeight() / 2 + WidgetHeight() / 6) {
    // The label has a margin on both sides. At a height of 24 the mark is 12 + 4 = 16 wide, so a
    // label of 50 makes the widget 16 + 50 + 8 = 74 wide.
    SetShape(fMarkSize + Font()->StringWidth(fLabel) + 2 * kLabelMargin, WidgetHeight());
}

QK_Rect MarkedWidget::MarkRect() const {
    return RectAt({0, Height() / 2 - fMarkSize / 2}, {fMarkSize, fMarkSize});
}

rgb_color MarkedWidget::MarkColor() const {
    return WithAlpha(QK_ColorOps::WidgetMark, IsEnabled() ? 255 : 128);
}

void MarkedWidget::PaintLabel(QK_Graphics* g) const {
    QK_Rect rect = Bounds();
    rect.left = fMarkSize + kLabelMargin;
    PaintText(g, fLabel, rect, kTextLeft, LabelColor(IsEnabled()));
}
