/*
 * Draws one page's tab and turns clicks on it into changes to that page. Buttons and menu send
 * codes to HandleMessage, which looks the page up afresh through Page(), as drawing and the mouse
 * methods do, so a page that has gone is met as null. The toggle buttons have already flipped when
 * their message arrives, and the handlers read the wanted state from them. One table,
 * kPageTransitions, ties together the stored code, the icon and the place in the menu. AppHost
 * passes on the changes that other views must show.
 */
#include "app/timeline/page_tab.h"

#include "app/app_host.h"
#include "app/messages.h"
#include "app/shell/alerts.h"
#include "app/timeline/timeline_codes.h"
#include "app/timeline/transition_duration_dlog.h"
#include "engine/document/vexo_doc.h"
#include "engine/layer/base/vexo_layer.h"
#include "engine/layer/group/group_layer.h"
#include "engine/layer/switch/switch_layer.h"
#include "engine/story/plix_utils.h"
#include "engine/vexo_globals.h"
#include "gfx/draw/qk_graphics.h"
#include "gfx/image/qk_color_ops.h"
#include "gui/widgets/qk_menu.h"
#include "gui/widgets/qk_tool_bar.h"
#include "gui/widgets/qk_tool_tip.h"
#include "gui/window/qk_app.h"
#include "gui/window/qk_layer.h"
#include "gui/window/qk_wnd.h"

namespace {

constexpr QK_Point kButtonCell{22, 22};
// Stands for a page that stores no "transition", and is the one code for which the menu's duration
// item is disabled.
constexpr int kCut = 1;

const QK_image* Icon(const char* name) {
    return QK_App::gApp->ResourceImage(name);
}

int TransitionCode(const VexoLayer& page) {
    return page.Metadata()->GetOr("transition", kCut);
}

/// The strips of the tabs that there are, or new ones in the theme's colours of now when there are none: a story
/// of hundreds of pages has as many tabs, which the bar makes anew whenever its pages change.
std::shared_ptr<const std::pair<ToolStrips, ToolStrips>> SharedStrips() {
    // The static holds no share of its own, so the strips live as long as some tab holds them.
    // Once the last tab is deleted they go too, and the next tab builds them again; a shared_ptr
    // here would keep the old theme's colours.
    static std::weak_ptr<const std::pair<ToolStrips, ToolStrips>> shared;
    if (auto strips = shared.lock())
        return strips;
    const QK_image* presentation = Icon("page_presentation");
    const QK_image* normal[] = {Icon("page_visible"), Icon("page_unlock"), presentation};
    // The first button is down while the page is hidden, hence the hidden picture here. The lock
    // button looks the same up and down within a strip, because ShowLockLook changes the whole
    // strip instead.
    const QK_image* down[] = {Icon("page_novisible"), Icon("page_unlock"), presentation};
    const QK_image* lockedNormal[] = {Icon("page_visible"), Icon("page_lock"), presentation};
    const QK_image* lockedDown[] = {Icon("page_novisible"), Icon("page_lock"), presentation};
    auto strips = std::make_shared<std::pair<ToolStrips, ToolStrips>>();
    strips->first.Build(normal, 3, kButtonCell, down, &QK_ColorOps::WidgetShadow);
    strips->second.Build(lockedNormal, 3, kButtonCell, lockedDown, &QK_ColorOps::WidgetShadow);
    shared = strips;
    return strips;
}

}  // namespace

// The position in this table matters: entry i is the menu item and message FirstTransition + i,
// and entry 0 is what TransitionOf falls back on. A new entry needs the array size, the
// constructor's loop and the range up to LastTransition to grow with it.
const PageTransition kPageTransitions[8] = {
    {kCut, "transition_cut", "/Controls/PageTab/Transitions/Cut=Cut *"},
    {100, "transition_cross", "/Controls/PageTab/Transitions/Crossfade=Crossfade"},
    {101, "transition_black", "/Controls/PageTab/Transitions/FadeToBlack=Fade To Black *"},
    {102, "transition_white", "/Controls/PageTab/Transitions/FadeToWhite=Fade To White *"},
    {103, "transition_hwipe", "/Controls/PageTab/Transitions/HorizontalWipe=Horizontal Wipe"},
    {104, "transition_vwipe", "/Controls/PageTab/Transitions/VerticalWipe=Vertical Wipe"},
    {105, "transition_iris", "/Controls/PageTab/Transitions/IrisWipe=Iris Wipe"},
    {106, "transition_crumble", "/Controls/PageTab/Transitions/Crumble=Crumble"},
};

// Returns a reference into the table and not a copy, because PrepareTransitionMenu subtracts the
// table's start from its address to get the index.
const PageTransition& TransitionOf(int code) {
    for (const PageTransition& transition : kPageTransitions)
        if (transition.fCode == code)
            return transition;
    return kPageTransitions[0];
}

// Builds the buttons with the unlocked strips, then sets them from the page, so that the tab of a
// locked or hidden page looks right from the start.
PageTab::PageTab(VexoLayer* page, VexoDoc* doc)
    : QK_View(FOLLOW_LEFT_TOP), fPage(page), fDoc(doc), fStrips(SharedStrips()) {
    SetPreferredSize(kWidth, kHeight);
    const ToolStrips& unlocked = fStrips->first;
    fButtons = new QK_ToolBar(unlocked.fNormal, unlocked.fDown, unlocked.fDisabled, unlocked.fRollover);
    fButtons->SetButtonRange(3, 1);
    fButtons->SetButtonInfo(0, 0, Timeline::TogglePageVisible,
                            QK_App::AppString("/Controls/PageTab/SceneVisibility=Scene Visibility"), TOOL_TOGGLE);
    fButtons->SetButtonInfo(1, 0, Timeline::TogglePageLock, QK_App::AppString("/Controls/PageTab/SceneLock=Scene Lock"),
                            TOOL_TOGGLE);
    fButtons->SetButtonInfo(2, 0, Timeline::TogglePresentationMode,
                            QK_App::AppString("/Controls/PageTab/PresentationMode=Presentation Mode"), TOOL_TOGGLE);
    const QK_Point size = fButtons->PreferredSize();
    fButtons->SetShape(size.x, size.y);
    AddChild(fButtons);
    // The transition square takes the last kHeight points of the tab and so begins at 156 - 28 =
    // 128; the buttons end a corner radius before it. Buttons 66 points wide would start at 128 -
    // 66 - 3 = 59. The 128 has to follow any change of kWidth or kHeight.
    fButtons->SetLocation(128 - size.x - fCornerRadius, fCornerRadius);
    // Down means hidden, so the button's state is the reverse of the page's.
    fButtons->SetButton(Timeline::TogglePageVisible, !page->IsVisible());
    if (page->IsLocked()) {
        fButtons->SetButton(Timeline::TogglePageLock, true);
        ShowLockLook(true);
    }
    fButtons->SetButton(Timeline::TogglePresentationMode, PlixUtils::IsPageInPresentationMode(page));

    fTransitionMenu = std::make_unique<QK_Menu>(QK_App::AppString("/Controls/PageTab/Transition=Transition"));
    fTransitionMenu->fTarget = this;
    for (int i = 0; i < 8; ++i)
        fTransitionMenu->AddItem(QK_App::AppString(kPageTransitions[i].fLabel), 0, Timeline::FirstTransition + i);
    fTransitionMenu->AddDivider();
    fTransitionMenu->AddItem(QK_App::AppString("/Controls/PageTab/Transitions/Duration=Duration..."), 0,
                             Timeline::TransitionDuration);
    fTip = std::make_unique<QK_ToolTip>();
}

// Defined here because the header only declares QK_Menu and QK_ToolTip, and the unique_ptr members
// need the complete types to delete them.
PageTab::~PageTab() = default;

// In the tab's own coordinates. The press that opens the menu and the hover that shows the tip
// both test this rectangle.
QK_Rect PageTab::TransitionRect() const {
    QK_Rect rect = Bounds();
    rect.left = rect.right - rect.Height();
    return rect;
}

// Swaps the four pictures together, so that no button state keeps the other look. It does not
// redraw; HandleMessage calls Refresh() after it.
void PageTab::ShowLockLook(bool locked) {
    const ToolStrips& strips = locked ? fStrips->second : fStrips->first;
    fButtons->ReplaceButtonImage(strips.fNormal);
    fButtons->ReplaceDownImage(strips.fDown);
    fButtons->ReplaceDisabledImage(strips.fDisabled);
    fButtons->ReplaceRolloverImage(strips.fRollover);
}

VexoLayer* PageTab::Page() const {
    return fPage.FindChild(PlixUtils::PageSwitch(fDoc));
}

// The icon, the name and the highlight are all painted here, so a change to one of them shows
// after this has run again, as in SetTransition. Without a graphics or a page the old picture
// stays.
void PageTab::InitBackground() {
    QK_Graphics* g = ViewGraphics();
    const VexoLayer* page = Page();
    if (!g || !page)
        return;
    const bool current = PlixUtils::CurrentPage(fDoc) == page;
    g->SetSmoothing(true);
    g->SetBezierTolerance(2);
    QK_Rect inset = Bounds();
    inset.InsetBy(1, 1);
    g->RoundedGradientFill(inset, fCornerRadius, true, current ? QK_ColorOps::Selection : QK_ColorOps::ButtonGradient1,
                           current ? QK_ColorOps::Selection : QK_ColorOps::ButtonGradient2);
    if (const QK_image* icon = Icon(TransitionOf(TransitionCode(*page)).fIcon)) {
        QK_Rect square = inset;
        square.left = square.right - square.Height();
        g->BlitAlpha(icon, float(square.left + (square.Width() - icon->width) / 2),
                     float(square.top + (square.Height() - icon->height) / 2), false);
    }
    // The two outlines differ in shape: the shadow reaches one point above and below the fill, the
    // second outline one point to its left and right but no higher than the fill.
    QK_Rect frame = inset;
    frame.InsetBy(0, -1);
    g->SetColor(QK_ColorOps::WidgetShadow);
    g->FrameRoundedRect(frame, fCornerRadius);
    frame.InsetBy(-1, 1);
    g->SetColor(QK_ColorOps::WidgetOutline);
    g->FrameRoundedRect(frame, fCornerRadius);
    g->SetSmoothing(false);
    // Cuts a long name off before the buttons instead of letting it run under them.
    const QK_Rect name(2 * fCornerRadius, 0, fButtons->Frame().left - 4, Bounds().bottom);
    g->SetClipRect(name);
    g->SetFont(QK_App::gRegularFont);
    g->SetColor(current ? QK_ColorOps::SelectedText : QK_ColorOps::Text);
    g->DrawString(page->Name(), name, kTextLeft, kTextCenter);
    g->ClearClipRect();
    QK_View::InitBackground();
}

void PageTab::SetTransition(VexoLayer& page, int code) {
    fDoc->SetDirty();
    // Taken before the code is written, so that the undo step holds the old transition.
    fDoc->PrepUndo(&page, true);
    page.Metadata()->Set("transition", code);
    InitBackground();
    Refresh();
}

void PageTab::TogglePresentationMode(VexoLayer& page) {
    const bool on = fButtons->IsButtonActive(Timeline::TogglePresentationMode);
    // Only turning the mode on asks first. The answer is the index of the chosen button, so 1 is
    // Cancel; the toggle is then put back up, and the document has been neither marked nor
    // changed.
    if (on &&
        ShowAlert(
            EngineAlert::Kind::Question,
            {QK_App::AppString("/Controls/PageTab/SwitchingToPresentationMode=Switching to presentation mode will "
                               "change camera movements and timing.")},
            {QK_App::AppString("/Strings/Continue=Continue"), QK_App::AppString("/Strings/Cancel=Cancel")}) == 1) {
        fButtons->SetButton(Timeline::TogglePresentationMode, false);
        return;
    }
    fDoc->SetDirty();
    fDoc->PrepUndo(&page, false);
    PlixUtils::SetPagePresentationMode(&page, on);
    AppHost& host = AppHost::Current();
    host.SendToPane(Msg::RefreshControls);
    host.SendToPane(Msg::RefreshPanels);
    host.SendToPane(Msg::RedrawViews);
}

void PageTab::HandleMessage(QK_Message* message) {
    VexoLayer* page = Page();
    if (!page)
        return QK_View::HandleMessage(message);
    const int code = message->fWhat;
    switch (code) {
        case Timeline::TogglePageVisible:
            fDoc->SetDirty();
            page->SetVisible(!fButtons->IsButtonActive(code));
            AppHost::Current().SendToPane(Msg::RedrawViews);
            return;
        case Timeline::TogglePageLock:
            fDoc->SetDirty();
            page->SetLocked(fButtons->IsButtonActive(code));
            // The look follows the page's state after the change, so strip and page agree.
            ShowLockLook(page->IsLocked());
            fButtons->Refresh();
            return;
        case Timeline::TogglePresentationMode: TogglePresentationMode(*page); return;
        case Timeline::TransitionDuration: {
            auto* dialog = new TransitionDurationDlog(page, Window());
            dialog->DoModal();
            return;
        }
        default:
            // The distance from FirstTransition is the table index: FirstTransition + 3 picks
            // entry 3, whose stored code is 102.
            if (code >= Timeline::FirstTransition && code <= Timeline::LastTransition) {
                SetTransition(*page, kPageTransitions[code - Timeline::FirstTransition].fCode);
                return;
            }
            QK_View::HandleMessage(message);
    }
}

void PageTab::PrepareTransitionMenu() {
    const VexoLayer* page = Page();
    const int transition = page ? TransitionCode(*page) : kCut;
    fTransitionMenu->UncheckAll();
    fTransitionMenu->SetEnabled(Timeline::TransitionDuration, transition != kCut);
    // Code 103 is entry 4, so item FirstTransition + 4 gets the mark. An unknown code gives entry
    // 0, the cut.
    const int index = int(&TransitionOf(transition) - kPageTransitions);
    fTransitionMenu->SetChecked(Timeline::FirstTransition + index, true);
}

// The base class gets the press first, even one on the square, so that the bar can begin a drag.
// The page is then made current if it was not, and the menu opens last, for the page now shown.
void PageTab::OnMouseDown(QK_Point where, unsigned button, unsigned modifiers, QK_Message* message) {
    const QK_Point press = where;
    QK_View::OnMouseDown(where, button, modifiers, message);
    VexoLayer* page = Page();
    if (!page || !PlixUtils::IsPlixDocument(fDoc))
        return;
    AppHost& host = AppHost::Current();
    host.SendToPane(Msg::StopPlayback);
    if (PlixUtils::CurrentPage(fDoc) != page) {
        const auto* pages = static_cast<const GroupLayer*>(page->Parent());
        PlixUtils::SetCurrentPage(fDoc, pages ? pages->LayerID(page) : 0);
        host.Send(Msg::LayersChanged);
        // The page opens at its first frame: the frame field and the ruler must not go on showing the old one.
        host.SendToPane(Msg::FrameChanged);
        if (VexoGlobals::PlixViewMode == PLIX_VIEW_PANEL)
            host.SendToPane(Msg::DirectorView);
    }
    if (TransitionRect().Contains(press) && Window()) {
        PrepareTransitionMenu();
        fTip->Stop();
        // ViewToWnd changes the point it is given, so a copy is converted; the menu is placed in
        // window coordinates.
        QK_Point at = press;
        ViewToWnd(at);
        fTransitionMenu->Go(Window(), at);
    }
}

void PageTab::OnMouseMove(QK_Point where, unsigned modifiers, QK_Message* message) {
    // No tip during a drag or while the menu is open, which its having a window tells. The move
    // goes on to the base class in either case.
    if (!IsMouseDragging() && Window() && !fTransitionMenu->Window()) {
        if (TransitionRect().Contains(where)) {
            QK_Point at = where;
            ViewToWnd(at);
            fTip->Go(Window(), at, QK_App::AppString("/Controls/PageTab/SceneTransition=Scene Transition"), true);
        } else {
            fTip->Stop();
        }
    }
    QK_View::OnMouseMove(where, modifiers, message);
}

void PageTab::OnMouseUp(QK_Point where, unsigned button, unsigned modifiers, QK_Message* message) {
    VexoLayer* page = Page();
    if (!page)
        return QK_View::OnMouseUp(where, button, modifiers, message);
    if (message && message->GetBool("doubleclick")) {
        // The page is selected before the messages go out, so that their receivers find it as the
        // selected layer.
        fDoc->SetSelLayer(page, false, true);
        AppHost& host = AppHost::Current();
        host.SendToPane(Msg::EditLayerSettings);
        host.SendToPane(Msg::LayersChanged);
        return;
    }
    QK_View::OnMouseUp(where, button, modifiers, message);
}
