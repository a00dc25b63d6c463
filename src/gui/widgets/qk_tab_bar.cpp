#include "gui/widgets/qk_tab_bar.h"

#include <algorithm>

#include "base/message/qk_message.h"
#include "base/util/list_algorithms.h"
#include "gfx/image/qk_color_ops.h"
#include "gui/widgets/qk_menu.h"
#include "gui/widgets/tab_paint.h"
#include "gui/window/qk_app.h"

namespace {

constexpr int kChevronMargin = 8;

}  // namespace

QK_TabBar::QK_TabBar(int message, unsigned resizingMode, int closeMessage)
    : QK_View(resizingMode),
      fBackgroundColor(QK_ColorOps::WindowBackground),
      fMessage(message),
      fCloseMessage(closeMessage) {}

QK_TabBar::~QK_TabBar() = default;

// The tabs

int QK_TabBar::PitchFor(const char* label) const {
    constexpr int kRoomForCloseBox = 23;
    return TabPitch(label) + (fCloseMessage != 0 ? kRoomForCloseBox : 0);
}

int QK_TabBar::AddTab(const char* label, int tag) {
    fTabs.push_back({label, tag, PitchFor(label)});
    return CountTabs() - 1;
}

/// The indices that the pointer has had to do with mean nothing now.
void QK_TabBar::ForgetPointer() {
    fHoverTab = -1;
    fClosePressed = false;
    fDrag.reset();
}

void QK_TabBar::RemoveTab(int index) {
    if (!HasIndex(index))
        return;
    fTabs.erase(fTabs.begin() + index);
    if (index <= fActive)
        fActive = std::max(0, fActive - 1);
    ForgetPointer();
}

void QK_TabBar::RemoveAllTabs() {
    fTabs.clear();
    ForgetPointer();
}

void QK_TabBar::Repaint() {
    InitBackground();
    Refresh();
}

void QK_TabBar::ActivateTab(int index) {
    fActive = std::max(0, std::min(index, CountTabs() - 1));
    Repaint();
    ClearLayerFocus(*this);
}

void QK_TabBar::MoveTab(int from, int to) {
    const WeakPtr<QK_TabBar> self = this;
    if (!HasIndex(from) || !HasIndex(to))
        return;
    MoveItem(fTabs, from, to);
    if (from != to && fMovedMessage != 0) {
        QK_Message message(fMovedMessage);
        message.SetPtr("tabbar", this);
        SendMessage(&message);
    }
    if (self)
        ActivateTab(to);
}

void QK_TabBar::SetTabLabel(int index, const char* label) {
    if (!HasIndex(index))
        return;
    fTabs[index].pitch = PitchFor(label);
    fTabs[index].label = QK_String(label);
    Repaint();
}

// Tags

int QK_TabBar::TagForTab(int index) const {
    return HasIndex(index) ? fTabs[index].tag : 0;
}

int QK_TabBar::TabIndexForTag(int tag) const {
    const auto found = std::ranges::find(fTabs, tag, &Tab::tag);
    return found == fTabs.end() ? -1 : static_cast<int>(found - fTabs.begin());
}

void QK_TabBar::SetTagForTab(int tag, int index) {
    if (HasIndex(index))
        fTabs[index].tag = tag;
}

void QK_TabBar::ActivateTabWithTag(int tag, bool bringToFront) {
    if (const int index = TabIndexForTag(tag); index >= 0)
        ShowTab(index, bringToFront);
}

void QK_TabBar::ShowTab(int index, bool bringToFront) {
    if (bringToFront && fMovable && index >= CountVisibleTabs())
        MoveTab(index, 0);
    else
        ActivateTab(index);
}

// Geometry

int QK_TabBar::TabLeft(int index) const {
    int left = 1;
    for (int i = 0; i < index; ++i)
        left += fTabs[i].pitch;
    return left;
}

QK_Rect QK_TabBar::TabRect(int index) const {
    return HasIndex(index) ? TabRectAt(TabLeft(index), fTabs[index].pitch) : QK_Rect();
}

QK_Rect QK_TabBar::CloseBoxIn(const QK_Rect& tab) {
    constexpr int kSide = 12;
    constexpr int kInset = 6;
    return RectAt({tab.left + kInset, (TabHeight() - kSide) / 2 + 1}, {kSide, kSide});
}

const QK_image* QK_TabBar::Chevron() {
    return QK_App::gApp->ResourceImage("chevron");
}

QK_Rect QK_TabBar::ChevronRect() const {
    const QK_Point size = Chevron()->Bounds().Size();
    return RectAt({Width() - kChevronMargin - size.x, (TabHeight() - size.y) / 2}, size);
}

int QK_TabBar::CountVisibleTabs() const {
    if (TabLeft(CountTabs()) < Width())
        return CountTabs();
    int count = 0;
    while (count < CountTabs() && TabRect(count).right < ChevronRect().left - kChevronMargin)
        ++count;
    return count;
}

QK_Point QK_TabBar::PreferredSize() {
    return {TabLeft(CountTabs()) + (fTabs.empty() ? 1 : 3), TabHeight() + 2};
}

void QK_TabBar::DoLayout() {
    const QK_Point size = PreferredSize();
    SetShape(size.x, size.y);
    ActivateTab(fActive);
}
