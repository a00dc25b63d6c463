/*
 * Paints the strip and its close boxes, and works out where each tab appears while one is being
 * dragged. InitBackground paints the inactive visible tabs, then the active one over them, then
 * the lines and area below the row, and last the seam and the chevron. Positions are the resting
 * ones shifted by the state of the drag; the order of the tabs themselves does not change here.
 */
#include <algorithm>

#include "gfx/image/qk_color_ops.h"
#include "gui/widgets/qk_tab_bar.h"
#include "gui/widgets/tab_paint.h"
#include "gui/widgets/widget_paint.h"

/// The dragged tab follows the pointer, and those that it has passed make room for it.
QK_Rect QK_TabBar::ShownTabRect(int index) const {
    const QK_Rect rect = TabRect(index);
    if (!fDrag)
        return rect;
    if (index == fDrag->tab) {
        // Keeps the dragged tab within the row: with its left edge at 60, a distance of -100 is
        // cut to -60, and the tab stops at 0.
        const int roomToTheRight = std::max(0, TabLeft(CountVisibleTabs()) - rect.right);
        return Shifted(rect, {std::clamp(fDrag->distance, -rect.left, roomToTheRight), 0});
    }
    const int target = DropTarget();
    // If tab 1 is dragged to place 3, tabs 2 and 3 move left by the pitch of tab 1, while 0 and 4
    // stay put.
    if (index < std::min(fDrag->tab, target) || index > std::max(fDrag->tab, target))
        return rect;
    const int pitch = fTabs[fDrag->tab].pitch;
    return Shifted(rect, {index < fDrag->tab ? pitch : -pitch, 0});
}

void QK_TabBar::DrawCloseBox(QK_Rect tab, QK_Graphics* g) const {
    const QK_Rect box = CloseBoxIn(tab);
    if (fClosePressed && fInsideCloseBox) {
        PaintRect(g, box, QK_ColorOps::WidgetMark, 1);
        return;
    }
    PaintRect(g, box, QK_ColorOps::WidgetShadow, 1);
    PaintFrame(g, box, QK_ColorOps::WidgetOutline, 1);
    PaintRect(g, Inset(box, 3, 3), QK_ColorOps::WidgetOutline, 1);
    const QK_Rect cross = Inset(box, 2, 2);
    for (const auto& [fromY, toY] : {std::pair(cross.top, cross.bottom), std::pair(cross.bottom, cross.top)})
        PaintStroke(g, QK_Vector2(cross.left, fromY), QK_Vector2(cross.right, toY), 1, QK_ColorOps::Text);
}

void QK_TabBar::PaintTab(QK_Graphics* g, int index) const {
    constexpr int kLabelInset = 22;
    QK_Rect rect = ShownTabRect(index);
    PaintTabPlate(g, rect, index == fActive);
    if (index == fHoverTab)
        DrawCloseBox(rect, g);
    // The label makes room for a close box on every tab, not just the hovered one, so that it does
    // not jump as the pointer passes.
    if (fCloseMessage != 0)
        rect.left += kLabelInset;
    PaintText(g, fTabs[index].label, rect, fCloseMessage != 0 ? kTextLeft : kTextCenter, QK_ColorOps::Text);
}

void QK_TabBar::InitBackground() {
    QK_Graphics* g = BeginTabPainting(*this, fBackgroundColor);
    if (!g)
        return;
    const int visible = CountVisibleTabs();
    for (int index = 0; index < visible; ++index) {
        if (index != fActive)
            PaintTab(g, index);
    }
    // False when the active tab is among the hidden ones, and also when there are no tabs, as
    // fActive is then not below 0.
    if (fActive < visible)
        PaintTab(g, fActive);
    PaintHLine(g, 0, Width() - 1, TabHeight(), QK_ColorOps::WidgetOutline);
    PaintHLine(g, 0, Width() - 1, TabHeight() + 1, QK_ColorOps::WidgetShadow);
    PaintRect(g, {0, TabHeight() + 2, Width() - 1, Height() - 1}, fBackgroundColor);
    if (fActive < visible)
        PaintTabSeam(g, ShownTabRect(fActive));
    if (visible < CountTabs())
        PaintImage(g, Chevron(), ChevronRect().LeftTop());
    QK_View::InitBackground();
}
