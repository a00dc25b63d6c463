/*
 * Shows one page at a time below a row of tabs, and owns them all. Clicks, names and layout all
 * switch pages through ActivateTab, which makes the chosen page child 0, places it and repaints
 * the background. An added tab shows its page only once the layout or a caller activates it. The
 * panel is sized for the largest page, so switching does not resize it.
 */
#include "gui/widgets/qk_tab_view.h"

#include <algorithm>

#include "gfx/image/qk_color_ops.h"
#include "gui/widgets/qk_base_widget.h"
#include "gui/widgets/tab_paint.h"
#include "gui/widgets/widget_paint.h"

namespace {

/// Around a page, and at both ends of the tabs.
constexpr int kMargin = 8;

}  // namespace

void QK_TabView::AddTab(const char* label, QK_View* page) {
    fTabs.push_back({label, std::unique_ptr<QK_View>(page), TabPitch(label)});
}

const char* QK_TabView::TabLabel(int index) const {
    return index >= 0 && index < CountTabs() ? fTabs[index].label.Buffer() : nullptr;
}

void QK_TabView::ActivateTab(int index) {
    // The focus is cleared first, even if there are no tabs. When ClearLayerFocus returns false,
    // no member is touched any more.
    if (!ClearLayerFocus(*this) || fTabs.empty())
        return;
    fActive = std::clamp(index, 0, CountTabs() - 1);
    // The old page stays alive in fTabs. It has to go before the new one is added, because
    // PlacePage takes child 0 for the page.
    RemoveChild(GetChild(0));
    AddChild(fTabs[fActive].page.get());
    PlacePage();
    InitBackground();
    Refresh();
}

void QK_TabView::ActivateTabName(const char* label, int fallback) {
    // A null label matches no tab and so leads to the fallback; if that is out of range too, the
    // active page stays.
    const auto found = std::ranges::find_if(fTabs, [label](const Tab& tab) { return label && tab.label == label; });
    if (found != fTabs.end())
        ActivateTab(static_cast<int>(found - fTabs.begin()));
    else if (TabLabel(fallback))
        ActivateTab(fallback);
}

// Layout

int QK_TabView::TabLeft(int index) const {
    int left = kMargin;
    for (int i = 0; i < index; ++i)
        left += fTabs[i].pitch;
    return left;
}

QK_Point QK_TabView::PreferredSize() {
    QK_Point largest(1, 1);
    for (const Tab& tab : fTabs) {
        const QK_Point size = tab.page->PreferredSize();
        largest = {std::max(largest.x, size.x), std::max(largest.y, size.y)};
    }
    // TabLeft of the count is the end of the last tab. Pitches of 50 and 70 give 8 + 120 + 2 + 8 =
    // 138, which wins over a page 100 wide with its margins, 116.
    const int rowWidth = TabLeft(CountTabs()) + (fTabs.empty() ? 0 : 2) + kMargin;
    return {std::max(largest.x + 2 * kMargin, rowWidth), largest.y + TabHeight() + 2 * kMargin};
}

void QK_TabView::PlacePage() {
    // A page of 200 in a width of 300 starts at 50; one too wide to be centred starts at the
    // margin.
    if (QK_View* page = GetChild(0))
        page->SetLocation(std::max(kMargin, (Width() - page->Width()) / 2), TabHeight() + kMargin);
}

void QK_TabView::DoLayout() {
    // Pages are laid out before their sizes are asked for, hidden ones included. ActivateTab
    // follows the resizing, as it centres the page in the new width.
    for (const Tab& tab : fTabs)
        tab.page->DoLayout();
    const QK_Point size = PreferredSize();
    SetShapeEventless(size.x, size.y);
    ActivateTab(fActive);
}

void QK_TabView::DoReLayout() {
    QK_View::DoReLayout();
    PlacePage();
}

void QK_TabView::OnMouseDown(QK_Point where, unsigned button, unsigned modifiers, QK_Message* message) {
    const WeakPtr<QK_TabView> self = this;
    QK_View::OnMouseDown(where, button, modifiers, message);
    if (!self || where.y >= TabHeight())
        return;
    for (int index = 0; index < CountTabs(); ++index) {
        if (where.x > TabLeft(index) + 1 && where.x <= TabLeft(index + 1)) {
            ActivateTab(index);
            return;
        }
    }
}

// Drawing

void QK_TabView::PaintTabs(QK_Graphics* g) const {
    const auto rectOf = [this](int index) { return TabRectAt(TabLeft(index), fTabs[index].pitch); };
    for (int index = 0; index < CountTabs(); ++index) {
        PaintTabPlate(g, rectOf(index), index == fActive);
        PaintText(g, fTabs[index].label, rectOf(index), kTextCenter, QK_ColorOps::Text);
    }
    const int radius = QK_BaseWidget::BigCornerRadius();
    // The panel stops a row short of the bottom to leave that row to the shadow, which lies one
    // pixel lower. The outline is painted over the shadow, and the seam over the outline.
    const QK_Rect panel(0, TabHeight(), Width() - 1, Height() - 2);
    const QK_Rect shadow = Shifted(Inset(panel, 1, 0), {0, 1});
    PaintRect(g, panel, QK_ColorOps::TabBackground, radius);
    PaintFrame(g, shadow, QK_ColorOps::WidgetShadow, radius);
    PaintFrame(g, panel, QK_ColorOps::WidgetOutline, radius);
    if (!fTabs.empty())
        PaintTabSeam(g, rectOf(fActive));
}

void QK_TabView::InitBackground() {
    if (QK_Graphics* g = BeginTabPainting(*this, QK_ColorOps::WindowBackground))
        PaintTabs(g);
    QK_View::InitBackground();
}
