/*
 * Keeps a row of page tabs that scrolls sideways and lets a page be dragged to a new place.
 * UpdateTabs deletes the tabs and makes them anew from the document, settling fScrollOffset first
 * because AddTab places the first tab by it. Afterwards ScrollTabs shifts the existing tabs, and
 * its callers keep fScrollOffset in step. A drag runs from OnMouseDown through OnMouseMove to
 * OnMouseUp in fDragTab and fDropTab, where -1 means none. A finished move rebuilds the tabs
 * later, through a timer message.
 */
#include "app/timeline/page_tab_bar.h"

#include <algorithm>

#include "app/messages.h"
#include "app/timeline/page_tab.h"
#include "app/timeline/timeline_codes.h"
#include "engine/document/vexo_doc.h"
#include "engine/layer/group/group_layer.h"
#include "engine/story/plix_utils.h"
#include "gfx/draw/qk_graphics.h"
#include "gfx/image/qk_color_ops.h"
#include "gui/widgets/qk_button.h"
#include "gui/window/qk_app.h"
#include "gui/window/qk_wnd.h"

namespace {

// The width to start with; the bar follows its window's right edge from then on.
constexpr int kBarWidth = 164;
constexpr int kBarHeight = 32;
constexpr float kButtonRepeatSeconds = 0.05f;
/// The tabs are made anew this long after a page moved, once the mouse handling is over.
constexpr float kRebuildSeconds = 0.1f;

}  // namespace

PageTabBar::PageTabBar() : QK_View(FOLLOW_LEFT_TOP | FOLLOW_RIGHT) {
    SetPreferredSize(kBarWidth, kBarHeight);
    SetShape(kBarWidth, kBarHeight);
    const auto arrow = [](const char* icon, int code, unsigned mode) {
        auto* button = new QK_Button(QK_App::gApp->ResourceImage(icon), "", false, code, false, mode);
        button->SetContinuousMessages(kButtonRepeatSeconds);
        return button;
    };
    fLeftButton = arrow("tab_left", Timeline::ScrollTabsLeft, FOLLOW_LEFT_TOP);
    fRightButton = arrow("tab_right", Timeline::ScrollTabsRight, FOLLOW_TOP | FOLLOW_RIGHT);
    AddChild(fLeftButton);
    AddChild(fRightButton);
    fLeftButton->SetLocation(4, kBarHeight / 2 - fLeftButton->Height() / 2);
    fRightButton->SetLocation(kBarWidth - 4 - fRightButton->Width(), kBarHeight / 2 - fRightButton->Height() / 2);
    fTabHolder = new QK_View(FOLLOW_ALL);
    AddChild(fTabHolder);
    fTabHolder->SetLocation(fLeftButton->Frame().right + 1 + 4, 0);
    // The 16 is four gaps of 4 points: outside each arrow and between each arrow and the holder.
    // With arrows 20 points wide the holder gets 164 - 16 - 40 = 108, and FOLLOW_ALL lets it grow
    // with the bar.
    fTabHolder->SetShape(std::max(kBarWidth - 16 - fLeftButton->Width() - fRightButton->Width(), 1), kBarHeight);
    fLeftButton->Enable(false);
}

// The timer is killed while the window can still be reached, before the base class is told, since
// it would send its message to this view.
void PageTabBar::DetachedFromWindow() {
    if (QK_Wnd* window = Window(); window && fRebuildTimer)
        window->KillTimer(fRebuildTimer);
    fRebuildTimer = 0;
    QK_View::DetachedFromWindow();
}

int PageTabBar::CountTabs() const {
    return fTabHolder->CountChildren();
}

PageTab* PageTabBar::Tab(int index) const {
    return static_cast<PageTab*>(fTabHolder->GetChild(index));
}

// A tab's frame is in the holder's coordinates; adding the holder's location gives the bar's, in
// which the mouse methods and the drop marker work.
QK_Rect PageTabBar::TabRect(int index) const {
    QK_Rect rect = Tab(index)->Frame();
    rect.OffsetBy(fTabHolder->Location().x, fTabHolder->Location().y);
    return rect;
}

// The tabs are deleted here after they leave the holder. With the last one go the button strips
// that the tabs share.
void PageTabBar::RemoveAllTabs() {
    while (fTabHolder->CountChildren() > 0) {
        QK_View* tab = fTabHolder->GetChild(fTabHolder->CountChildren() - 1);
        fTabHolder->RemoveChild(tab);
        delete tab;
    }
}

// Only the first tab needs the scroll offset; the others are placed from their left neighbour. The
// spacing here has to match kTabPitch, with which the scroll sums work.
void PageTabBar::AddTab(VexoLayer* page) {
    auto* tab = new PageTab(page, fDoc);
    tab->SetShape(PageTab::kWidth, PageTab::kHeight);
    const int count = CountTabs();
    if (count == 0)
        tab->SetLocation(-fScrollOffset, 2);
    else
        tab->SetLocation(Tab(count - 1)->Frame().right + 1 + 4, Tab(count - 1)->Frame().top);
    fTabHolder->AddChild(tab);
}

void PageTabBar::UpdateTabs(VexoDoc* doc) {
    // Another document starts unscrolled, and -1 makes ScrollToCurrentPage treat its current page
    // as not yet shown.
    if (doc != fDoc) {
        fScrollOffset = 0;
        fShownCurrentPage = -1;
        fLeftButton->Enable(false);
    }
    fDoc = doc;
    RemoveAllTabs();
    if (!fDoc || !PlixUtils::IsPlixDocument(fDoc)) {
        Rebuild();
        return;
    }
    const int pages = PlixUtils::CountPages(fDoc);
    // Both steps come before the tabs are made and so take the page count as an argument instead
    // of counting tabs.
    ClampScrollOffset(pages);
    ScrollToCurrentPage(pages);
    for (int i = 0; i < pages; ++i)
        if (VexoLayer* page = PlixUtils::GetPage(fDoc, i))
            AddTab(page);
    Rebuild();
}

// Pulls the offset back when the tabs have become fewer or the holder wider. With a step of 20, an
// excess of 130 turns an offset of 200 into 120; when all tabs fit, it becomes 0. Tabs already
// placed are not moved here.
void PageTabBar::ClampScrollOffset(int pages) {
    if (fScrollOffset <= 0)
        return;
    const int excess = pages * kTabPitch - fTabHolder->Width();
    if (excess < 0)
        fScrollOffset = 0;
    else if (excess < fScrollOffset)
        fScrollOffset = excess / kScrollStep * kScrollStep;
    fLeftButton->Enable(fScrollOffset > 0);
}

void PageTabBar::OnResize(QK_Point oldSize, QK_Point newSize) {
    QK_View::OnResize(oldSize, newSize);
    if (!fTabHolder)  // Still being built.
        return;
    const int before = fScrollOffset;
    ClampScrollOffset(CountTabs());
    // An offset that fell from 200 to 120 moves the tabs 80 points to the right.
    if (fScrollOffset != before)
        ScrollTabs(before - fScrollOffset);
}

void PageTabBar::ScrollToCurrentPage(int pages) {
    const int current = PlixUtils::CurrentPageID(fDoc);
    // A page already shown is not scrolled to again, so a rebuild leaves the user's own scrolling
    // alone.
    if (current == fShownCurrentPage || current < 0 || current >= pages)
        return;
    fShownCurrentPage = current;
    const int left = current * kTabPitch;
    // Scrolls just far enough, rounded to whole steps. With a step of 20 and a holder of 300, a
    // right edge at 478 needs 178 and gets 180. The limit of `left` keeps the tab's beginning in
    // view when the holder is narrower than a tab.
    const int right = left + PageTab::kWidth;
    if (left < fScrollOffset)
        fScrollOffset = left / kScrollStep * kScrollStep;
    else if (right > fScrollOffset + fTabHolder->Width())
        fScrollOffset = std::min((right - fTabHolder->Width() + kScrollStep - 1) / kScrollStep * kScrollStep, left);
    fLeftButton->Enable(fScrollOffset > 0);
}

void PageTabBar::Rebuild() {
    InitBackground();
    Refresh();
}

// A positive step moves the tabs right, which is a smaller offset. The caller changes
// fScrollOffset itself, by the same amount the other way.
void PageTabBar::ScrollTabs(int step) {
    for (int i = 0; i < CountTabs(); ++i) {
        const QK_Point at = Tab(i)->Location();
        Tab(i)->SetLocation(at.x + step, at.y);
    }
    Rebuild();
}

void PageTabBar::HandleMessage(QK_Message* message) {
    switch (message->fWhat) {
        case Timeline::ScrollTabsLeft:
            fScrollOffset -= kScrollStep;
            if (fScrollOffset <= 0)
                fLeftButton->Enable(false);
            if (fScrollOffset < 0) {
                fScrollOffset = 0;
                return;
            }
            fRightButton->Enable(true);
            ScrollTabs(kScrollStep);
            return;
        case Timeline::ScrollTabsRight: {
            // What does not fit in the holder. A press is ignored once the offset is beyond it:
            // with a step of 20 and an excess of 130, 120 still goes on to 140, and there it
            // stops.
            const int excess = CountTabs() * kTabPitch - fTabHolder->Width();
            if (excess < 0 || excess < fScrollOffset)
                return;
            fScrollOffset += kScrollStep;
            fLeftButton->Enable(true);
            ScrollTabs(-kScrollStep);
            return;
        }
        case Timeline::RebuildTabs:
            if (QK_Wnd* window = Window())
                window->KillTimer(fRebuildTimer);
            // Zero tells DetachedFromWindow that no timer is left to kill.
            fRebuildTimer = 0;
            SendMessage(Msg::LayersChanged);
            UpdateTabs(fDoc);
            return;
        default: QK_View::HandleMessage(message);
    }
}

void PageTabBar::InitBackground() {
    QK_Graphics* g = ViewGraphics();
    if (!g)
        return;
    const QK_Rect bounds = Bounds();
    g->Clear(QK_ColorOps::WindowBackground);
    g->SetColor(QK_ColorOps::WidgetOutline);
    g->HLine(bounds.left, bounds.right, bounds.bottom);
    g->SetColor(QK_ColorOps::WidgetShadow);
    g->HLine(bounds.left, bounds.right, bounds.bottom - 1);
    // The last test guards TabRect against a drop tab that a rebuild during the drag has taken
    // away.
    if (fDragTab >= 0 && fDropTab >= 0 && fDropTab != fDragTab && fDropTab < CountTabs()) {
        const QK_Rect drop = TabRect(fDropTab);
        // Both cases mark the same gap: the next tab starts at right + 5, and 3 less than that is
        // right + 2.
        const int x = fDropBefore ? drop.left - 3 : drop.right + 2;
        g->SetColor(QK_ColorOps::Selection);
        g->VLine(drop.top, drop.bottom - 2, x);
        g->VLine(drop.top, drop.bottom - 2, x + 1);
    }
    QK_View::InitBackground();
}

void PageTabBar::OnMouseDown(QK_Point where, unsigned /*button*/, unsigned /*modifiers*/, QK_Message* /*message*/) {
    fDragTab = fDropTab = -1;
    if (!fDoc)
        return;
    for (int i = 0; i < CountTabs(); ++i)
        if (TabRect(i).Contains(where))
            fDragTab = i;
}

void PageTabBar::OnMouseMove(QK_Point where, unsigned /*modifiers*/, QK_Message* /*message*/) {
    if (fDragTab < 0 || CountTabs() == 0)
        return;
    // Past the last tab the drop goes behind it. Otherwise the first tab whose right edge lies
    // beyond the pointer is taken, so a gap counts as the left half of the tab after it.
    fDropTab = CountTabs() - 1;
    fDropBefore = false;
    for (int i = 0; i < CountTabs(); ++i) {
        const QK_Rect rect = TabRect(i);
        if (where.x < rect.right) {
            fDropTab = i;
            fDropBefore = where.x < rect.left + rect.Width() / 2;
            break;
        }
    }
    Rebuild();
}

void PageTabBar::OnMouseUp(QK_Point /*where*/, unsigned /*button*/, unsigned /*modifiers*/, QK_Message* /*message*/) {
    // Without a move since the press fDropTab is still -1, so a plain click moves nothing.
    if (fDragTab >= 0 && fDropTab >= 0 && DropMovesThePage())
        MovePage();
    fDragTab = fDropTab = -1;
    Rebuild();
}

// Tells a real move from a drop beside the page's own place. Dragging tab 1 to before tab 2 lands
// at 2 + 0 - 1 = 1, no move; to after tab 2 it lands at 2 + 1 - 1 = 2.
bool PageTabBar::DropMovesThePage() const {
    if (fDropTab == fDragTab)
        return false;
    // The page's place once the others have closed up behind it.
    const int landing = fDropTab + (fDropBefore ? 0 : 1) - (fDropTab > fDragTab ? 1 : 0);
    return landing != fDragTab;
}

void PageTabBar::MovePage() {
    auto* pages = static_cast<GroupLayer*>(fDoc->Layer(0));
    if (!pages || !pages->IsGroupType())
        return;
    VexoLayer* page = pages->Layer(fDragTab);
    // Both layers are looked up before the removal, which shifts the indices behind the page.
    VexoLayer* target = pages->Layer(fDropTab);
    if (!page || !target)
        return;
    fDoc->PrepUndo(pages, false);
    fDoc->SetDirty();
    std::unique_ptr<VexoLayer> owned = pages->RemoveLayer(page, true);
    pages->InsertLayer(std::move(owned), target, !fDropBefore, true);
    // The id is asked for after the insertion, when it tells the new place. `page` still points to
    // the layer, whose ownership went through `owned` back to the group.
    PlixUtils::SetCurrentPage(fDoc, pages->LayerID(page));
    // Not now: the tab under the pointer is still handling this release.
    if (QK_Wnd* window = Window())
        fRebuildTimer = window->SetTimer(kRebuildSeconds, this, Timeline::RebuildTabs);
    else
        SendMessage(Timeline::RebuildTabs);
}
