#include "gui/widgets/qk_scrolling_view.h"

#include <algorithm>
#include <utility>

#include "base/math/numeric.h"
#include "base/message/qk_message.h"
#include "base/util/scope_guard.h"
#include "gfx/draw/qk_graphics.h"
#include "gfx/image/qk_color_ops.h"
#include "gui/widgets/qk_scroll_bar.h"
#include "gui/widgets/widget_paint.h"

namespace {

constexpr int kScrollStep = 32;

int ValueOf(const QK_ScrollBar* bar) {
    return bar ? bar->Value() : 0;
}

bool CanScroll(const QK_ScrollBar* bar) {
    return bar && bar->IsEnabled();
}

/// It keeps the child clear of the rounded corners.
int Margin() {
    constexpr int kLeastMargin = 4;
    return std::max(kLeastMargin, 3 * QK_BaseWidget::BigCornerRadius() / 4);
}

}  // namespace

QK_ScrollingView::QK_ScrollingView(int width, int height, unsigned resizingMode, unsigned scrollBars)
    : QK_BaseWidget(true, resizingMode), fBackgroundColor(QK_ColorOps::WindowBackground) {
    SetShape(width, height);
    const int thickness = QK_ScrollBar::WidgetHeight();
    const bool horizontal = scrollBars == SCROLL_HORIZONTAL || scrollBars == SCROLL_BOTH;
    const bool vertical = scrollBars == SCROLL_VERTICAL || scrollBars == SCROLL_BOTH;
    const int corner = scrollBars == SCROLL_BOTH ? thickness : 0;

    QK_Rect viewport = Inset(Bounds(), Margin(), Margin());
    viewport.right -= thickness;
    viewport.bottom -= horizontal ? thickness : 0;
    fViewport = new QK_View(viewport, FOLLOW_ALL);
    AddChild(fViewport);
    if (horizontal)
        fHorizontalBar = AddBar({0, height - thickness}, width - corner, false);
    if (vertical)
        fVerticalBar = AddBar({width - thickness, 0}, height - corner, true);
    UpdateScrollbars();
}

QK_ScrollBar* QK_ScrollingView::AddBar(QK_Point place, int length, bool vertical) {
    auto* bar = new QK_ScrollBar(length, vertical, vertical ? MSG_VERTICAL_SCROLL : MSG_HORIZONTAL_SCROLL,
                                 FOLLOW_ALL & ~(vertical ? FOLLOW_LEFT : FOLLOW_TOP));
    bar->SetLocation(place.x, place.y);
    AddChild(bar);
    return bar;
}

// The child and the bars

void QK_ScrollingView::AddScrollingChild(QK_View* child, bool) {
    fChild = child;
    fViewport->AddChild(child);
}

void QK_ScrollingView::RemoveScrollingChild() {
    fViewport->RemoveChild(std::exchange(fChild, {}));
}

void QK_ScrollingView::FitBar(QK_ScrollBar* bar, int childLength, int visibleLength) {
    if (!bar)
        return;
    const int excess = std::max(0, childLength - visibleLength);
    if (const bool needed = excess > 0 && IsEnabled(); needed != bar->IsEnabled())
        bar->Enable(needed);
    bar->SetRange(0, excess);
    bar->SetStepSize(kScrollStep, std::max(kScrollStep, visibleLength - kScrollStep));
}

void QK_ScrollingView::UpdateScrollbars() {
    if (!fViewport)
        return;
    const QK_Point size = fChild ? fChild->Shape() : QK_Point();
    FitBar(fHorizontalBar, size.x, fViewport->Width());
    FitBar(fVerticalBar, size.y, fViewport->Height());
    FollowBars();
}

bool QK_ScrollingView::FollowBars() {
    if (!fChild)
        return false;
    const QK_Point old = fChild->Location();
    const QK_Point scrolled(fHorizontalBar ? -fHorizontalBar->Value() : old.x,
                            fVerticalBar ? -fVerticalBar->Value() : old.y);
    if (scrolled == old)
        return false;
    fChild->SetLocation(scrolled.x, scrolled.y);
    RedrawViewport();
    return true;
}

void QK_ScrollingView::OnResize(QK_Point oldSize, QK_Point newSize) {
    QK_BaseWidget::OnResize(oldSize, newSize);
    UpdateScrollbars();
}

void QK_ScrollingView::DoLayout() {
    if (fChild)
        fChild->DoLayout();
    UpdateScrollbars();
}

/// Enabling reaches the bars too, whether they are needed or not.
void QK_ScrollingView::OnEnable(bool) {
    UpdateScrollbars();
    Redraw();
}

// Scrolling

QK_Point QK_ScrollingView::ScrollPosition() const {
    return {ValueOf(fHorizontalBar), ValueOf(fVerticalBar)};
}

void QK_ScrollingView::ScrollTo(QK_ScrollBar* bar, int value) {
    if (bar)
        bar->SetValueWithMessage(value);
}

void QK_ScrollingView::ScrollBy(QK_ScrollBar* bar, int distance) {
    ScrollTo(bar, ValueOf(bar) + distance);
}

void QK_ScrollingView::ScrollToLocation(int x, int y) {
    ScrollTo(fHorizontalBar, x);
    ScrollTo(fVerticalBar, y);
}

void QK_ScrollingView::ScrollToTop() {
    ScrollTo(fVerticalBar, 0);
}

void QK_ScrollingView::ScrollToBottom() {
    ScrollTo(fVerticalBar, INT_MAX);
}

void QK_ScrollingView::HandleMessage(QK_Message* message) {
    if (message->fWhat != MSG_VERTICAL_SCROLL && message->fWhat != MSG_HORIZONTAL_SCROLL)
        QK_BaseWidget::HandleMessage(message);
    else if (!FollowBars())
        RedrawViewport();  // Owners also send these after changing the child.
}

void QK_ScrollingView::OnMouseWheel(float distance, QK_Point, unsigned, QK_Message* message) {
    const auto turn = [this](QK_ScrollBar* bar, float amount) {
        if (CanScroll(bar) && std::abs(amount) > kEpsilon)
            ScrollBy(bar, amount > 0 ? -kScrollStep : kScrollStep);
    };
    const float sideways = message ? message->GetFloat("wheelHorizontalDistance") : 0;
    turn(fVerticalBar, distance);
    turn(fHorizontalBar, std::abs(sideways) > kEpsilon || CanScroll(fVerticalBar) ? sideways : distance);
}

void QK_ScrollingView::OnKeyDown(int key, unsigned, int) {
    if (key == KEY_UP || key == KEY_DOWN)
        ScrollBy(fVerticalBar, key == KEY_UP ? -kScrollStep : kScrollStep);
    else if (key == KEY_LEFT || key == KEY_RIGHT)
        ScrollBy(fHorizontalBar, key == KEY_LEFT ? -kScrollStep : kScrollStep);
}

// Drawing

void QK_ScrollingView::RedrawViewport() {
    QK_Graphics* g = fViewport->ViewGraphics();
    if (!g)
        return;
    g->Clear(fBackgroundColor);
    fViewport->InitBackground();
    fViewport->Refresh();
}

void QK_ScrollingView::InitBackground() {
    const ScopedValue later(fChildrenPaintLater, true);
    QK_BaseWidget::InitBackground();
}

void QK_ScrollingView::RedrawMe(QK_Graphics* g) {
    PaintRect(g, Inset(Bounds(), 2, 0), fBackgroundColor, BigCornerRadius());
    if (fHasOutline)
        PaintRing(g, Inset(Bounds(), 1, 0), BigCornerRadius(), IsEnabled());
    if (!fChildrenPaintLater)
        QK_View::InitBackground();
}
