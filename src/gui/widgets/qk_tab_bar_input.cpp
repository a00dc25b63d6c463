/*
 * Turns the mouse, and choices in the menu of hidden tabs, into activating, dragging and closing
 * tabs. A press begins either a close-box press or a drag, moves update the drag or the hover, and
 * the release ends in MoveTab or in the close message. Closing is only a request to the owner,
 * with the index of the tab. The handlers hold a weak pointer across calls that can run other
 * code, and touch no member once the bar is gone.
 */
#include <cstdlib>

#include "base/message/qk_message.h"
#include "gui/widgets/qk_menu.h"
#include "gui/widgets/qk_tab_bar.h"
#include "gui/widgets/tab_paint.h"

namespace {

constexpr int kHiddenTabChosen = MSG_INNER_CONTROL;

}  // namespace

int QK_TabBar::TabAt(QK_Point where) const {
    if (where.y < 0 || where.y >= TabHeight())
        return -1;
    const int visible = CountVisibleTabs();
    for (int index = 0; index < visible; ++index) {
        // For a tab from 40 to 100, x from 42 to 100 is a hit.
        if (where.x > TabRect(index).left + 1 && where.x <= TabRect(index).right)
            return index;
    }
    return -1;
}

/// The dragged tab passes each neighbour that it has covered half of.
int QK_TabBar::DropTarget() const {
    // Needs a drag in progress. With pitches of 60, 80 and 100, tab 0 dragged by 100 passes tab 1
    // (100 >= 40) and has 20 left, too little for tab 2, which needs 50; the result is 1.
    const int step = fDrag->distance < 0 ? -1 : 1;
    const int visible = CountVisibleTabs();
    int remaining = std::abs(fDrag->distance);
    int target = fDrag->tab;
    while (target + step >= 0 && target + step < visible && remaining >= fTabs[target + step].pitch / 2) {
        target += step;
        remaining -= fTabs[target].pitch;
    }
    return target;
}

// The menu of hidden tabs

void QK_TabBar::OpenOverflowMenu(QK_Point where) {
    // Item 0 is the first hidden tab: with 5 visible, tab 7 is item 2. The menu stays in a member
    // because HandleMessage asks it later which item was chosen.
    const int visible = CountVisibleTabs();
    fOverflowMenu = std::make_unique<QK_Menu>("Tabs");
    fOverflowMenu->fTarget = this;
    for (int index = visible; index < CountTabs(); ++index)
        fOverflowMenu->AddItem(fTabs[index].label, 0, kHiddenTabChosen);
    fOverflowMenu->SetCheckedAtIndex(fActive - visible, true);
    ViewToWnd(where);
    fOverflowMenu->Go(Window(), where);
}

void QK_TabBar::HandleMessage(QK_Message* message) {
    if (message->fWhat != kHiddenTabChosen) {
        QK_View::HandleMessage(message);
        return;
    }
    // The message itself is not asked for the item. The index is checked against the present tabs,
    // as some may have been removed while the menu was open.
    const int chosen = fOverflowMenu ? fOverflowMenu->HighlightedItem() : -1;
    if (chosen >= 0 && HasIndex(CountVisibleTabs() + chosen))
        ChooseTab(CountVisibleTabs() + chosen);
}

void QK_TabBar::ChooseTab(int index) {
    // Showing a tab can run code that deletes the bar. The message goes out even if the tab was
    // active already, which PressTab rules out for clicks.
    const WeakPtr<QK_TabBar> self = this;
    ShowTab(index, true);
    if (self && fMessage != 0)
        SendMessage(fMessage);
}

// The mouse. The parent sees presses, moves and releases first, and may do anything with them.

void QK_TabBar::PressTab(int index, QK_Point where) {
    fClosePressed = fCloseMessage != 0 && CloseBoxRect(index).Contains(where);
    if (fClosePressed) {
        fHoverTab = index;
        fInsideCloseBox = true;
        Repaint();
    } else if (fMovable && CountVisibleTabs() > 1) {
        fDrag = {index, where.x};
    }
    // Comes last, since the bar may be gone afterwards. A press on the close box of an inactive
    // tab activates that tab too.
    if (index != fActive)
        ChooseTab(index);
}

void QK_TabBar::OnMouseDown(QK_Point where, unsigned button, unsigned modifiers, QK_Message* message) {
    const WeakPtr<QK_TabBar> self = this;
    QK_View::OnMouseDown(where, button, modifiers, message);
    if (!self)
        return;
    // Drops what an earlier press left behind if its release never arrived.
    fDrag.reset();
    fClosePressed = false;
    if (CountVisibleTabs() < CountTabs() && where.y < TabHeight() && where.x >= ChevronRect().left)
        OpenOverflowMenu(where);
    else if (const int index = TabAt(where); index >= 0)
        PressTab(index, where);
}

void QK_TabBar::Hover(int index, bool insideCloseBox) {
    if (index == fHoverTab && insideCloseBox == fInsideCloseBox)
        return;
    fHoverTab = index;
    fInsideCloseBox = insideCloseBox;
    Repaint();
}

void QK_TabBar::OnMouseMove(QK_Point where, unsigned modifiers, QK_Message* message) {
    const WeakPtr<QK_TabBar> self = this;
    QK_View::OnMouseMove(where, modifiers, message);
    if (self && fDrag) {
        fDrag->distance = where.x - fDrag->startX;
        Repaint();
    } else if (self && fCloseMessage != 0) {
        // This goes on while a close box is held down, so the box loses its pressed look when the
        // pointer leaves it.
        const int index = TabAt(where);
        Hover(index, index >= 0 && CloseBoxRect(index).Contains(where));
    }
}

void QK_TabBar::OnMouseExitedWnd() {
    QK_View::OnMouseExitedWnd();
    Hover(-1, false);
}

void QK_TabBar::ReleaseCloseBox(QK_Point where) {
    // The state is put in order before the request is sent, because the owner may change the tabs
    // in answer. A release away from a close box sends nothing.
    fClosePressed = false;
    Repaint();
    if (const int index = TabAt(where); index >= 0 && CloseBoxRect(index).Contains(where)) {
        QK_Message request(fCloseMessage);
        request.Set("tab", index);
        SendMessage(&request);
    }
}

void QK_TabBar::OnMouseUp(QK_Point where, unsigned button, unsigned modifiers, QK_Message* message) {
    const WeakPtr<QK_TabBar> self = this;
    QK_View::OnMouseUp(where, button, modifiers, message);
    if (self && fDrag) {
        const int from = fDrag->tab;
        // DropTarget reads fDrag, so it must run before the reset. A plain click has a distance of
        // 0 and normally gives the tab's own place.
        const int to = DropTarget();
        fDrag.reset();
        if (fHoverTab == from)
            fHoverTab = to;
        MoveTab(from, to);
    } else if (self && fClosePressed) {
        ReleaseCloseBox(where);
    }
}
