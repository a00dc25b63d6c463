/*
 * Draws a row of titles, opens their menus and describes them to the desktop's menu bar. A press
 * has the layer update the menus before Open shows one; while it is open, moves over other titles
 * go through Open too. A closing menu reports back through Stop, which clears fOpenIndex.
 * fPressedIndex marks only a title highlighted by dragging while no menu is open; both are -1 for
 * none.
 */
#include "gui/widgets/qk_menu_bar.h"

#include <algorithm>
#include <utility>

#include "gfx/draw/qk_graphics.h"
#include "gfx/font/qk_font.h"
#include "gfx/image/qk_color_ops.h"
#include "gui/widgets/qk_menu.h"
#include "gui/widgets/widget_paint.h"
#include "gui/window/qk_app.h"
#include "gui/window/qk_layer.h"

namespace {

constexpr int kInitialWidth = 64;
constexpr int kSpaceAroundTitle = 16;
constexpr int kSpaceAroundImage = 8;

// Calls itself for each submenu, whose entry carries a label and children but no code. Dividers
// become entries with an empty label. Enabled and checked states are left out, as StateOfItem
// gives them by code.
NativeMenuItem Describe(const char* label, const QK_Menu& menu) {
    NativeMenuItem description{.label = label, .isSubmenu = true};
    for (int index = 0; index < menu.CountItems(); ++index) {
        if (const QK_Menu* submenu = menu.ItemSubMenu(index)) {
            description.items.push_back(Describe(menu.ItemLabelByID(index), *submenu));
            continue;
        }
        description.items.push_back({.label = menu.ItemLabelByID(index),
                                     .code = menu.ItemMessage(index),
                                     .key = menu.ItemShortcut(index),
                                     .modifiers = menu.ItemModifiers(index)});
    }
    return description;
}

/// Special keys, which are negative, are no shortcuts.
char ShortcutCharacter(int key) {
    // Without the upper bound a key such as 300 would shrink to 44, a comma, in an 8-bit char. The
    // 0 given instead matches no item in FindShortcut.
    return key > 0 && key <= CHAR_MAX ? static_cast<char>(key) : '\0';
}

}  // namespace

QK_MenuBar::QK_MenuBar() : QK_BaseWidget(false, FOLLOW_LEFT_TOP | FOLLOW_RIGHT) {
    SetFont(QK_App::gMenuFont);
    // One and a half lines high: a line of 16 gives 24. The font must be set first.
    SetShape(kInitialWidth, Font()->LineToLineHeight() + Font()->LineToLineHeight() / 2);
}

// Defined here because the unique_ptrs need the complete QK_Menu to delete it.
QK_MenuBar::~QK_MenuBar() = default;

void QK_MenuBar::AddMenu(QK_Menu* menu) {
    // The menu must not be null. Its messages go to the bar, and fMenuBar is how it reports its
    // closing to Stop.
    menu->fTarget = this;
    menu->fMenuBar = this;
    fMenus.emplace_back(menu);
}

QK_Menu* QK_MenuBar::Menu(int index) const {
    return index >= 0 && index < CountMenus() ? fMenus[index].get() : nullptr;
}

bool QK_MenuBar::AnyMenu(bool (QK_Menu::*test)(int) const, int message) const {
    // One menu that says yes is enough, though each menu's IsEnabled and IsChecked look only at
    // its first match.
    return std::ranges::any_of(fMenus, [=](const auto& menu) { return (*menu.*test)(message); });
}

bool QK_MenuBar::ContainsItem(int message) const {
    return AnyMenu(&QK_Menu::ContainsItem, message);
}

bool QK_MenuBar::IsEnabled(int message) const {
    return AnyMenu(&QK_Menu::IsEnabled, message);
}

bool QK_MenuBar::IsChecked(int message) const {
    return AnyMenu(&QK_Menu::IsChecked, message);
}

void QK_MenuBar::SetEnabled(int message, bool enabled) {
    for (const auto& menu : fMenus)
        menu->SetEnabled(message, enabled);
}

void QK_MenuBar::SetChecked(int message, bool checked) {
    for (const auto& menu : fMenus)
        menu->SetChecked(message, checked);
}

std::vector<NativeMenuItem> QK_MenuBar::DescribeMenus() {
    std::vector<NativeMenuItem> menus;
    for (const auto& menu : fMenus)
        menus.push_back(Describe(menu->Title(), *menu));
    return menus;
}

std::optional<NativeMenuState> QK_MenuBar::StateOfItem(int code) {
    // IsEnabled is false for an unknown code as well, so unknown has to be told from disabled
    // here.
    if (!ContainsItem(code))
        return std::nullopt;
    return NativeMenuState{.enabled = IsEnabled(code), .checked = IsChecked(code)};
}

void QK_MenuBar::TellLayer(void (QK_Layer::*hook)()) {
    if (QK_Layer* layer = Layer())
        (layer->*hook)();
}

bool QK_MenuBar::IsShortcutAvailable(int key, unsigned modifiers) {
    // Comes first, as the search skips disabled items and needs their current state.
    TellLayer(&QK_Layer::UpdateMenus);
    return std::ranges::any_of(
        fMenus, [=](const auto& menu) { return menu->IsShortcutAvailable(ShortcutCharacter(key), modifiers); });
}

void QK_MenuBar::OnKeyDown(int key, unsigned modifiers, int) {
    TellLayer(&QK_Layer::UpdateMenus);
    // A message sent for a shortcut may lead to the bar's destruction, so `self` is tested before
    // each menu. A match does not end the loop: later menus get the key too.
    const WeakPtr<QK_MenuBar> self = this;
    for (int index = 0; self && index < CountMenus(); ++index)
        fMenus[index]->GoShortcut(ShortcutCharacter(key), modifiers);
}

QK_Rect QK_MenuBar::MenuRect(int index) const {
    // Edges are inclusive, so starting at -1 puts the first title at 0. Titles 30 and 40 wide give
    // 0 to 45 and 46 to 101. An index past the end gives the last title's rectangle.
    QK_Rect rect(0, 0, -1, Height() - 1);
    for (int passed = 0; passed <= index && passed < CountMenus(); ++passed) {
        const QK_Menu& menu = *fMenus[passed];
        rect.left = rect.right + 1;
        if (*menu.Title() != '\0')
            rect.right += Font()->StringWidth(menu.Title()) + kSpaceAroundTitle;
        else if (menu.Image()->IsValid())
            rect.right += menu.Image()->width + kSpaceAroundImage;
    }
    return rect;
}

int QK_MenuBar::PickMenu(QK_Point where) const {
    for (int index = 0; index < CountMenus(); ++index) {
        if (MenuRect(index).Contains(where))
            return index;
    }
    return -1;
}

void QK_MenuBar::Open(int index) {
    // Leaving the titles keeps the open menu, and staying on its title does not reopen it.
    if (index < 0 || index == fOpenIndex)
        return;
    // Closing the old menu calls Stop on this bar, which sets fOpenIndex to -1. The new index must
    // therefore be stored afterwards.
    if (QK_Menu* open = Menu(fOpenIndex))
        open->Stop();
    fOpenIndex = index;
    Redraw();
    QK_Point corner = MenuRect(index).LeftBottom();
    // Go expects a point of the window, not of this view.
    ViewToWnd(corner);
    fMenus[index]->Go(Window(), corner);
}

void QK_MenuBar::Stop() {
    // Only records the closing; the menu has already left the window when it calls this.
    fOpenIndex = -1;
    fReopenGuard.NoteClosed();
    TellLayer(&QK_Layer::ClosedMenu);
    Redraw();
}

void QK_MenuBar::ShowPressed(int index) {
    if (std::exchange(fPressedIndex, index) != index)
        Redraw();
}

void QK_MenuBar::OnMouseDown(QK_Point where, unsigned, unsigned, QK_Message*) {
    // Kept until the next press, so that dragging on from an ignored press highlights no title
    // either.
    fIgnoresPress = fReopenGuard.BlocksPress();
    const int index = PickMenu(where);
    if (fIgnoresPress || index < 0)
        return;
    TellLayer(&QK_Layer::OpenedMenu);
    // Must precede Open, since the menu is measured from its items as it opens.
    TellLayer(&QK_Layer::UpdateMenus);
    Open(index);
}

void QK_MenuBar::OnMouseMove(QK_Point where, unsigned, QK_Message*) {
    // An open menu also passes on moves that lie outside its chain, which is how sliding along the
    // titles switches menus.
    if (fOpenIndex >= 0)
        Open(PickMenu(where));
    else if (IsMouseDragging() && !fIgnoresPress)
        ShowPressed(PickMenu(where));
}

void QK_MenuBar::OnMouseUp(QK_Point, unsigned, unsigned, QK_Message*) {
    ShowPressed(-1);
}

void QK_MenuBar::RedrawMe(QK_Graphics* g) {
    PaintGradient(g, Bounds(), QK_ColorOps::ButtonGradient1, QK_ColorOps::ButtonGradient2);
    PaintFrame(g, Bounds(), QK_ColorOps::WidgetOutline);
    PaintFrame(g, Bounds(), QK_ColorOps::WidgetOutline, TinyCornerRadius());
    for (int index = 0; index < CountMenus(); ++index) {
        QK_Rect rect = MenuRect(index);
        const bool selected = index == fOpenIndex || index == fPressedIndex;
        if (selected) {
            // Painted before the shift, so only the title or image moves by a pixel and not the
            // selection behind it.
            PaintSelection(g, Inset(rect, 1, 1));
            rect.OffsetBy(1, 1);
        }
        const QK_image* image = fMenus[index]->Image();
        PaintImage(g, image,
                   {rect.left + (rect.Width() - image->width) / 2, rect.top + (Height() - image->height) / 2});
        PaintText(g, fMenus[index]->Title(), rect, kTextCenter,
                  selected ? QK_ColorOps::SelectedText : QK_ColorOps::Text);
    }
}
