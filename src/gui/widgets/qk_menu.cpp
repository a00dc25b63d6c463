/*
 * Holds a menu's items and finds or changes them by position, message, label or shortcut. FindItem
 * and FindShortcut walk depth first: an item comes before those of its submenu, and these before
 * the next item. Insertions end in Insert, which puts any position into range. Submenus know their
 * parent through fSuperMenu, which Target climbs when a menu has no target of its own. Changing an
 * item here neither lays out nor redraws a menu that is open.
 */
#include "gui/widgets/qk_menu.h"

#include <algorithm>

#include "base/text/ascii.h"

QK_Menu::QK_Menu(const char* title) : fTitle(title) {}

QK_Menu::QK_Menu(const QK_image* image) : fTitleImage(image ? *image : QK_image()) {}

QK_Menu::~QK_Menu() {
    // Must run while fItems still lives, as an open submenu is owned by an item there.
    Leave();
}

const QK_Menu::Item& QK_Menu::ItemAt(int index) const {
    // Static, so the reference stays valid. Its null submenu lets callers ask for item -1, such as
    // when nothing is highlighted.
    static const Item divider;
    return HasIndex(index) ? fItems[index] : divider;
}

void QK_Menu::Insert(int index, Item item) {
    // With three items, -1 inserts at 0 and 9 at 3.
    fItems.insert(fItems.begin() + std::clamp(index, 0, CountItems()), std::move(item));
}

int QK_Menu::AlphabeticalIndex(const char* label) const {
    // The list must already be in order. A label equal to existing ones goes behind them: B into
    // A, B, C gives 2.
    const auto later = std::ranges::find_if(fItems, [label](const Item& item) { return item.label > label; });
    return static_cast<int>(later - fItems.begin());
}

int QK_Menu::AddItem(const char* label, char shortcut, int message, unsigned modifiers, const char* action) {
    InsertItem(CountItems(), label, shortcut, message, modifiers, action);
    return CountItems();
}

void QK_Menu::InsertItem(int index, const char* label, char shortcut, int message, unsigned modifiers,
                         const char* action) {
    // Command is implied, so it is stripped here and from the pressed keys in FindShortcut;
    // otherwise the two would not compare equal. ShortcutText adds it again for display.
    Insert(index, {.label = label,
                   .action = action,
                   .shortcut = shortcut,
                   .message = message,
                   .modifiers = modifiers & ~MODIFIER_COMMAND});
}

void QK_Menu::AddItemAlphabetically(const char* label, char shortcut, int message, unsigned modifiers,
                                    const char* action) {
    InsertItem(AlphabeticalIndex(label), label, shortcut, message, modifiers, action);
}

void QK_Menu::InsertSubMenu(int index, const char* label, QK_Menu* submenu) {
    // The target is copied only now, over any the submenu had. If it is null, Target finds one set
    // on a parent later. A null submenu leaves a plain item with message 0.
    if (submenu) {
        submenu->fTarget = fTarget;
        submenu->fSuperMenu = this;
    }
    Insert(index, {.label = label, .submenu = std::unique_ptr<QK_Menu>(submenu)});
}

void QK_Menu::AddSubMenuAlphabetically(const char* label, QK_Menu* submenu) {
    InsertSubMenu(AlphabeticalIndex(label), label, submenu);
}

void QK_Menu::RemoveItem(int index) {
    // Erasing an item also destroys its submenu.
    if (HasIndex(index))
        fItems.erase(fItems.begin() + index);
}

void QK_Menu::RemoveAllItems() {
    fItems.clear();
}

void QK_Menu::SetItemMessage(int index, int message) {
    if (HasIndex(index))
        fItems[index].message = message;
}

void QK_Menu::SetItemAtIndexEnabled(int index, bool enabled) {
    if (HasIndex(index))
        fItems[index].enabled = enabled;
}

void QK_Menu::SetCheckedAtIndex(int index, bool checked) {
    if (HasIndex(index))
        fItems[index].checked = checked;
}

void QK_Menu::SetShortut(int index, char shortcut, unsigned modifiers) {
    if (!HasIndex(index))
        return;
    fItems[index].shortcut = shortcut;
    fItems[index].modifiers = modifiers & ~MODIFIER_COMMAND;
}

const QK_Menu::Item* QK_Menu::FindItem(int message) const {
    for (const Item& item : fItems) {
        // Dividers and submenu entries made here have message 0, so 0 names no particular command.
        if (item.message == message)
            return &item;
        if (const Item* found = item.submenu ? item.submenu->FindItem(message) : nullptr)
            return found;
    }
    return nullptr;
}

// `visit` is copied at each level, so a visitor cannot gather a result in itself. It must not add
// or remove items during the walk.
template <class Visit>
void QK_Menu::VisitAllItems(Visit visit) {
    for (Item& item : fItems) {
        visit(item);
        if (item.submenu)
            item.submenu->VisitAllItems(visit);
    }
}

void QK_Menu::SetEnabled(int message, bool enabled) {
    VisitAllItems([=](Item& item) { item.enabled = item.message == message ? enabled : item.enabled; });
}

void QK_Menu::SetChecked(int message, bool checked) {
    VisitAllItems([=](Item& item) { item.checked = item.message == message ? checked : item.checked; });
}

void QK_Menu::SetChecked(const char* label, bool checked) {
    VisitAllItems([=](Item& item) { item.checked = item.label == label ? checked : item.checked; });
}

bool QK_Menu::IsEnabled(int message) const {
    const Item* item = FindItem(message);
    return item && item->enabled;
}

bool QK_Menu::IsChecked(int message) const {
    const Item* item = FindItem(message);
    return item && item->checked;
}

// The menu comes back with the item because its Target may differ from that of the menu first
// asked.
std::pair<const QK_Menu*, const QK_Menu::Item*> QK_Menu::FindShortcut(char key, unsigned modifiers) const {
    for (const Item& item : fItems) {
        // Only the pressed key is raised: 's' finds a stored 'S', but a shortcut stored as 's' is
        // never found.
        const bool matches = item.shortcut == ToAsciiUpper(key) && item.modifiers == (modifiers & ~MODIFIER_COMMAND);
        // Items without a shortcut hold 0, which key 0 would match. A disabled match does not end
        // the search, and its submenu is still looked into.
        if (key != 0 && matches && item.enabled)
            return {this, &item};
        if (!item.submenu)
            continue;
        if (const auto found = item.submenu->FindShortcut(key, modifiers); found.second)
            return found;
    }
    return {};
}

bool QK_Menu::IsShortcutAvailable(char key, unsigned modifiers) const {
    return FindShortcut(key, modifiers).second != nullptr;
}

void QK_Menu::GoShortcut(char key, unsigned modifiers, int) {
    if (const auto [menu, item] = FindShortcut(key, modifiers); item && menu->Target())
        menu->Target()->SendMessage(item->message);
}

QK_Handler* QK_Menu::Target() const {
    return fTarget || !fSuperMenu ? fTarget : fSuperMenu->Target();
}

const char* QK_Menu::ItemLabel(int message) const {
    const auto item = std::ranges::find(fItems, message, &Item::message);
    return item != fItems.end() ? item->label.Buffer() : "";
}

void QK_Menu::SetLabel(int message, const char* label) {
    for (Item& item : fItems) {
        if (item.message == message)
            item.label = label;
    }
}

void QK_Menu::UncheckAll() {
    for (Item& item : fItems)
        item.checked = false;
}

int QK_Menu::FirstChecked() const {
    const auto item = std::ranges::find_if(fItems, &Item::checked);
    return item != fItems.end() ? static_cast<int>(item - fItems.begin()) : -1;
}

int QK_Menu::FirstCheckedMsg() const {
    const int index = FirstChecked();
    // Without the test, no checked item would read as message 0, the divider's.
    return index >= 0 ? ItemMessage(index) : -1;
}

QK_Menu* QK_Menu::FindSubMenu(const char* label) const {
    // The first item with this label decides, even if it has no submenu and a later one does.
    const auto item = std::ranges::find_if(fItems, [label](const Item& each) { return each.label == label; });
    return item != fItems.end() ? item->submenu.get() : nullptr;
}
