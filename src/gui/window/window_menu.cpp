/*
 * Turns the menu descriptions of a layer into the native menu bar of its window, and brings chosen
 * items and typed shortcuts back to the layer as messages. Rebuild reads the descriptions,
 * completes them and hands them to the platform window; FireShortcut later searches that same
 * stored list. A shortcut ends in CommandChosen just as a choice in the menu does. Live instances
 * stand in one shared list, so that a window without menus of its own can borrow another's.
 */
#include "gui/window/window_menu.h"

#include <algorithm>
#include <string_view>

#include "base/message/qk_notification_center.h"
#include "base/text/app_strings.h"
#include "base/text/ascii.h"
#include "gui/window/event_scope.h"
#include "gui/window/framework_messages.h"
#include "gui/window/qk_app.h"
#include "gui/window/qk_layer.h"
#include "gui/window/qk_menu_source.h"
#include "gui/window/qk_view.h"
#include "gui/window/qk_wnd.h"
#include "platform/native_pane.h"
#include "platform/native_window.h"
#include "platform/shortcut_label.h"

namespace {

// In the order of construction, not owned; the last is the latest menu still alive.
std::vector<WindowMenu*> gMenus;

bool HasItem(const std::vector<NativeMenuItem>& items, int code) {
    return std::ranges::any_of(
        items, [code](const NativeMenuItem& item) { return item.code == code || HasItem(item.items, code); });
}

/// The desktop has no menu of the program's own: a window whose menus leave out Quit gets it at the end of the first.
void AddQuit(std::vector<NativeMenuItem>& menus) {
    if (menus.empty() || HasItem(menus, MSG_QUIT))
        return;
    std::vector<NativeMenuItem>& first = menus.front().items;
    if (!first.empty())
        first.emplace_back();
    first.push_back({.label = AppString("/Menus/Application/Quit=Quit"), .code = MSG_QUIT, .key = 'q'});
}

// FireShortcut compares key and modifiers for equality, so both are brought to one form: 'S'
// without modifiers becomes 's' with MODIFIER_COMMAND, and a blank key becomes none.
void NormalizeShortcuts(std::vector<NativeMenuItem>& items) {
    for (NativeMenuItem& item : items) {
        item.key = IsAsciiSpace(item.key) ? '\0' : ToAsciiLower(item.key);
        item.modifiers = (item.modifiers & (MODIFIER_SHIFT | MODIFIER_OPTION)) | MODIFIER_COMMAND;
        NormalizeShortcuts(item.items);
    }
}

struct Shortcut {
    char key;
    unsigned modifiers;
};

/// The ways in which a menu may have written this key, the closest first. Shift+= is also "+", and "+" is Shift+=.
std::vector<Shortcut> SpellingsOf(const KeyEvent& event) {
    // Paired by position: '+' and '=' are both at index 12.
    constexpr std::string_view kShifted = "~!@#$%^&*()_+{}|:\"<>?";
    constexpr std::string_view kUnshifted = "`1234567890-=[]\\;',./";
    if (FunctionKeyNumber(event.specialKey) != 0)
        return {{static_cast<char>(event.specialKey), event.modifiers}};
    if (event.plainText.size() != 1)
        return {};
    const char key = ToAsciiLower(event.plainText.front());
    std::vector<Shortcut> spellings = {{key, event.modifiers}};
    // A shifted letter keeps its one spelling, or Command+Shift+S would also fire Command+S.
    if (!(event.modifiers & MODIFIER_SHIFT) || IsAsciiLower(key))
        return spellings;
    spellings.push_back({key, event.modifiers & ~MODIFIER_SHIFT});
    if (const size_t index = kShifted.find(key); index != kShifted.npos)
        spellings.push_back({kUnshifted[index], event.modifiers});
    return spellings;
}

void CollectCommands(const std::vector<NativeMenuItem>& items, Shortcut shortcut, std::vector<int>& codes) {
    for (const NativeMenuItem& item : items) {
        if (item.key == shortcut.key && item.modifiers == shortcut.modifiers && !item.isSubmenu)
            codes.push_back(item.code);
        CollectCommands(item.items, shortcut, codes);
    }
}

// Null for a layer without a menu bar, or whose bar describes no menus.
QK_MenuSource* SourceOf(const QK_Layer& layer) {
    return dynamic_cast<QK_MenuSource*>(layer.MenuBar());
}

void PostCommandNotice(bool completed) {
    QK_Message notice(NOTIFY_MENU_COMMAND);
    notice.Set("Completed", completed);
    QK_NotificationCenter::SharedCenter()->PostNotification(notice);
}

}  // namespace

WindowMenu::WindowMenu(QK_Layer& layer) : fLayer(layer), fWindow(layer.Window()) {
    gMenus.push_back(this);
}

// fWindow reads null when the window was deleted first, and there is then no menu bar to clear.
WindowMenu::~WindowMenu() {
    std::erase(gMenus, this);
    if (fWindow)
        fWindow->PlatformWindow()->SetMenuBar({}, nullptr);
}

WindowMenu* WindowMenu::For(const QK_Wnd* window) {
    const auto own = std::ranges::find_if(gMenus, [window](const WindowMenu* menu) { return menu->fWindow == window; });
    if (own != gMenus.end())
        return *own;
    return gMenus.empty() ? nullptr : gMenus.back();
}

void WindowMenu::Rebuild() {
    QK_MenuSource* source = SourceOf(fLayer);
    fMenus = source ? source->DescribeMenus() : std::vector<NativeMenuItem>();
    // Before the shortcuts are normalised, since Quit gets its Command modifier there.
    AddQuit(fMenus);
    NormalizeShortcuts(fMenus);
    fWindow->PlatformWindow()->SetMenuBar(fMenus, this);
}

bool WindowMenu::FireShortcut(const KeyEvent& event) {
    if (!(event.modifiers & MODIFIER_COMMAND) || QK_Wnd::IsAnyRunningModal())
        return false;
    std::vector<int> codes;
    for (const Shortcut shortcut : SpellingsOf(event))
        CollectCommands(fMenus, shortcut, codes);
    if (codes.empty())
        return false;

    const EventScope scope(fWindow);
    // Brings the items' states up to date before they are asked for below; the first enabled code
    // wins, so a disabled item does not block another with the same shortcut.
    fLayer.UpdateMenus();
    const auto enabled = std::ranges::find_if(codes, [this](int code) { return StateOfCommand(code).enabled; });
    if (enabled == codes.end())
        return false;
    CommandChosen(*enabled);
    return true;
}

void WindowMenu::MenuWillOpen() {
    const EventScope scope(fWindow);
    fLayer.OpenedMenu();
    fLayer.UpdateMenus();
}

void WindowMenu::MenuDidClose() {
    const EventScope scope(fWindow);
    fLayer.ClosedMenu();
}

NativeMenuState WindowMenu::StateOfCommand(int code) {
    QK_MenuSource* source = SourceOf(fLayer);
    return source ? source->StateOfItem(code).value_or(NativeMenuState()) : NativeMenuState();
}

void WindowMenu::CommandChosen(int code) {
    if (code == MSG_SELECT_ALL && NativeTextField::SelectAllInFocusedField())
        return;
    const EventScope scope(fWindow);
    // The notice or the command may delete the layer and this object with it, so from here on only
    // locals are used, and the closing notice goes out either way.
    const WeakPtr<QK_Layer> layer = &fLayer;
    PostCommandNotice(false);
    if (layer)
        layer->SendMessage(code);
    PostCommandNotice(true);
}
