/*
 * Sizes a menu, places it on the screen and maps between items and points. Go needs LayOut's
 * result to choose a frame, and AttachedToWindow corrects the place against the window the menu is
 * then in. Drawing and picking share ItemRect, so both see the same grid.
 */
#include "gui/widgets/qk_menu.h"

#include <algorithm>

#include "gfx/font/qk_font.h"
#include "gui/widgets/qk_tool_tip.h"
#include "gui/window/qk_app.h"
#include "gui/window/qk_layer.h"
#include "gui/window/qk_wnd.h"
#include "platform/shortcut_label.h"

#include "gui/widgets/layer_placement.h"

namespace {

constexpr int kBorder = 2;
constexpr int kNarrowestText = 8;
constexpr int kRoomForMarks = 40;  ///< The check mark at the left of a label, and the arrow at its right.
constexpr int kGapBeforeShortcut = 8;
constexpr int kGapToScreenEdges = 8;

}  // namespace

QK_String QK_Menu::ShortcutText(char key, unsigned modifiers) {
    // The cast keeps negative keys negative where plain char is unsigned.
    return ShortcutLabel(static_cast<signed char>(key), modifiers | MODIFIER_COMMAND);
}

int QK_Menu::ShortcutColumnWidth() const {
    // Stays 0 without shortcuts, so such a menu gets no gap either.
    int width = 0;
    for (const Item& item : fItems) {
        if (item.shortcut != 0)
            width =
                std::max(width, fFont->StringWidth(ShortcutText(item.shortcut, item.modifiers)) + kGapBeforeShortcut);
    }
    return width;
}

/// Breaks the items into as many columns as the height asks for, and returns the menu's size.
QK_Point QK_Menu::LayOut(QK_Point room) {
    fFont = fMenuBar || fSuperMenu ? QK_App::gMenuFont : QK_App::gRegularFont;
    fItemHeight = fFont->LineToLineHeight() + fFont->LineToLineHeight() / 4;
    int textWidth = kNarrowestText;
    for (const Item& item : fItems)
        textWidth = std::max(textWidth, fFont->StringWidth(item.label));
    // Every column has room for the widest label beside the widest shortcut, even if they belong
    // to different items.
    fColumnWidth = textWidth + ShortcutColumnWidth() + kRoomForMarks;

    // With 600 of height and items 20 high, 592 / 20 gives 29 rows, and 70 items take 98 / 29 = 3
    // columns. At least one row is kept however small the room; only an empty menu has none, which
    // the next line must not divide by.
    fRows = std::min(CountItems(), std::max(1, (room.y - kGapToScreenEdges) / fItemHeight));
    fColumns = fRows > 0 ? (CountItems() + fRows - 1) / fRows : 1;
    return {std::min(fColumns * fColumnWidth, room.x), std::min(fRows * fItemHeight + 2 * kBorder, room.y)};
}

void QK_Menu::Go(QK_Wnd* window, QK_Point where, int jumpWidth) {
    if (Window() || !window)
        return;
    const QK_Rect screen = UsableScreenAround(*window, where);
    QK_Rect frame = RectAt(where, LayOut(screen.Size()));
    // From 500, a submenu 120 wide beside an item 100 wide moves to 280.
    if (frame.right > screen.right && jumpWidth != 0)
        frame.OffsetBy(-jumpWidth - frame.Width(), 0);
    frame = PulledInside(frame, screen);
    SetShape(frame.Width(), frame.Height());
    SetLocation(frame.left, frame.top);

    // A menu can be opened again, and its last choice would still be highlighted.
    fHighlight = -1;
    fOpenTime.Start();
    if (QK_ToolTip::gCurrentToolTip)
        QK_ToolTip::gCurrentToolTip->Stop();
    window->AddLayer(this, true, false);
    // Window() is null until AddLayer has run.
    window->fMouseTrackingWnd = Window();
}

void QK_Menu::AttachedToWindow() {
    QK_Layer::AttachedToWindow();
    if (!fActivationWatch)
        fActivationWatch.emplace(this, NOTIFY_WINDOW_ACTIVATION);
    QK_Rect frame = Frame();
    // Overlaps the parent by one pixel: 120 wide beside a parent at 300, it starts at 181.
    if (fSuperMenu && frame.right > Window()->Bounds().right)
        frame.OffsetTo(fSuperMenu->Location().x - (frame.Width() - 1), frame.top);
    frame = PulledInside(frame, Window()->Bounds());
    if (frame != Frame())
        SetLocation(frame.left, frame.top);
}

QK_Rect QK_Menu::ItemRect(int index) const {
    // An empty menu has no rows to divide by. Items run down each column first: with 29 rows, item
    // 30 is second in the second column.
    const int rows = std::max(1, fRows);
    return RectAt({kBorder + index / rows * fColumnWidth, kBorder + index % rows * fItemHeight},
                  {fColumnWidth - 2 * kBorder, fItemHeight});
}

int QK_Menu::PickItem(QK_Point where) const {
    for (int index = 0; index < CountItems(); ++index) {
        if (ItemRect(index).Contains(where))
            return fItems[index].enabled && !fItems[index].label.IsEmpty() ? index : -1;
    }
    return -1;
}
