#pragma once

#include <vector>

#include "gui/window/weak_ptr.h"
#include "platform/native_menu.h"

class QK_Layer;
class QK_Wnd;
struct KeyEvent;

/// Shows a layer's menus, after the application's own, in the menu bar of its window, and carries out their commands.
class WindowMenu final : public NativeMenuClient {
public:
    /// The layer must be in a window, and stay there while this lives.
    explicit WindowMenu(QK_Layer& layer);
    WindowMenu(const WindowMenu&) = delete;
    WindowMenu& operator=(const WindowMenu&) = delete;
    ~WindowMenu();

    /// The menus that serve a window: its own, or else the latest of any window. Null when there are none.
    static WindowMenu* For(const QK_Wnd* window);

    /// Reads the layer's menus again.
    void Rebuild();
    const std::vector<NativeMenuItem>& Menus() const { return fMenus; }
    /// Carries out the enabled command that has this shortcut, if there is one and no modal loop is running.
    bool FireShortcut(const KeyEvent& event);

    void MenuWillOpen() override;
    void MenuDidClose() override;
    NativeMenuState StateOfCommand(int code) override;
    void CommandChosen(int code) override;

private:
    QK_Layer& fLayer;
    WeakPtr<QK_Wnd> fWindow;
    std::vector<NativeMenuItem> fMenus;
};
