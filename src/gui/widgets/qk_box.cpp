#include "gui/widgets/qk_box.h"

#include <algorithm>

#include "gfx/draw/qk_graphics.h"
#include "gfx/font/qk_font.h"
#include "gfx/image/qk_color_ops.h"
#include "gui/widgets/widget_paint.h"
#include "gui/window/qk_app.h"

namespace {

constexpr int kMargin = 8;
constexpr int kBorderThickness = 2;
constexpr int kGapBesideTitle = 4;

}  // namespace

QK_Box::QK_Box(const char* title, unsigned resizingMode) : QK_BaseWidget(false, resizingMode), fTitle(title) {
    SetFont(QK_App::gBoldFont);
}

QK_Point QK_Box::BorderSize() const {
    return {2 * kMargin, Font()->FontHeight() + 2 * kMargin};
}

QK_Point QK_Box::PreferredSize() {
    const int titleWidth = Font()->StringWidth(fTitle);
    QK_View* child = OnlyChild();
    if (!child)
        return BorderSize() + QK_Point(titleWidth, 0);
    const QK_Point content = child->PreferredSize();
    return BorderSize() + QK_Point(std::max(content.x, titleWidth + 2 * kMargin), content.y);
}

void QK_Box::PlaceChild() {
    OnlyChild()->SetLocation(kMargin, Font()->FontHeight() + kMargin);
}

void QK_Box::DoLayout() {
    QK_View* child = OnlyChild();
    if (!child) {
        QK_BaseWidget::DoLayout();
        return;
    }
    child->DoLayout();
    const QK_Point content = child->PreferredSize();
    child->SetShapeEventless(content.x, content.y);
    const QK_Point size = PreferredSize();
    SetShapeEventless(size.x, size.y);
    PlaceChild();
}

void QK_Box::DoReLayout() {
    if (QK_View* child = OnlyChild()) {
        const QK_Point content = Shape() - BorderSize();
        child->SetShapeEventless(content.x, content.y);
        PlaceChild();
    }
    QK_BaseWidget::DoReLayout();
}

void QK_Box::RedrawMe(QK_Graphics* g) {
    const int radius = BigCornerRadius();
    QK_Rect frame = Bounds();
    frame.top += Font()->FontHeight() / 2;
    PaintGradient(g, frame, QK_ColorOps::BoxGradient1, QK_ColorOps::BoxGradient2, radius);

    const int titleLeft = radius + 6;
    const int titleRight = titleLeft + std::min(Font()->StringWidth(fTitle), Width() - 2 * kMargin) + 2;
    const int middle = Height() / 2;
    const QK_Rect borderParts[] = {{0, middle, Width(), Height()},
                                   {0, 0, fTitle.IsEmpty() ? Width() : titleLeft - kGapBesideTitle, middle},
                                   {titleRight + kGapBesideTitle, 0, Width(), middle}};
    for (const QK_Rect& part : borderParts) {
        g->SetClipRect(part);
        PaintFrame(g, frame, QK_ColorOps::BoxOutline, radius, kBorderThickness);
    }
    g->SetClipRect({titleLeft, 0, titleRight, Height()});
    PaintText(g, fTitle, {titleLeft, 0, titleRight, 2 * frame.top + 1}, kTextLeft, QK_ColorOps::Text);
    g->ClearClipRect();
}
