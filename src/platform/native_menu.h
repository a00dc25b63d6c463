#pragma once

#include <string>
#include <vector>

/// A command, a separator (no label) or a submenu of the desktop's menu bar.
struct NativeMenuItem {
    std::string label = {};
    int code = 0;
    char key = 0;            ///< The shortcut's character, in lower case; 0 for none.
    unsigned modifiers = 0;  ///< All that the shortcut needs.
    bool isSubmenu = false;
    std::vector<NativeMenuItem> items = {};
};

struct NativeMenuState {
    bool enabled = true;
    bool checked = false;
    bool visible = true;  ///< A hidden command takes no room in its menu.
};

/// What a menu bar asks and tells. The bar only shows shortcuts: the keys arrive as ordinary key events.
class NativeMenuClient {
public:
    virtual void MenuWillOpen() = 0;
    virtual void MenuDidClose() = 0;
    /// Asked for every command of a menu, after MenuWillOpen.
    virtual NativeMenuState StateOfCommand(int code) = 0;
    /// Comes after the menu has closed.
    virtual void CommandChosen(int code) = 0;

protected:
    ~NativeMenuClient() = default;
};
