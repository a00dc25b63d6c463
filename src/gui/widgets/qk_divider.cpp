#include "gui/widgets/qk_divider.h"

#include "gfx/draw/qk_graphics.h"
#include "gfx/image/qk_color_ops.h"
#include "gui/widgets/widget_paint.h"

QK_Divider::QK_Divider(bool vertical, unsigned resizingMode) : QK_BaseWidget(true, resizingMode), fVertical(vertical) {
    constexpr int kThickness = 2;
    SetShape(vertical ? kThickness : WidgetHeight(), vertical ? WidgetHeight() : kThickness);
}

void QK_Divider::RedrawMe(QK_Graphics* g) {
    constexpr int kMargin = 8;
    const auto marginFor = [](int length) { return length > 2 * kMargin + 2 ? kMargin : 0; };
    const QK_Rect span = Inset(Bounds(), marginFor(Width()), marginFor(Height()));
    if (fVertical) {
        PaintVLine(g, span.top, span.bottom, Width() / 2 - 1, QK_ColorOps::WidgetShadow);
        PaintVLine(g, span.top, span.bottom, Width() / 2, QK_ColorOps::WidgetFill);
    } else {
        PaintHLine(g, span.left, span.right, Height() / 2 - 1, QK_ColorOps::WidgetShadow);
        PaintHLine(g, span.left, span.right, Height() / 2, QK_ColorOps::WidgetFill);
    }
}
